vesk_sources(vesk_client Tracker.cpp)
