vesk_sources(vesk_client ResourceUpdatePlan.cpp BootServices.cpp ResourceUnpacker.cpp BootScreen.cpp TitleStandIn.cpp)
