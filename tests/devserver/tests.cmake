vesk_test_sources(devserver_tests DevServerTest.cpp support/DevClient.cpp)
