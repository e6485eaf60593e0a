vesk_sources(vesk_client BattleClips.cpp BattleWidget.cpp ChainBattleSoundUtil.cpp DigitPlaces.cpp GaugeBar.cpp)
