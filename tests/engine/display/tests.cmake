vesk_test_sources(engine_tests EventDispatcherTest.cpp)
vesk_test_sources(engine_tests TransitionsTest.cpp TweenTest.cpp JugglerTest.cpp)
vesk_test_sources(engine_tests DisplayObjectTest.cpp FilterCacheTest.cpp RendererTest.cpp StageTest.cpp RendererShortcutsTest.cpp
                  TextureTest.cpp TouchTest.cpp)
# The developer run of the client: a few headless frames of the logo and a screenshot, on the
# sample content's packaged files.
add_test(NAME vesk_smoke_content COMMAND vesk-content build ${PROJECT_SOURCE_DIR}/content
                                         ${CMAKE_CURRENT_BINARY_DIR}/vesk_smoke_app)
set_tests_properties(vesk_smoke_content PROPERTIES FIXTURES_SETUP vesk_smoke_app)
add_test(NAME vesk_headless_screenshot
         COMMAND vesk --headless --frames 2 --screenshot ${CMAKE_CURRENT_BINARY_DIR}/vesk_smoke.png
                 --app-dir ${CMAKE_CURRENT_BINARY_DIR}/vesk_smoke_app
                 --data-dir ${CMAKE_CURRENT_BINARY_DIR}/vesk_smoke_data)
set_tests_properties(vesk_headless_screenshot PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy"
                                                         FIXTURES_REQUIRED vesk_smoke_app)
vesk_fuzz(texture_atlas TextureAtlasFuzz.cpp fuzz/texture_atlas vesk_engine)
set_tests_properties(fuzz_texture_atlas PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
