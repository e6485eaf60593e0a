vesk_sources(vesk_client ResourceUpdatePlan.cpp BootServices.cpp ResourceUnpacker.cpp BootScreen.cpp)
vesk_sources(vesk_client TitleScreen.cpp SignUpFormDialog.cpp SignUpConfirmDialog.cpp SignUpFlow.cpp)
