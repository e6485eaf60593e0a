vesk_sources(vesk_errors Error.cpp StackTrace.cpp)
vesk_sources(vesk_engine Application.cpp FrameLoop.cpp SdlSystem.cpp UrlOpener.cpp)
