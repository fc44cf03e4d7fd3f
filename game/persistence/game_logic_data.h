#pragma once
// GameLogicData ("G_D"): stage progress and the special games' counters,
// owned by GameLogicManager.
#include <string>

#include "game/persistence/data_interface.h"

class GameLogicData : public DataRecord<GameLogicData> {
public:
    explicit GameLogicData(std::string key = KEY_GAMELOGIC_DATA) : DataRecord(std::move(key)) {}

    // Starts at the lower bound that Members sets, as nBestStage does, so a new object's own
    // values pass the check.
    int nStage = 1;
    int nBestStage = 1;
    int nStageZombieNum = 0;
    int nPointZombie = 0;
    int nStagePointType = 1;
    int nGoldPer = 1;
    int nDoubleTime = 0;
    int nDoubleCoolTime = 120;
    bool bEnableGameDouble = false;
    bool bGameDouble = false;
    int nAutoTime = 0;
    int nAutoCoolTime = 120;
    bool bEnableGameAuto = false;
    bool bGameAuto = false;
    int nBestRun = 0;
    int nRunGameFree = 3;
    int nBestRun2 = 0;
    int nRunGameFree2 = 3;
    int nBestRun3 = 1;
    int nRunGameFree3 = 3;

protected:
    void Members(MemberIO& io) override;
    // The best stage is never behind the stage.
    void AfterRead() override;
};
