vesk_sources(vesk_client PlaceholderScreen.cpp PlaceholderScreens.cpp AdvPlaceholder.cpp StoryPlaceholder.cpp
             HomePlaceholder.cpp KitFooter.cpp)
