#pragma once
// QuestManager: the fourteen repeatable quests, the achievement counters, the
// message game's unlocks and the quest list of the deck. Owns the "Q_D" record.
#include <memory>

#include "game/economy/deck_list.h"

class QuestData;
class QuestItem;

// The quests and the event each one counts.
enum MISSION_TYPE {
    MISSION_TYPE_NEW_STAGE = 1,      // a stage reached for the first time
    MISSION_TYPE_WOMAN_KILL = 2,
    MISSION_TYPE_MAN_KILL = 3,
    MISSION_TYPE_SUMMON_KILL = 4,
    MISSION_TYPE_CHANGE_MAGIC = 5,
    MISSION_TYPE_CHANGE_SWORD = 6,
    MISSION_TYPE_CHANGE_MONSTER = 7,
    MISSION_TYPE_WOMAN_SKILL = 8,
    MISSION_TYPE_MAN_SKILL = 9,
    MISSION_TYPE_DUNGEON = 10,       // a dungeon opened
    MISSION_TYPE_RUN_METER = 11,     // one metre of the run game
    MISSION_TYPE_SUMMON_GAME_KILL = 12,
    MISSION_TYPE_RAID_BOSS = 13,
    MISSION_TYPE_MSG_GAME = 14,      // a message of the message game won
};

// The games-service achievements: kills by the man (1..4), the woman (5..8),
// the monsters (9..12), treasures found (13..15) and best stages (16..21).
enum ACHI_TYPE {
    ACHI_TYPE_MAN_100 = 1,
    ACHI_TYPE_MAN_1000,
    ACHI_TYPE_MAN_10000,
    ACHI_TYPE_MAN_100000,
    ACHI_TYPE_WOMAN_100,
    ACHI_TYPE_WOMAN_1000,
    ACHI_TYPE_WOMAN_10000,
    ACHI_TYPE_WOMAN_100000,
    ACHI_TYPE_SUMMON_100,
    ACHI_TYPE_SUMMON_1000,
    ACHI_TYPE_SUMMON_10000,
    ACHI_TYPE_SUMMON_100000,
    ACHI_TYPE_TREASURE_2,
    ACHI_TYPE_TREASURE_5,
    ACHI_TYPE_TREASURE_10,
    ACHI_TYPE_STAGE_10,
    ACHI_TYPE_STAGE_50,
    ACHI_TYPE_STAGE_100,
    ACHI_TYPE_STAGE_300,
    ACHI_TYPE_STAGE_600,
    ACHI_TYPE_STAGE_1000,
};

class QuestManager {
public:
    // The list's background in the deck.
    static constexpr int kTagListBg = 53;
    static constexpr int kQuestCount = 14;
    static constexpr int kMsgCount = 10;

    static QuestManager* getInstance();

    // A fresh record bound to "Q_D", loaded from the store; the list forgotten.
    void InitData();
    // Null before the first InitData.
    QuestData* GetQuestData() const { return m_pQuestData.get(); }
    // The quest, searched from the last to the first; null when absent.
    QuestItem* GetQuestItem(int mission) const;

    // ---- progress and rewards ----
    // One unit of progress on that quest (MISSION_TYPE).
    void IncreaseQuestData(int mission);
    // The kill and find counters behind the achievements; each unlocks the
    // achievement whose threshold its new value equals.
    void IncreaseManZ();
    void IncreaseWomanZ();
    void IncreaseSummonZ();
    void IncreaseTr();
    // Unlocks that achievement (ACHI_TYPE) on the games service.
    void ClearAchieveDo(int type);
    // Some quest has a reward waiting (the quest button's badge).
    bool IsRewardWaiting() const;

    // ---- the message game ----
    // "bMsg" n for 1..10, else false.
    bool GetMsgDone(int n) const;
    // The message rows, rebuilt when the list is shown.
    void RefreshForMsgGame();

    // ---- buttons (the sender's tag says which) ----
    void GetReward(eng::Ref* sender);     // tag: the quest number
    void EnterMsgGame(eng::Ref* sender);  // tag: the message number
    void TouchShare(eng::Ref* sender);
    void TouchGoldUp(eng::Ref* sender);

    // ---- the top bar's one-second checks ----
    void CheckBtnEnable();
    void CheckCoolTime();

    // ---- the quest list inside host (the deck frame of the battle scene) ----
    void ShowQuestList(eng::Node* host);
    void HideQuestList();
    bool IsQuestListShown() const { return m_List.IsShown(); }
    void MakeQuestList();
    // Each fills the content (tag 97) of its row of the shown list.
    void MakeQuestBlock(QuestItem* item);
    void MakeMsgBlock(int n);
    void MakeGoldUpBlock();
    void MakeShareBlock();

private:
    QuestManager();
    ~QuestManager();

    // The counter one up; the achievement of the threshold it reached.
    void CountForAchievement(int& counter, const int* thresholds, int count, int firstType);
    bool* MsgFlag(int n) const;
    // The bar fill and the progress label of a shown quest row.
    void UpdateProgress(const QuestItem* item);

    std::unique_ptr<QuestData> m_pQuestData;
    DeckList m_List{kTagListBg};
};
