vesk_sources(vesk_native AtomicFile.cpp KeyValueStore.cpp UiidFile.cpp LinuxPlatformContext.cpp)
target_link_libraries(vesk_native PUBLIC deps::json)
