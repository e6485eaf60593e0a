vesk_sources(vesk_amf Reader.cpp Value.cpp Writer.cpp)
