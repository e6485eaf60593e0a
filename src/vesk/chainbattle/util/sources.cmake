vesk_sources(vesk_client Banner.cpp BattleClips.cpp BattleWidget.cpp ChainBattleSoundUtil.cpp DigitPlaces.cpp)
vesk_sources(vesk_client GaugeBar.cpp StageTouch.cpp TouchPrompt.cpp)
vesk_sources(vesk_client TrailResampler.cpp)
vesk_sources(vesk_client FigureParts.cpp FigurePlayer.cpp)
