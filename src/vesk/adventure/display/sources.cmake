vesk_sources(vesk_client CastController.cpp EffectPlayer.cpp TransitionPlayer.cpp)
