vesk_sources(vesk_data FriendStatus.cpp ItemCategory.cpp Rarity.cpp ShopCategory.cpp ShopPriceType.cpp
             StoryCategory.cpp)
