/*
 * Visits the stage and special-game members in one list that serves reading, writing and checking,
 * then lifts the best stage where a read left it behind.
 */
#include "game/persistence/game_logic_data.h"

#include "game/persistence/record_io.h"

void GameLogicData::Members(MemberIO& io) {
    io("nStage", nStage, 1);
    io("nBestStage", nBestStage, 1);
    io("nStageZombieNum", nStageZombieNum);
    io("nPointZombie", nPointZombie);
    io("nStagePointType", nStagePointType);
    io("nGoldPer", nGoldPer);
    io("nDoubleTime", nDoubleTime);
    io("nDoubleCoolTime", nDoubleCoolTime);
    io("bEnableGameDouble", bEnableGameDouble);
    io("bGameDouble", bGameDouble);
    io("nAutoTime", nAutoTime);
    io("nAutoCoolTime", nAutoCoolTime);
    io("bEnableGameAuto", bEnableGameAuto);
    io("bGameAuto", bGameAuto);
    io("nBestRun", nBestRun);
    io("nRunGameFree", nRunGameFree);
    io("nBestRun2", nBestRun2);
    io("nRunGameFree2", nRunGameFree2);
    io("nBestRun3", nBestRun3);
    io("nRunGameFree3", nRunGameFree3);
}

void GameLogicData::AfterRead() {
    // nStage has been held to at least 1 by then, so this only raises: stage 12 with best 9 gives
    // 12 and a log line.
    nBestStage = static_cast<int>(MemberIO::Bounded("nBestStage", nBestStage, nStage, INT_MAX));
}
