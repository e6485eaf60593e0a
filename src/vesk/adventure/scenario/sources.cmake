vesk_sources(vesk_client AvatarNode.cpp EffectNode.cpp JumpNode.cpp Scenario.cpp ScenarioProjectPlan.cpp
             ScenarioReader.cpp ScenarioText.cpp ScenarioUrlLoader.cpp detail/ScenarioLocation.cpp)
