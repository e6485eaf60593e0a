vesk_sources(vesk_devserver_lib Database.cpp)
