vesk_sources(vesk_client AreaMap.cpp ChainBattleTutorial.cpp LoadingDialog.cpp QuestTopMenu.cpp QuestTutorial.cpp)
