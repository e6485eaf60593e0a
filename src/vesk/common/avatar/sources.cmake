vesk_sources(vesk_client ClothedAvatarProject.cpp ClothedAvatarCache.cpp CharIconManager.cpp TachieManager.cpp Walker.cpp)
