vesk_sources(vesk_client BootScreen.cpp ResourceUpdatePlan.cpp BootServices.cpp ResourceUnpacker.cpp)
