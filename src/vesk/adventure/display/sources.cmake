vesk_sources(vesk_client AvatarController.cpp CastController.cpp EffectPlayer.cpp TransitionPlayer.cpp
             WalkerWithEffect.cpp)
