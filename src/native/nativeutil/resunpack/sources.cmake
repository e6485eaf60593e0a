vesk_sources(vesk_native PackFormat.cpp PackReader.cpp PackWriter.cpp RemoveTree.cpp StagingTree.cpp
             ResunpackContext.cpp)
