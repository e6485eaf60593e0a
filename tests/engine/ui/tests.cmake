vesk_test_sources(engine_tests
  ControlsTest.cpp
  ListTest.cpp
  PopUpManagerTest.cpp
  ScreenNavigatorTest.cpp
  ScrollTextTest.cpp
  TestScreenTest.cpp
  TextInputTest.cpp)
