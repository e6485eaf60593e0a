vesk_sources(vesk_client LoadingLayer.cpp LoadingAnimation.cpp LoadingDialogBase.cpp)
