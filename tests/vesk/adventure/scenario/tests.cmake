vesk_test_sources(vesk_tests ScenarioReaderTest.cpp ScenarioLoadingTest.cpp)
# The reader replays the scenario fixtures.
vesk_fuzz(scenario_reader ScenarioReaderFuzz.cpp ../../../fixtures/adventure vesk_client)
