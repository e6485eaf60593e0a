vesk_test_sources(engine_tests BundleConfigTest.cpp ClipPlayerTest.cpp MovieClipTest.cpp)
vesk_fuzz(timeline_bundle BundleConfigFuzz.cpp ../../fixtures/timeline vesk_engine)
