vesk_sources(vesk_client PopUpDialogBase.cpp OkDialog.cpp YesNoDialog.cpp)
vesk_sources(vesk_client OkWithItemDialog.cpp Confirmation.cpp PurchaseDialog.cpp ProcessingPopup.cpp
             HealingItemDialog.cpp ShowPopUp.cpp)
