vesk_test_sources(e2e_tests HeadlessClient.cpp FirstRunE2ETest.cpp)
