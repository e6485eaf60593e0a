vesk_test_sources(data_tests AccountRulesTest.cpp BattleRulesTest.cpp CostumeRulesTest.cpp FriendRulesTest.cpp
                  HomeRulesTest.cpp PresentRulesTest.cpp QuestRulesTest.cpp ShopRulesTest.cpp StoryRulesTest.cpp)
