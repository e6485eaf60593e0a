vesk_sources(vesk_engine
  BitmapFont.cpp
  FontFace.cpp
  FontLocator.cpp
  FontRegistry.cpp
  GlyphAtlas.cpp
  GlyphAtlasTextures.cpp
  HtmlText.cpp
  LineBreaker.cpp
  RichText.cpp
  TextField.cpp
  TextLayout.cpp
  Utf8.cpp
  detail/FontLibrary.cpp)
# FreeType, HarfBuzz and fontconfig are opened on first use (detail/FontLibrary): only their headers
# at build time.
foreach(library deps::freetype deps::harfbuzz deps::fontconfig)
  target_include_directories(vesk_engine SYSTEM PUBLIC $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
endforeach()
target_link_libraries(vesk_engine PUBLIC ${CMAKE_DL_LIBS})
