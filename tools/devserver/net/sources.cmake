vesk_sources(vesk_devserver_lib Server.cpp GameSocket.cpp)
