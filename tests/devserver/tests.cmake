vesk_test_sources(devserver_tests DevServerTest.cpp ModelHandlersTest.cpp support/DevClient.cpp)
