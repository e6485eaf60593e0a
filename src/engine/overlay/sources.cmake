vesk_sources(vesk_engine OverlayObject.cpp OverlayShape.cpp)
