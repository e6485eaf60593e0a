vesk_sources(vesk_client HitForm.cpp HttpHitSender.cpp SharedObjectClientIdStore.cpp TimingMetrics.cpp Tracker.cpp)
