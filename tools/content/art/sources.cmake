vesk_sources(vesk_content_lib Canvas.cpp JsonFields.cpp PictureSheet.cpp PicturePainter.cpp TextPainter.cpp)
