vesk_sources(vesk_client VeskTheme.cpp TextEditorUtil.cpp)
vesk_sources(vesk_client SspjBasedControl.cpp)
