vesk_sources(vesk_client PlaceholderScreen.cpp PlaceholderScreens.cpp
             HomePlaceholder.cpp KitFooter.cpp)
