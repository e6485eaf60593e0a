vesk_sources(vesk_errors Error.cpp StackTrace.cpp)
vesk_sources(vesk_engine Application.cpp FrameLoop.cpp SdlSystem.cpp UrlOpener.cpp)
vesk_sources(vesk_engine AtomicFile.cpp SharedObject.cpp HttpClient.cpp LaunchOptions.cpp)
target_link_libraries(vesk_engine PUBLIC deps::curl)
