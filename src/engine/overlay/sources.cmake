vesk_sources(vesk_engine OverlayObject.cpp OverlayShape.cpp OverlayRaster.cpp OverlayView.cpp)
