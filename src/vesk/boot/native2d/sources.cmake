vesk_sources(vesk_client LoadingDialog.cpp ProgressBar.cpp)
