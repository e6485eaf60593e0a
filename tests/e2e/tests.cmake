vesk_test_sources(e2e_tests NetworkE2ETest.cpp)
vesk_test_sources(e2e_tests StaminaRecoveryFlowTest.cpp)
vesk_test_sources(e2e_tests ModelServicesTest.cpp ../devserver/support/DevClient.cpp)
vesk_test_sources(e2e_tests CommonUIFrameE2ETest.cpp)
