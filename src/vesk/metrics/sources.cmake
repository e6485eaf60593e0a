vesk_sources(vesk_client HitForm.cpp TimingMetrics.cpp Tracker.cpp)
