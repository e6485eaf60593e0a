vesk_sources(vesk_client CastController.cpp TransitionPlayer.cpp)
