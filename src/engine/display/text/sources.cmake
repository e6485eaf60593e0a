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
  Utf8.cpp)
target_link_libraries(vesk_engine PUBLIC deps::freetype deps::harfbuzz deps::fontconfig)
