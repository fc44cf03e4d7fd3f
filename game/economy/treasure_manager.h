#pragma once
// TreasureManager: the twelve treasures and their bonuses, the two dungeons,
// the raid's entry and reward, and the treasure list of the deck. Owns the
// "R_D" record.
#include <memory>
#include <string>

#include "game/economy/deck_list.h"

class TreasureData;
class TreasureItem;

class TreasureManager {
public:
    // The list's background in the deck.
    static constexpr int kTagListBg = 56;
    static constexpr int kTreasureCount = 12;
    // Ids 1..6 come from dungeon 1 and the raid and have no level limit; 7..12 from dungeon 2.
    static constexpr int kLastUnlimitedId = 6;
    static constexpr int kRaidLockStage = 50;
    static constexpr int kFreeRaids = 3;
    // Dungeon 2 pays this much devil when it draws a treasure at its limit.
    static constexpr int kMaxedTreasureDevil = 30;
    static constexpr int kDungeonPictures = 10;

    static TreasureManager* getInstance();

    // A fresh record bound to "R_D", loaded from the store; the list forgotten.
    void InitData();
    // Null before the first InitData.
    TreasureData* GetTreasureData() const { return m_pTreasureData.get(); }
    // The item with that id, searched from the last to the first; null when absent.
    TreasureItem* GetTreasureItem(int id) const;

    // "nVal" of the first found treasure with that id / "strTreasure_type"; 0 when none.
    int GetTreasureVal(int id) const;
    int GetTreasureValByType(const std::string& type) const;

    // ---- rules ----
    // Gems to open a dungeon at once: one per full 10 minutes left, at least 1.
    static int GetOpenGemPrice(int secondsLeft);
    // Ids 1..6 always, the others below their "nMaxLevel".
    static bool CanLevelUp(const TreasureItem* item);
    // The price after a level-up: x 1.2 truncated, held at the int range.
    static int NextPrice(int price);
    // Cool-time name of a dungeon kind (1 or 2).
    static const char* DungeonCoolTime(int kind);

    // ---- buttons (the sender's tag says which) ----
    void TreasureLevelUp(eng::Ref* sender);  // tag: the treasure id
    void OpenTreasure(eng::Ref* sender);     // tag: the dungeon kind
    void EnterRunGame(eng::Ref* sender);     // the raid row
    // The raid itself (also a rewarded video's reward).
    void StartRunGame();
    // One raid boss destroyed: a treasure among 1..6 found or levelled, then save-all.
    void OpenTreasureForRaid();

    // ---- the top bar's one-second checks ----
    void CheckCoolTime();
    void CheckBtnEnable();
    // Some found treasure that can still level up was affordable when its row was built.
    bool IsUpgradeEnable() const;

    // ---- the treasure list inside host (the deck frame of the battle scene) ----
    void ShowTreasureList(eng::Node* host);
    void HideTreasureList();
    bool IsTreasureListShown() const { return m_List.IsShown(); }
    void MakeTreasureList();
    // Each fills the content (tag 97) of its row of the shown list.
    void MakeTreasureBlock(TreasureItem* item);
    void MakeDungeonBlock(int kind);
    void MakeRunGameBlock();

private:
    TreasureManager();
    ~TreasureManager();

    void OpenDungeon(int kind);
    // A new treasure found, or a found one levelled up, by a dungeon or the
    // raid, with its message; false when it is at its limit (nothing changed).
    bool FindOrLevelUp(TreasureItem* item);
    // "nNowLevel", "nVal" and "nPrice" one level up.
    static void LevelUp(TreasureItem* item);

    std::unique_ptr<TreasureData> m_pTreasureData;
    DeckList m_List{kTagListBg};
};
