vesk_sources(vesk_client AttackGauge.cpp ChainBattleHeader.cpp ChainBattleTimer.cpp ChainBattleTreasureBox.cpp)
vesk_sources(vesk_client NormalNumber.cpp)
