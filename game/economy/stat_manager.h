#pragma once
// StatManager: the heroes' six stats and their level-ups, the skill
// cool-time counters, the sword and magic changes, the gold-up step, the
// run-game entry, monster unlocking by kills, and the stat list of the deck.
// Owns the "T_D" record, which also holds the battle wallet (gold, gems, devil).
#include <memory>
#include <string>

#include "engine/core/menu.h"
#include "engine/core/ref.h"
#include "game/economy/deck_list.h"

class StatData;
class StatItem;

enum STAT_TYPE {
    STAT_TYPE_MAN_HP = 1,        // the man's maximum HP (a pool: nNowVal)
    STAT_TYPE_MAN_ATK = 2,       // sword attack
    STAT_TYPE_MAN_DEF = 3,       // the man's defence
    STAT_TYPE_WOMAN_DEF_HP = 4,  // HP of the magic circle (a pool: nNowVal)
    STAT_TYPE_WOMAN_ST_ATK = 5,  // missile attack
    STAT_TYPE_WOMAN_MA_ATK = 6,  // magic (skill) attack
};

class StatManager {
public:
    // The list's background in the deck.
    static constexpr int kTagListBg = 54;

    static StatManager* getInstance();

    // A fresh record bound to "T_D", loaded from the store; the list-shown flag cleared.
    void InitData();
    // Null before the first InitData.
    StatData* GetStatData() const { return m_pStatData.get(); }

    // Searches from the last item to the first; null when absent.
    StatItem* GetStatItem(STAT_TYPE type) const;
    // "nVal" with the bonus of the treasure of the same id (0 when absent).
    double GetStatVal(STAT_TYPE type) const;
    // The bonus part alone: p * "nVal" / 100 when p > 0, else 0.
    double GetStatBonus(STAT_TYPE type) const;
    // Both pools full: stat 1 and stat 4 nNowVal := their effective values.
    void ChargeHP();

    // Skill cool-times in seconds: 12 and 16, halved by the start package.
    int GetManSkillCoolTime() const;
    int GetWomanSkillCoolTime() const;
    bool IsManSkillOk() const;
    bool IsWomanSkillOk() const;

    // The top bar's one-second checks, in this order.
    void CheckBtnEnable();
    void ManWomanSkillCoolTimeCheck();
    void CheckCoolTime();

    // Some row was affordable when last built (badge of the stat button).
    bool IsUpgradeEnable() const;

    // Button callbacks (sender: the touched menu item; StatUp reads its tag).
    void StatUp(eng::Ref* sender);
    void TouchGoldUp(eng::Ref* sender);
    void ChangeSword(eng::Ref* sender);
    void ChangeMagic(eng::Ref* sender);
    void EnterRunGame(eng::Ref* sender);

    // Also the rewards of a rewarded video.
    void ChangeMan();
    void ChangeWoman();
    void StartRunGame();

    // After each destroyed zombie: unlocks monsters inside the kill windows.
    void CheckOpenMonster();
    // Kill counts at which monsters may open: 500..510, 5000..5010, 50000..50010.
    static bool IsOpenMonsterKills(long long kills);

    // Level-up price check and payment (gold, or gems at a grade-up).
    bool IsMoneyOkLevelUp(StatItem* item) const;
    void UseMoneyLevelUp(StatItem* item);
    // Gems for the grade-up of a level that is a multiple of 10.
    static int GetGradeUpGemPrice(int level);
    // The gold-up step after goldPer (0 from the last step on).
    static int GetNextGoldPer(int goldPer);
    // "coin_" + the step + ".png" of the gold-up step at or below goldPer: only the
    // steps have a coin picture, a stored value between them shows the one below.
    static std::string GetCoinPicture(int goldPer);
    // One gold-up step paid in gems, with its message in the tutorial window
    // (also used by the quest list's gold-up block). The new step, or 0 when
    // nothing was paid.
    int GoldUp();

    // The stat list inside host (the deck frame of the battle scene).
    void ShowStatList(eng::Node* host);
    void HideStatList();
    bool IsStatListShown() const { return m_List.IsShown(); }
    void MakeStatList();
    void MakeGoldUpBlock();
    // The gold-up block's content (tag 97) rebuilt in slot, whatever list it is
    // in; touch is its button's callback.
    static void FillGoldUpBlock(eng::Node* slot, eng::MenuCallback touch);
    void MakeRunGameBlock();
    void MakeStatBlock(STAT_TYPE type);
    void MakeSwordBlock();
    void MakeMagicBlock();
    void UpdateManSkill();
    void UpdateWoManSkill();
    // Once a second while a hero's skill cools: the cover's countdown.
    void ManCoolTimeUpdate(float dt);
    void WoManCoolTimeUpdate(float dt);

private:
    StatManager();
    ~StatManager();
    void MakeWeaponBlock(bool man);
    void ChangeWeapon(bool man);
    void SkillBecameReady(bool man);
    // The hero's first-skill guide, once, while its skill is ready.
    void ShowFirstSkillGuide(bool man);
    void CoolCoverCountDown(bool man);

    std::unique_ptr<StatData> m_pStatData;
    DeckList m_List{kTagListBg};
};
