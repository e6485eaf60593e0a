vesk_sources(vesk_client PlaceholderScreen.cpp PlaceholderScreens.cpp StoryPlaceholder.cpp
             HomePlaceholder.cpp KitFooter.cpp)
