vesk_sources(vesk_client VeskTheme.cpp TextEditorUtil.cpp)
vesk_sources(vesk_client SspjBasedControl.cpp AnimeControlPlayer.cpp)
vesk_sources(vesk_client AssetNaming.cpp AssetServices.cpp AsyncRawFileLoader.cpp CustomAssetManager.cpp
             CustomAssetManagerLoading.cpp DummyAssetManager.cpp LayeredAssets.cpp)
target_link_libraries(vesk_client PRIVATE deps::png deps::json deps::pugixml)
vesk_sources(vesk_client AllSspjDirPathResolver.cpp CommonAssets.cpp CustomImageLoader.cpp DynamicTextureUtil.cpp Projects.cpp)
vesk_sources(vesk_client DummyScreen.cpp)
