vesk_sources(vesk_client AreaMap.cpp ChainBattleTutorial.cpp LoadingDialog.cpp QuestTopMenu.cpp QuestTutorial.cpp)
vesk_sources(vesk_client Formation.cpp FormationBalloon.cpp FormationDetailDialog.cpp)
vesk_sources(vesk_client AssistSelector.cpp AssistList.cpp AssistListItemRenderer.cpp AssistSelectButton.cpp AssistDetailView.cpp)
vesk_sources(vesk_client QuestSelector.cpp QuestSelectButton.cpp QuestDetailFinalView.cpp QuestDetailMenu.cpp)
