vesk_sources(vesk_client AvatarController.cpp CastController.cpp ChoiceDialog.cpp DialogWithTransition.cpp EffectPlayer.cpp
             LoadingDialog.cpp LockedChoiceDialog.cpp LockedChoiceItemRenderer.cpp
             LogDialog.cpp ProgressiveText.cpp Prompt.cpp TransitionPlayer.cpp UIFrame.cpp WalkerWithEffect.cpp)
# The story menu.
vesk_sources(vesk_client ListItemRendererBase.cpp MainStoryList.cpp MainStoryListItemRenderer.cpp
             ScenarioListItemRenderer.cpp StorySelector.cpp StoryTutorial.cpp)
