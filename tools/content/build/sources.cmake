vesk_sources(vesk_content_lib BuildCommand.cpp BundleSource.cpp ContentBuilder.cpp FileTree.cpp FontAtlasSources.cpp
             PackSource.cpp ParticleSource.cpp PictureSources.cpp SoundSource.cpp)
