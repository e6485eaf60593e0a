# Settings of the build; the contact page takes the device report as its "v" query value.
set(VESK_INQUIRY_URL "https://vesk.example/contact/?v=" CACHE STRING "Contact page address, ending in ?v=")
set(VESK_TWITTER_URL "https://social.example/vesk_official" CACHE STRING "Social network page address")
set(VESK_ANALYTICS_HOST "analytics.example" CACHE STRING "Host of the analytics collection endpoint")
set(VESK_ANALYTICS_TRACKING_ID "" CACHE STRING "Analytics property id; empty disables analytics")
configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.hpp.in ${PROJECT_BINARY_DIR}/generated/vesk/BuildSettings.hpp
               @ONLY)
target_include_directories(vesk_client PUBLIC ${PROJECT_BINARY_DIR}/generated)

vesk_sources(vesk_client CharacterNames.cpp)
vesk_sources(vesk_client Vesk.cpp VeskScreenNavigator.cpp)
vesk_sources(vesk_client Client.cpp OuterFrame.cpp ShellParts.cpp Startup.cpp)
vesk_sources(vesk_client ChainBattleContainer.cpp)
