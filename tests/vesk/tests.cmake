vesk_test_sources(vesk_tests ConstantsTest.cpp)
vesk_test_sources(vesk_tests VeskTest.cpp)
vesk_test_sources(vesk_tests VeskScreenNavigatorTest.cpp)
vesk_test_sources(vesk_tests OuterFrameTest.cpp)
