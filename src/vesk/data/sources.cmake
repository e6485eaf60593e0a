vesk_sources(vesk_data ClassTable.cpp MessageCodec.cpp RegisterClass.cpp detail/Text.cpp)
