vesk_test_sources(engine_tests
  BitmapFontTest.cpp
  FontLibraryTest.cpp
  HtmlTextTest.cpp
  LineBreakerTest.cpp
  TextFieldTest.cpp
  TextLayoutTest.cpp
  Utf8Test.cpp)
vesk_fuzz(bitmap_font BitmapFontFuzz.cpp fuzz/bitmap_font vesk_engine)
vesk_fuzz(html_text HtmlTextFuzz.cpp fuzz/html_text vesk_engine)
