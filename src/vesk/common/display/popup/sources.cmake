vesk_sources(vesk_client PopUpDialogBase.cpp OkDialog.cpp YesNoDialog.cpp)
