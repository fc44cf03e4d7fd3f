#pragma once
// GameLogicManager: the rules of a stage that do not need the battle scene's
// nodes, and the mode flags that tell a new battle scene which special game to
// play. Owns the "G_D" record.
#include <memory>

class GameLogicData;
namespace eng { class Node; }

class GameLogicManager {
public:
    static GameLogicManager* getInstance();

    // A fresh record bound to "G_D", loaded from the store; mode and display
    // flags cleared.
    void InitData();
    // Null before the first InitData.
    GameLogicData* GetGameLogicData() const { return m_pGameLogicData.get(); }

    // Special games. At most one is set; the run-game starts set one just before
    // the title scene builds the battle scene, RestartGameScene clears all three.
    bool IsRunGame() const { return m_bRunGame; }
    bool IsSummonGame() const { return m_bSummonGame; }
    bool IsRaidGame() const { return m_bRaidGame; }
    // Setting one mode clears the other two.
    void SetRunGame(bool on);
    void SetSummonGame(bool on);
    void SetRaidGame(bool on);
    void ClearGameModes();
    // No special game flag set.
    bool IsNormalGame() const { return !m_bRunGame && !m_bSummonGame && !m_bRaidGame; }

    // The stage's counters back to its start: nStageZombieNum 0, nPointZombie 0,
    // nStagePointType a random 1..30.
    void ResetStage();
    // Background type 1..10 of the current stage (repeats every 50 stages).
    int GetStageType() const;
    // Zombies of normal waves the stage sends before its boss.
    int GetGoalStageZombieNum() const;
    // Picture number (1..18) of a normal-play zombie of the current stage.
    int StageZombiePick() const;
    // The critical roll: "nVal" per cent with the found "CRITICAL_ATK" treasure,
    // never without it. Always takes one draw.
    bool IsCriticalAtk() const;
    // Gem price of the next gold-up step at the current "nGoldPer".
    int UpdateGoldNeedDia() const;
    // Labels of the extra buttons' panel (shown only with the display flags).
    void UpdateHoner();
    void UpdateGem();

    // Display flags of the extra buttons' panel; no screen shows that panel.
    bool m_bShowHoner = false;
    bool m_bShowGem = false;
    bool m_bShowExtra = false;
    eng::Node* m_pExtraHost = nullptr;

private:
    GameLogicManager();
    ~GameLogicManager();

    std::unique_ptr<GameLogicData> m_pGameLogicData;
    bool m_bRunGame = false;
    bool m_bSummonGame = false;
    bool m_bRaidGame = false;
};
