vesk_sources(vesk_client AnimePlayer.cpp CheckBox.cpp DistortionImage.cpp ImageButton.cpp InstanceAnimePlayer.cpp
             PartAnimePlayer.cpp PartAnimePlayerBase.cpp PartAnimePlayerWrapper.cpp PartControls.cpp TimeController.cpp)
