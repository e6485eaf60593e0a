vesk_sources(vesk_client CountDownLatch.cpp FunctionChain.cpp GameUtil.cpp StringUtil.cpp)
