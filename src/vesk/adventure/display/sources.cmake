vesk_sources(vesk_client AvatarController.cpp CastController.cpp EffectPlayer.cpp LoadingDialog.cpp
             TransitionPlayer.cpp WalkerWithEffect.cpp)
