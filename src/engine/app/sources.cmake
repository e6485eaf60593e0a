vesk_sources(vesk_engine Error.cpp StackTrace.cpp)
