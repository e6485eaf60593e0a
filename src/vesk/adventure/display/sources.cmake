vesk_sources(vesk_client TransitionPlayer.cpp)
