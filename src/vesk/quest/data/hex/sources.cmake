vesk_sources(vesk_client CubePoint.cpp HexMapData.cpp HexMapDataItem.cpp HexPoint.cpp HexType.cpp)
