vesk_test_sources(e2e_tests HeadlessClient.cpp RoadTest.cpp FirstRunE2ETest.cpp QuestRoadE2ETest.cpp)
vesk_test_sources(e2e_tests HexMapRoadE2ETest.cpp)
vesk_test_sources(e2e_tests FormationRoadE2ETest.cpp)
vesk_test_sources(e2e_tests BattleRoadE2ETest.cpp)
