vesk_sources(vesk_content_lib AmfJsonCommand.cpp Base64.cpp IsoDate.cpp JsonMapping.cpp)
target_link_libraries(vesk_content_lib PUBLIC vesk_data)
