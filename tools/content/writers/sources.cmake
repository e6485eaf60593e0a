vesk_sources(vesk_content_lib BitmapFontWriter.cpp ImageFiles.cpp Mp3Writer.cpp ParticleConfigWriter.cpp SpriteProject.cpp)
target_link_libraries(vesk_content_lib PUBLIC deps::jpeg deps::ffmpeg)
