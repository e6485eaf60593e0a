vesk_sources(vesk_client Anime.cpp AnimePack.cpp Attribute.cpp CellMap.cpp Enumerations.cpp
             FrameAttributes.cpp LoaderUtil.cpp Part.cpp PartAnime.cpp Project.cpp Values.cpp)
