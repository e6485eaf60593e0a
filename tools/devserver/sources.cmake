vesk_sources(vesk_devserver_lib DevServer.cpp Log.cpp)
