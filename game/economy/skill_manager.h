#pragma once
// SkillManager: the five summoned monsters: which are open, their level-ups,
// summon cool-times and looks, the summon game's bookkeeping and the monster
// list of the deck. Owns the "I_D" record.
#include <memory>

#include "engine/core/ref.h"
#include "game/economy/deck_list.h"

class SkillData;
class MonsterItem;

class SkillManager {
public:
    // The list's background in the deck.
    static constexpr int kTagListBg = 58;
    static constexpr int kSlotCount = 5;
    static constexpr int kFifthGrade = 5;
    static constexpr int kFifthDevilPrice = 500;
    static constexpr int kSummonGameLockStage = 20;

    static SkillManager* getInstance();

    // A fresh record bound to "I_D", loaded from the store; the list-shown flag cleared.
    void InitData();
    // Null before the first InitData.
    SkillData* GetSkillData() const { return m_pSkillData.get(); }

    // The item of that slot, searched from the last to the first; null when absent.
    MonsterItem* GetMonsterItem(int slot) const;
    // "nMaxHP" and "nAtk" with the "SUMMON_HP" and "SUMMON_ATK" bonuses.
    static double GetMonsterFullHP(const MonsterItem* item);
    static double GetMonsterAtk(const MonsterItem* item);
    // The bonus parts alone (0 without the treasure).
    static double GetMonsterHPBonus(const MonsterItem* item);
    static double GetMonsterAtkBonus(const MonsterItem* item);
    // Seconds of each leg of a monster's walk: (g + 1) x (1 - 0.5 x "MAN_MONSTER_SPEED" / 100).
    static float GetMonsterMoveSeconds(const MonsterItem* item);

    bool Is5MonsterOpen() const;
    // The shop's five-monster package: opens the fifth without a price.
    void Open5MonsterByShop();
    // Grades 2..4 whose "nPickNum" the kills have reached open; never the fifth.
    void CheckOpenMonster(int kills);

    // The top bar's one-second checks.
    void AllMonsterCoolTimeDo();
    void CheckCoolTime();
    void CheckBtnEnable();

    // Refill every open monster for a new game.
    void ResetForGame();
    // Every monster out of battle and refilled; cool-times kept.
    void MakeAllMonsterNotBattle();
    // Every open monster enters the summon game at the next tick.
    void SetZombieDogGame();
    // No open monster is left fighting in the summon game.
    bool IsGameOverZombieDog() const;

    // An open monster's row was affordable when last built (monster button badge).
    bool IsUpgradeEnable() const;

    // Button callbacks. SkillLevelUp: the item's tag is the slot. OpenMonster:
    // tag 1 changes the looks, tag 2 opens the fifth. EnterRunGame: the summon game.
    void SkillLevelUp(eng::Ref* sender);
    void OpenMonster(eng::Ref* sender);
    void EnterRunGame(eng::Ref* sender);

    // Every monster gets a picture other than its own (also a video's reward).
    void PickMonsterAfterVideo();
    // The summon game's start (also a video's reward).
    void StartRunGame();

    // The monster list inside host (the deck frame of the battle scene).
    void ShowSkillList(eng::Node* host);
    void HideSkillList();
    bool IsSkillListShown() const { return m_List.IsShown(); }
    void MakeSkillList();
    // Rebuilds one monster's row, or every row, while the list is shown.
    void UpdateMonsterItem(MonsterItem* item);
    void UpdateAllMonsterItem();
    void MakeSkillBlock(MonsterItem* item);
    // kind 1: the change of looks; kind 2: opening the fifth.
    void MakeSummonBlock(int kind);
    void MakeZombieDogGameBlock();
    // Once a second on a cooling row's cover: the seconds left.
    void MonsterCoolTimeUpdate(eng::Node* cover);

private:
    SkillManager();
    ~SkillManager();

    std::unique_ptr<SkillData> m_pSkillData;
    DeckList m_List{kTagListBg};
};
