vesk_sources(vesk_client AreaMapData.cpp MapIconData.cpp MissionData.cpp)
