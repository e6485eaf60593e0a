vesk_sources(vesk_client ButtonGroupDialog.cpp SortDialog.cpp SimpleTextInputDialog.cpp TextViewer.cpp SoundSlider.cpp VolumeSettingDialog.cpp detail/DialogParts.cpp)
