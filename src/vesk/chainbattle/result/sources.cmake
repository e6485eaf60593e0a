vesk_sources(vesk_client AbstractResult.cpp AbstractResultPopUps.cpp RankWalk.cpp ResultLose.cpp ResultTexts.cpp ResultWin.cpp)
