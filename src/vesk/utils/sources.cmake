vesk_sources(vesk_client CountDownLatch.cpp FunctionChain.cpp GameUtil.cpp QuadFadeCover.cpp StringUtil.cpp)
vesk_sources(vesk_client DeviceUtil.cpp AndroidBuildProp.cpp AssetUtil.cpp FileUtil.cpp)
