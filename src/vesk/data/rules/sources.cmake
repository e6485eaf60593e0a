vesk_sources(vesk_data AccountRules.cpp BattleRules.cpp CostumeRules.cpp FriendRules.cpp HomeRules.cpp
             PresentRules.cpp QuestRules.cpp ShopRules.cpp StoryRules.cpp)
