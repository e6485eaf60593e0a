vesk_sources(vesk_client DescribedError.cpp ErrorReporter.cpp ReportCodec.cpp UiErrorAlerts.cpp)
target_link_libraries(vesk_client PUBLIC deps::lzma)
