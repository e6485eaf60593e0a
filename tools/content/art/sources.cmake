vesk_sources(vesk_content_lib Canvas.cpp JsonFields.cpp PicturePainter.cpp TextPainter.cpp)
