vesk_sources(vesk_client JobManager.cpp SpriteShot.cpp)
