vesk_test_sources(devserver_tests DevServerTest.cpp AccountHandlersTest.cpp DatabaseTest.cpp TransferCodeTest.cpp ModelHandlersTest.cpp ShellHandlersTest.cpp support/DevClient.cpp)
vesk_test_sources(devserver_tests support/HandClient.cpp LogTest.cpp RequestLimitsTest.cpp HostileClientsTest.cpp)
vesk_test_sources(devserver_tests QuestHandlersTest.cpp PartyHandlersTest.cpp)
# A test runs the executable itself, under a low descriptor limit.
cmake_language(DEFER CALL target_compile_definitions devserver_tests PRIVATE
               VESK_DEVSERVER_BIN="$<TARGET_FILE:vesk-devserver>")
cmake_language(DEFER CALL add_dependencies devserver_tests vesk-devserver)
vesk_test_sources(devserver_tests QuestRunHandlersTest.cpp)
vesk_test_sources(devserver_tests StoryHandlersTest.cpp)
vesk_test_sources(devserver_tests DepartureHandlersTest.cpp)
vesk_test_sources(devserver_tests BattleHandlersTest.cpp)
vesk_test_sources(devserver_tests FriendHandlersTest.cpp)
vesk_test_sources(devserver_tests HomeHandlersTest.cpp)
