/*
 * Runs the heroes' upgrades: paying for stat levels, changing weapons, raising the gold step,
 * entering the run game and drawing the list rows that offer all this. Everything works on one
 * StatData record, which InitData must load first; until then most methods return early or answer
 * zero, false or null. A touch on a row's button changes the record and then rebuilds that row,
 * while the once-a-second checks compare the record with the state last drawn and rebuild what
 * differs. Rows are found by node tag, so a method that fills a row does nothing when that row is
 * absent. CoolTimeManager times the weapon changes, whereas the skills are counted here in the
 * record itself.
 */
#include "game/economy/stat_manager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/label.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "game/common/battle_scene.h"
#include "game/common/capped.h"
#include "game/common/kestu_common.h"
#include "game/common/whole_game.h"
#include "game/economy/cool_time_manager.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/list_blocks.h"
#include "game/economy/quest_manager.h"
#include "game/economy/shop_manager.h"
#include "game/economy/skill_manager.h"
#include "game/economy/treasure_manager.h"
#include "game/online/ad_manager.h"
#include "game/online/game_service_ids.h"
#include "game/persistence/find_item.h"
#include "game/persistence/game_helper_data.h"
#include "game/persistence/game_logic_data.h"
#include "game/persistence/shop_data.h"
#include "game/persistence/stat_data.h"
#include "game/ui/game_helper.h"

using namespace ListBlocks;

namespace {

// Node tags of the stat list.
constexpr int kTagGoldUpBlock = 94;
// A stat's row tag is this base plus its id, so ids 1 to 6 take 101 to 106, clear of the fixed
// tags around them.
constexpr int kTagStatRowBase = 100;
constexpr int kTagSwordBlock = 160;
constexpr int kTagMagicBlock = 161;
constexpr int kTagRunGameBlock = 162;

// Both skill times are even, so the integer halving for the package is exact: 12 becomes 6 and 16
// becomes 8.
constexpr int kManSkillCoolTime = 12;
constexpr int kWomanSkillCoolTime = 16;
// Has to equal the last entry of kGoldSteps: GoldUp refuses from this value on, and MakeStatList
// leaves the gold row out.
constexpr int kLastGoldPer = 500000;
// The best stage has to exceed this, not just reach it, before the run-game row moves to the top
// of the list.
constexpr int kRunGameLockStage = 10;
constexpr int kFreeRunGames = 3;

// The single-precision 1.1 by which every level-up raises the gold price.
constexpr double kPriceGrowth = 1.100000023841858;
// Growth of a stat's step at a grade-up. The result is truncated, so a step of 10 becomes 12 and a
// step of 7 becomes 8 (from 8.4).
constexpr double kUpValGrowth = 1.2;

// Must stay in ascending order, because the lookups below use a binary search.
const int kGoldSteps[] = {1, 5, 10, 20, 30, 50, 100, 500, 1000, 5000, 10000, 50000, 100000, 500000};

// Indexed by the tens of the level modulo 5, so the array needs exactly five entries; from level
// 50 on the colours start again.
const char* const kTierPips[] = {"Energy_Yellow.png", "Energy_Green.png", "Energy_Blue.png", "Energy_Red.png",
                                 "Energy_Black.png"};

// The kill counts at which monsters may open.
struct KillWindow {
    long long first;
    long long last;
};
// Both ends count, so a total that jumps from 499 to 507 still falls in the first window.
const KillWindow kKillWindows[] = {{500, 510}, {5000, 5010}, {50000, 50010}};

GameHelperData* HelperData() { return Helper()->GetGameHelperData(); }

}  // namespace

StatManager* StatManager::getInstance() {
    // Created at the first call and never deleted, so the pointer stays valid until the process
    // ends.
    static StatManager* instance = new StatManager();
    return instance;
}

StatManager::StatManager() = default;
StatManager::~StatManager() = default;

// Replaces the whole record. A StatData pointer taken from GetStatData before this call dangles
// afterwards, so fetch it again.
void StatManager::InitData() {
    m_pStatData = std::make_unique<StatData>();
    m_pStatData->LoadData();
    m_List.Forget();
}

StatItem* StatManager::GetStatItem(STAT_TYPE type) const {
    if (!m_pStatData) return nullptr;
    // If an id were stored twice, the later entry would win, for reading as well as for levelling
    // up.
    return FindItem(m_pStatData->arStatList, &StatItem::nStat_id, type, SearchFrom::Last);
}

double StatManager::GetStatBonus(STAT_TYPE type) const {
    const StatItem* item = GetStatItem(type);
    if (!item) return 0.0;
    // Stat ids and treasure ids share their numbers, so stat 2 is raised by treasure 2. The value
    // is a percentage: 15 on an nVal of 200 gives 30. A treasure not yet found yields 0 and so no
    // bonus.
    const int p = TreasureManager::getInstance()->GetTreasureVal(type);
    return p > 0 ? p * item->nVal / 100.0 : 0.0;
}

double StatManager::GetStatVal(STAT_TYPE type) const {
    const StatItem* item = GetStatItem(type);
    // With an nVal of 200 and a bonus of 30 the effective value is 230. The bonus is worked out at
    // each call and not stored, so a treasure's new level counts at once.
    return item ? item->nVal + GetStatBonus(type) : 0.0;
}

// Fills the pools up to the value with the treasure bonus, not to the bare nVal. StatUp raises
// nVal but leaves nNowVal alone, so a new level shows in the pool after the next call here.
void StatManager::ChargeHP() {
    if (StatItem* man = GetStatItem(STAT_TYPE_MAN_HP)) man->nNowVal = GetStatVal(STAT_TYPE_MAN_HP);
    if (StatItem* circle = GetStatItem(STAT_TYPE_WOMAN_DEF_HP)) circle->nNowVal = GetStatVal(STAT_TYPE_WOMAN_DEF_HP);
}

int StatManager::GetManSkillCoolTime() const {
    const ShopData* shop = ShopManager::getInstance()->GetShopData();
    // Without shop data the full time applies.
    return shop && shop->bSkillPackage ? kManSkillCoolTime / 2 : kManSkillCoolTime;
}

int StatManager::GetWomanSkillCoolTime() const {
    const ShopData* shop = ShopManager::getInstance()->GetShopData();
    return shop && shop->bSkillPackage ? kWomanSkillCoolTime / 2 : kWomanSkillCoolTime;
}

bool StatManager::IsManSkillOk() const {
    // Compared with >= because the package can halve the limit while the counter already stands
    // above it: 9 seconds passed is ready against 6.
    return m_pStatData && m_pStatData->nManPastCoolTime >= GetManSkillCoolTime();
}

bool StatManager::IsWomanSkillOk() const {
    return m_pStatData && m_pStatData->nWomanPastCoolTime >= GetWomanSkillCoolTime();
}

// ---- level-ups ----

int StatManager::GetGradeUpGemPrice(int level) { return (level / 10) * 2; }

// The current level picks the currency: level 9 is paid in gold, level 10 costs 2 gems and level
// 30 costs 6. A null item gives false, which is what lets StatUp pass on the result of GetStatItem
// unchecked.
bool StatManager::IsMoneyOkLevelUp(StatItem* item) const {
    if (!item || !m_pStatData) return false;
    if (item->nLevel % 10 != 0) return m_pStatData->nGold >= item->nPrice;
    return m_pStatData->nGem >= GetGradeUpGemPrice(item->nLevel);
}

// Takes the price without testing the balance, so IsMoneyOkLevelUp has to come first. It must also
// run before nLevel changes, since the level decides between gold and gems and sets the gem price.
void StatManager::UseMoneyLevelUp(StatItem* item) {
    if (!item || !m_pStatData) return;
    if (item->nLevel % 10 != 0) {
        m_pStatData->nGold -= item->nPrice;
    } else {
        m_pStatData->nGem -= GetGradeUpGemPrice(item->nLevel);
    }
    if (BattleScene* game = LiveBattle()) {
        game->UpdateGold();
        game->UpdateGem();
    }
}

// Handles the button of any stat row. MakeStatBlock gives the button the stat id as its tag, and
// that id leads back to the item here.
void StatManager::StatUp(eng::Ref* sender) {
    if (Helper()->bPopupOpen) return;
    PlayEffect("btn1.wav");
    const eng::Node* button = dynamic_cast<const eng::Node*>(sender);
    if (!button) return;
    const STAT_TYPE type = static_cast<STAT_TYPE>(button->getTag());
    StatItem* item = GetStatItem(type);
    // Tested again at the touch, because the button shows the balance as it was when the row was
    // last built.
    if (!IsMoneyOkLevelUp(item)) return;
    UseMoneyLevelUp(item);

    // The level before the raise decides the growth, just as it decided the payment: going from 10
    // to 11 is the grade-up, going from 9 to 10 is not.
    const int level = item->nLevel;
    if (level % 10 != 0) {
        item->nVal = AddCapped(item->nVal, item->nUpVal);
    } else {
        // A grade-up adds twice the old step and only then enlarges the step. With nUpVal 10 the
        // value gains 20 and the next levels add 12 each; swapping the two lines would add 24.
        item->nVal = AddCapped(item->nVal, MulCapped(item->nUpVal, 2.0));
        item->nUpVal = std::trunc(MulCapped(item->nUpVal, kUpValGrowth));
    }
    item->nLevel = AddCapped(level, 1);
    // The gold price grows at grade-ups too, although those are paid in gems. A price of 100
    // becomes 110.
    item->nPrice = RoundWhole(MulCapped(item->nPrice, kPriceGrowth));  // whole gold
    // Besides the texts this renews bCanBuy for the row. Other rows that the payment made too dear
    // are caught by the next CheckBtnEnable.
    MakeStatBlock(type);
}

// ---- skill cool-times and weapon changes ----

void StatManager::ManWomanSkillCoolTimeCheck() {
    // The counters stand still outside a running battle, so a skill does not cool down there.
    if (!m_pStatData || !Helper()->bBattleActive) return;
    // Readiness is noted before the counters move, so that the step from 11 to 12 can be told from
    // a skill that was ready already.
    const bool manWasOk = IsManSkillOk();
    const bool womanWasOk = IsWomanSkillOk();
    // Stops the counter at the cool time, so it cannot grow without end, and pulls it down to the
    // shorter limit once the package applies.
    m_pStatData->nManPastCoolTime = std::min(AddCapped(m_pStatData->nManPastCoolTime, 1), GetManSkillCoolTime());
    m_pStatData->nWomanPastCoolTime = std::min(AddCapped(m_pStatData->nWomanPastCoolTime, 1), GetWomanSkillCoolTime());
    // Runs on the change only; rebuilding the row and the icon every second while a skill waits
    // would be wasted work.
    if (!manWasOk && IsManSkillOk()) SkillBecameReady(true);
    if (!womanWasOk && IsWomanSkillOk()) SkillBecameReady(false);
    // Not only on the change: a skill may come ready behind a window, or be
    // ready already when the battle starts, and its guide still has to show.
    if (IsManSkillOk()) ShowFirstSkillGuide(true);
    if (IsWomanSkillOk()) ShowFirstSkillGuide(false);
}

void StatManager::SkillBecameReady(bool man) {
    if (man) {
        // With the counter at its limit the rebuilt row gets no cooling cover. This comes before
        // the scene test, so the row is renewed even when there is no live battle.
        UpdateManSkill();
    } else {
        UpdateWoManSkill();
    }
    BattleScene* game = LiveBattle();
    if (!game) return;
    if (man) {
        game->MakeSkillIconMan(false);
    } else {
        game->MakeSkillIconWoman();
    }
}

void StatManager::ShowFirstSkillGuide(bool man) {
    BattleScene* game = LiveBattle();
    GameHelperData* guides = HelperData();
    // Leaving here keeps the guide flag clear, so the check of the next second tries again once
    // the window has closed.
    if (!game || !guides || Helper()->bPopupOpen) return;
    if ((man ? game->GetMan() : game->GetWoman()) == nullptr) return;
    // A reference into the guide record: setting it below marks the guide as shown there and not
    // in a local copy.
    bool& shown = man ? guides->bFirstSkillMan : guides->bFirstSkillWoman;
    if (shown) return;
    shown = true;
    if (man) {
        game->TouchManFirstGuide();
    } else {
        game->TouchWomanFirstGuide();
    }
    game->ShowTuto(Text(man ? "tuto_man" : "tuto_woman"), man ? TALK_TYPE_MAN : TALK_TYPE_WOMAN, false);
}

// Watches the waiting time between weapon changes for both heroes. When a time runs out, the open
// flag is raised and the row rebuilt once; until then only the text of the time left is replaced.
void StatManager::CheckCoolTime() {
    if (!m_pStatData) return;
    CoolTimeManager* cool = CoolTimeManager::getInstance();
    GameHelperData* guides = HelperData();
    // The guide for changing weapons is held back until at least one of these five flags is set.
    const bool someListGuideShown =
        guides && (guides->bFirstup || guides->bFirstsu || guides->bFirsttr || guides->bFirstmi || guides->bFirstsh);

    struct Side {
        const char* coolTime;
        // Bound to the flag inside the record, so raising it through the table changes the record
        // itself.
        bool& open;
        // Null when there is no guide data; the guide is then skipped while the rest of the change
        // still happens.
        bool* firstChange;
        const char* tutoKey;
        TALK_TYPE talker;
        int blockTag;
        void (StatManager::*rebuild)();
    };
    // Built anew at each call because its references must point into the current record, which
    // InitData may have replaced.
    const Side sides[] = {
        {"MAN_COOL", m_pStatData->bManOpen, guides ? &guides->bFirstChangeMan : nullptr, "tuto_change_man",
         TALK_TYPE_MAN, kTagSwordBlock, &StatManager::MakeSwordBlock},
        {"WOMAN_COOL", m_pStatData->bWomanOpen, guides ? &guides->bFirstChangeWoMan : nullptr, "tuto_change_woman",
         TALK_TYPE_WOMAN, kTagMagicBlock, &StatManager::MakeMagicBlock},
    };
    for (const Side& side : sides) {
        const bool done = cool->CheckCoolTimeDone(side.coolTime);
        if (done && !side.open) {
            // Has to precede the rebuild, since MakeWeaponBlock reads this flag to choose between
            // the change button and the waiting time.
            side.open = true;
            (this->*side.rebuild)();
            if (BattleScene* game = ActiveBattle()) {
                // This is reached only as the flag changes, so a guide held back by an open window
                // waits until the next change time has run out.
                if (side.firstChange && !*side.firstChange && someListGuideShown && !Helper()->bPopupOpen) {
                    *side.firstChange = true;
                    game->ShowTuto(Text(side.tutoKey), side.talker, false);
                }
                game->MakeMainBtn();
            }
        } else if (!done) {
            // Setting just the label leaves the row's other nodes alone, among them a running
            // skill countdown. Content and label are both null when the row is not on screen or
            // shows no waiting time.
            eng::Node* content = m_List.RowContent(side.blockTag);
            auto* remain = content ? content->getChildByTag<eng::Label>(kTagRemainTime) : nullptr;
            if (remain) remain->setString(cool->GetRemainCoolTimeStr(side.coolTime));
        }
    }
}

void StatManager::ChangeSword(eng::Ref*) {
    // The open flag is the gate here: it is cleared by each change and raised again by
    // CheckCoolTime, so touches in between have no effect.
    if (!m_pStatData || !m_pStatData->bManOpen || Helper()->bPopupOpen) return;
    PayWithVideo([this] { ChangeMan(); }, [](AdManager* ads) { ads->m_bChangeManReward = true; }, TALK_TYPE_MAN,
                 true);
}

void StatManager::ChangeMagic(eng::Ref*) {
    // Mirrors ChangeSword with the woman's own flags, so the rewards of the two videos stay apart.
    if (!m_pStatData || !m_pStatData->bWomanOpen || Helper()->bPopupOpen) return;
    PayWithVideo([this] { ChangeWoman(); }, [](AdManager* ads) { ads->m_bChangeWomanReward = true; },
                 TALK_TYPE_WOMAN, true);
}

namespace {

// 1..8, never the current one (a draw equal to it takes the next, 8 wrapping to 1).
int DrawOtherThan(int current) {
    int n = KestuCommon::getInstance()->GetRandom(1, StatData::kWeaponKinds);
    // If the current weapon is 3, a draw of 3 gives 4, and a draw of 8 while holding 8 gives 8 % 8
    // + 1 = 1. The weapon after the current one therefore comes up on two of the eight draws. A
    // current value outside 1 to 8 equals no draw and leaves the result as drawn.
    if (n == current) n = n % StatData::kWeaponKinds + 1;
    return n;
}

}  // namespace

void StatManager::ChangeMan() { ChangeWeapon(true); }

void StatManager::ChangeWoman() { ChangeWeapon(false); }

// Draws the new weapon, announces it, counts it for the quests and starts the waiting time. It
// does not test the open flag; ChangeSword and ChangeMagic do that before payment.
void StatManager::ChangeWeapon(bool man) {
    if (!m_pStatData) return;
    PlayEffect("btn1.wav");
    // A reference, so the draw is written straight into the record and the announcement below
    // already names the new weapon.
    int& weapon = man ? m_pStatData->nSelSword : m_pStatData->nSelMagic;
    weapon = DrawOtherThan(weapon);
    if (BattleScene* game = ActiveBattle()) {
        if (man) {
            game->ManRunAni();
        } else {
            game->WomanRunAni();
        }
        const std::string name = Text((man ? "sword" : "magic") + std::to_string(weapon));
        game->ShowTuto(KestuCommon::FormatText(Text(man ? "change_man" : "change_woman"), name),
                       man ? TALK_TYPE_MAN : TALK_TYPE_WOMAN, false);
    }
    QuestManager::getInstance()->IncreaseQuestData(man ? MISSION_TYPE_CHANGE_SWORD : MISSION_TYPE_CHANGE_MAGIC);
    // The waiting time must be started and the open flag cleared before the rows are rebuilt, or
    // the row would offer another change at once.
    CoolTimeManager::getInstance()->StartCoolTime(man ? "MAN_COOL" : "WOMAN_COOL");
    (man ? m_pStatData->bManOpen : m_pStatData->bWomanOpen) = false;
    MakeSwordBlock();
    MakeMagicBlock();
    MakeRunGameBlock();
    // Done last, so that the icon and the main buttons are made from the new weapon and the closed
    // flag.
    if (BattleScene* game = ActiveBattle()) {
        if (man) {
            game->MakeSkillIconMan(false);
        } else {
            game->MakeSkillIconWoman();
        }
        game->MakeMainBtn();
    }
}

// ---- gold-up ----

int StatManager::GetNextGoldPer(int goldPer) {
    // A stored value between the steps moves on to the step above it.
    const int* next = std::upper_bound(std::begin(kGoldSteps), std::end(kGoldSteps), goldPer);
    // Zero stands for no further step: 100 leads to 500, a stored 60 leads to 100, and 500000
    // gives 0.
    return next == std::end(kGoldSteps) ? 0 : *next;
}

std::string StatManager::GetCoinPicture(int goldPer) {
    const int* above = std::upper_bound(std::begin(kGoldSteps), std::end(kGoldSteps), goldPer);
    // The entry before the first larger one is the step at or below the value: 60 finds 100 above
    // it and yields 50. A value under 1 has no such entry and takes the first step.
    const int step = above == std::begin(kGoldSteps) ? kGoldSteps[0] : *(above - 1);
    return "coin_" + std::to_string(step) + ".png";
}

// Returns 0 in each case where nothing is paid: missing data, last step reached or too few gems. A
// paid step is never 0, because values below the last step always have a next one, so callers can
// use 0 as the test.
int StatManager::GoldUp() {
    GameLogicData* logic = LogicData();
    if (!m_pStatData || !logic) return 0;
    if (logic->nGoldPer >= kLastGoldPer) return 0;
    const int price = GameLogicManager::getInstance()->UpdateGoldNeedDia();
    if (m_pStatData->nGem < price) {
        ShowTuto(Text("need_gem_ori", "Gem"), TALK_TYPE_WOMAN);
        return 0;
    }
    m_pStatData->nGem -= price;
    logic->nGoldPer = GetNextGoldPer(logic->nGoldPer);
    if (BattleScene* game = LiveBattle()) game->UpdateGem();
    // Chosen from the step just reached, so the move from 100000 to 500000 already brings the
    // message for the maximum.
    ShowTuto(Text(logic->nGoldPer < kLastGoldPer ? "increase_gold" : "max_gold"), TALK_TYPE_WOMAN);
    return logic->nGoldPer;
}

void StatManager::TouchGoldUp(eng::Ref*) {
    if (Helper()->bPopupOpen) return;
    PlayEffect("btn1.wav");
    const int step = GoldUp();
    if (step == 0) return;
    // Below the last step only this row's figures change. On reaching it the row itself must go,
    // which takes a rebuild of the whole list.
    if (step < kLastGoldPer) {
        MakeGoldUpBlock();
    } else {
        MakeStatList();
    }
}

// ---- run game ----

void StatManager::EnterRunGame(eng::Ref*) {
    // The free-entry counter is passed as a member pointer, so the shared entry code can work on
    // this mode's own count; the raid passes a different one.
    EnterSpecialGame(kRunGameLockStage, &GameLogicData::nRunGameFree, TALK_TYPE_MAN, TALK_TYPE_MAN,
                     [this] { StartRunGame(); }, [](AdManager* ads) { ads->m_bStatRunGameReward = true; });
}

void StatManager::StartRunGame() {
    PlayEffect("btn.wav");
    GameLogicManager* logic = GameLogicManager::getInstance();
    // The mode is set first, so the stage and skill resets below run with the run game already
    // switched on.
    logic->SetRunGame(true);
    SkillManager::getInstance()->MakeAllMonsterNotBattle();
    ChargeHP();
    logic->ResetStage();
    SkillManager::getInstance()->ResetForGame();
    ShopManager::getInstance()->HideShopList();
    QuestManager::getInstance()->HideQuestList();
    HideStatList();
    TreasureManager::getInstance()->HideTreasureList();
    SkillManager::getInstance()->HideSkillList();
    // Set before the scene is replaced, so the flag is already true when the title takes over.
    Helper()->bDirectGame = true;
    WholeGame::Live()->ReplaceWithTitle();
}

// Scans the windows with both ends included: 510 and 5005 match, 511 does not.
bool StatManager::IsOpenMonsterKills(long long kills) {
    for (const KillWindow& window : kKillWindows) {
        if (kills >= window.first && kills <= window.last) return true;
    }
    return false;
}

void StatManager::CheckOpenMonster() {
    if (!m_pStatData) return;
    // A count past every window needs no exact cast (one beyond long long has none).
    const long long kills = static_cast<long long>(std::min(m_pStatData->nDestroyZ, 4e18));
    if (!IsOpenMonsterKills(kills)) return;
    // The cast to int loses nothing, since a count that passed the test is at most 50010.
    SkillManager::getInstance()->CheckOpenMonster(static_cast<int>(kills));
}

// ---- the list ----

bool StatManager::IsUpgradeEnable() const {
    if (!m_pStatData) return false;
    for (const auto& item : m_pStatData->arStatList) {
        // Reads the state saved when the row was last built, not the wallet, so the answer is as
        // fresh as the last CheckBtnEnable or rebuild.
        if (item && item->bCanBuy) return true;
    }
    return false;
}

void StatManager::CheckBtnEnable() {
    if (!m_pStatData || !m_List.IsAlive()) return;
    bool changed = false;
    for (const auto& item : m_pStatData->arStatList) {
        // Skips rows whose drawn state still fits. At a price of 100 the row is left alone while
        // gold goes from 40 to 99 and is rebuilt when it reaches 100.
        if (!item || IsMoneyOkLevelUp(item.get()) == item->bCanBuy) continue;
        MakeStatBlock(static_cast<STAT_TYPE>(item->nStat_id));
        changed = true;
    }
    if (!changed) return;
    // Called once after the loop, however many rows changed.
    if (BattleScene* game = ActiveBattle()) game->MakeMainBtn();
}

namespace {

// A block's content rebuilt with the portrait at its left; null without the slot.
eng::Node* ResetWithPortrait(eng::Node* slot, const char* picture, const char* portrait) {
    if (!slot) return nullptr;
    eng::Node* content = ResetBlockContent(slot, picture);
    AddPortrait(content, portrait, 8.0f);
    return content;
}

}  // namespace

void StatManager::ShowStatList(eng::Node* host) {
    if (!host) return;
    // The list must be marked as shown first, because MakeStatList returns at once while it is
    // hidden.
    m_List.Show(host);
    MakeStatList();
}

void StatManager::HideStatList() { m_List.Hide(); }

// Lays out the slots from top to bottom and then fills them. The fill methods find their row by
// tag, so Build has to come before them.
void StatManager::MakeStatList() {
    if (!m_pStatData || !m_List.IsShown()) return;
    const GameLogicData* logic = LogicData();
    // Without game data both values fall back to 1, which keeps the run game at the bottom and the
    // gold row in the list.
    const int bestStage = logic ? logic->nBestStage : 1;
    const int goldPer = logic ? logic->nGoldPer : 1;
    std::vector<BlockSlot> slots;
    // This test and the one that closes the slot list are exact opposites, so the run-game row is
    // added exactly once: at the top from stage 11, at the bottom up to stage 10.
    if (bestStage > kRunGameLockStage) slots.push_back({kTagRunGameBlock, "block3.png"});
    slots.push_back({kTagMagicBlock, "block2.png"});
    for (int id = STAT_TYPE_WOMAN_DEF_HP; id <= STAT_TYPE_WOMAN_MA_ATK; ++id) slots.push_back({kTagStatRowBase + id, "block.png"});
    slots.push_back({kTagSwordBlock, "block2.png"});
    for (int id = STAT_TYPE_MAN_HP; id <= STAT_TYPE_MAN_DEF; ++id) slots.push_back({kTagStatRowBase + id, "block.png"});
    if (goldPer <= kLastGoldPer - 1) slots.push_back({kTagGoldUpBlock, "block.png"});
    if (bestStage <= kRunGameLockStage) slots.push_back({kTagRunGameBlock, "block3.png"});

    m_List.Build(slots, kTagRunGameBlock);
    for (int id = STAT_TYPE_MAN_HP; id <= STAT_TYPE_WOMAN_MA_ATK; ++id) MakeStatBlock(static_cast<STAT_TYPE>(id));
    MakeSwordBlock();
    MakeMagicBlock();
    // Needs no test of its own: at the last gold step no slot was added, and the method finds no
    // row to fill.
    MakeGoldUpBlock();
    MakeRunGameBlock();
}

namespace {

// Shows the progress inside the current ten levels. Level 23 gives three blue pips and seven empty
// ones, level 20 gives ten green ones, and level 0 gives ten empty ones.
void AddPips(eng::Node* content, int level, const eng::Vec2& origin) {
    std::string filled;
    int count = 0;
    if (level % 10 != 0) {
        filled = kTierPips[(level / 10) % 5];
        count = level % 10;
    } else if (level != 0) {
        // A completed tier: the picture of the tier just finished (1 → yellow ... 0 → black).
        filled = kTierPips[((level / 10) % 5 + 4) % 5];
        count = 10;
    }
    for (int i = 0; i < 10; ++i) {
        const std::string picture = i < count ? filled : "Energy_Empty.png";
        content->addChild(MakeSprite(picture, eng::Vec2(0.0f, 0.5f), origin + eng::Vec2(12.0f * i, 0.0f)), 1);
    }
}

}  // namespace

void StatManager::MakeStatBlock(STAT_TYPE type) {
    StatItem* item = GetStatItem(type);
    if (!item) return;
    // Relies on the enum order, in which the man's three stats come before the woman's.
    const bool man = type <= STAT_TYPE_MAN_DEF;
    eng::Node* content =
        ResetWithPortrait(m_List.Row(kTagStatRowBase + type), "block.png", man ? "Boy_Front.png" : "Girl_Front.png");
    // Without a row the method stops before bCanBuy is touched, so the flag keeps its last drawn
    // state.
    if (!content) return;
    const float midY = content->getContentSize().height / 2.0f;
    const std::string title =
        LevelText(item->nLevel) + "  " + Text("stat" + std::to_string(static_cast<int>(type)));
    content->addChild(MakeLabel(title, 12, kRowText, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                eng::Vec2(64.0f, midY + 18.0f)),
                      1);
    AddPips(content, item->nLevel, eng::Vec2(64.0f, midY));

    std::string value = KestuCommon::TransNumberPostfix(item->nVal);
    const double bonus = GetStatBonus(type);
    if (bonus > 0.0) value += " + " + KestuCommon::TransNumberPostfix(bonus);
    content->addChild(MakeLabel(value, 11, kRowValue, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                eng::Vec2(64.0f, midY - 18.0f), true),
                      1);

    const bool affordable = IsMoneyOkLevelUp(item);
    // Saved for CheckBtnEnable and IsUpgradeEnable, which compare against or report what the row
    // shows. It has to be set at every rebuild, or the row would be rebuilt again each second.
    item->bCanBuy = affordable;
    const bool grade = item->nLevel % 10 == 0;
    // The last argument becomes the button's tag, from which StatUp learns the stat.
    eng::Node* button = AddRowButton(content, affordable, "buy_btn.png", [this](eng::Ref* s) { StatUp(s); }, type);
    DecorateButton(button, Text(grade ? "gradeup" : "levelup"), grade ? "Gem_icon.png" : "Gold_icon.png",
                   grade ? std::to_string(GetGradeUpGemPrice(item->nLevel))
                         : KestuCommon::TransNumberPostfix(item->nPrice));
    if (affordable) AddNotice(button);
}

void StatManager::MakeGoldUpBlock() {
    if (eng::Node* row = m_List.Row(kTagGoldUpBlock)) FillGoldUpBlock(row, [this](eng::Ref* s) { TouchGoldUp(s); });
}

// Static and independent of m_List, so another list can have the same content in its own slot with
// its own callback. A null slot is accepted and ignored.
void StatManager::FillGoldUpBlock(eng::Node* slot, eng::MenuCallback touch) {
    const GameLogicData* logic = LogicData();
    if (!logic) return;
    eng::Node* content = ResetWithPortrait(slot, "block4.png", "ZombieGold_Front.png");
    if (!content) return;
    const float midY = content->getContentSize().height / 2.0f;
    const int step = logic->nGoldPer;
    const int next = GetNextGoldPer(step);

    content->addChild(MakeLabel(Text("zombie_goldup"), 12, kRowText, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                eng::Vec2(64.0f, midY + 16.0f)),
                      1);
    content->addChild(MakeSprite(GetCoinPicture(step), eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                 eng::Vec2(64.0f, midY - 10.0f)),
                      1);
    content->addChild(MakeLabel(std::to_string(step) + "G ->", 11, kRowValue, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                eng::Vec2(86.0f, midY - 10.0f), true),
                      1);
    content->addChild(MakeSprite(GetCoinPicture(next), eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                 eng::Vec2(160.0f, midY - 10.0f)),
                      1);
    content->addChild(MakeLabel(std::to_string(next) + "G", 11, kRowValue, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                eng::Vec2(182.0f, midY - 10.0f), true),
                      1);
    eng::Node* button = AddRowButton(content, true, "buy_btn.png", std::move(touch), 0);
    // Asks the same function as GoldUp does when it charges, so the label and the payment follow
    // one price rule.
    DecorateButton(button, Text("gold_up"), "Gem_icon.png", std::to_string(GameLogicManager::getInstance()->UpdateGoldNeedDia()));
}

// Builds the sword or the magic row. Two separate waits can show in it: the cover over the picture
// for the skill, and the button's time for the next weapon change.
void StatManager::MakeWeaponBlock(bool man) {
    if (!m_pStatData) return;
    eng::Node* content = ResetWithPortrait(m_List.Row(man ? kTagSwordBlock : kTagMagicBlock), "block2.png",
                                           man ? "Boy_Front.png" : "Girl_Front.png");
    if (!content) return;
    const float midY = content->getContentSize().height / 2.0f;
    const int weapon = man ? m_pStatData->nSelSword : m_pStatData->nSelMagic;
    const bool open = man ? m_pStatData->bManOpen : m_pStatData->bWomanOpen;

    const std::string picture = (man ? "F" : "Magic_wand") + std::to_string(weapon) + ".png";
    auto weaponSprite = MakeSprite(picture, eng::Vec2::ANCHOR_MIDDLE_LEFT, eng::Vec2(64.0f, midY));
    eng::Sprite* weaponNode = weaponSprite.get();
    content->addChild(weaponSprite, 1);
    content->addChild(MakeLabel(Text((man ? "sword" : "magic") + std::to_string(weapon)), 12, kRowText,
                                eng::Vec2::ANCHOR_MIDDLE_LEFT, eng::Vec2(120.0f, midY + 14.0f)),
                      1);
    content->addChild(MakeLabel(Text(man ? "sword_skill" : "magic_skill"), 10, kRowText,
                                eng::Vec2::ANCHOR_MIDDLE_LEFT, eng::Vec2(120.0f, midY - 10.0f)),
                      1);

    // The skill still cooling: a cover with the seconds left, counted down once a second.
    const int coolTime = man ? GetManSkillCoolTime() : GetWomanSkillCoolTime();
    const int past = man ? m_pStatData->nManPastCoolTime : m_pStatData->nWomanPastCoolTime;
    if (past < coolTime) {
        const eng::Size weaponSize = weaponNode->getContentSize();
        // With 5 of 12 seconds passed the cover starts at 7.
        const int remain = coolTime - past;
        auto cover = MakeCoolCover(weaponNode->getPosition() + eng::Vec2(weaponSize.width / 2.0f, 0.0f), remain);
        // The node carries its own count, which CoolCoverCountDown lowers; a rebuilt row starts
        // afresh from the record's counter.
        cover->setUserData(remain);
        if (man) {
            // The key must match the one used in CoolCoverCountDown, or the timer would not be
            // stopped at zero.
            cover->schedule([this](float dt) { ManCoolTimeUpdate(dt); }, 1.0f, "ManCoolTimeUpdate");
        } else {
            cover->schedule([this](float dt) { WoManCoolTimeUpdate(dt); }, 1.0f, "WoManCoolTimeUpdate");
        }
        content->addChild(cover, 3, kTagCoolCover);
    }

    // Both branches are wrapped in the callback type because two lambdas have different types and
    // could not be the results of one conditional expression.
    auto callback = man ? eng::MenuCallback([this](eng::Ref* s) { ChangeSword(s); })
                        : eng::MenuCallback([this](eng::Ref* s) { ChangeMagic(s); });
    // The button is made active even while the change is closed; the touch handler refuses it
    // then.
    eng::Node* button = AddRowButton(content, true, open ? "buy_btn.png" : "buy_btn_t.png", callback, 0);
    if (!open) {
        AddCoolTimeWait(content, button, man ? "MAN_COOL" : "WOMAN_COOL");
        return;
    }
    DecorateChangeButton(button, Text(man ? "change_sword" : "change_magic"), man ? "Devil_icon.png" : "Gem_icon.png");
}

void StatManager::MakeSwordBlock() { MakeWeaponBlock(true); }

void StatManager::MakeMagicBlock() { MakeWeaponBlock(false); }

void StatManager::UpdateManSkill() { MakeSwordBlock(); }

void StatManager::UpdateWoManSkill() { MakeMagicBlock(); }

// Moves the display only. Whether the skill may be used is decided by the counters in the record,
// not by the number on the cover.
void StatManager::CoolCoverCountDown(bool man) {
    eng::Node* content = m_List.RowContent(man ? kTagSwordBlock : kTagMagicBlock);
    eng::Node* cover = content ? content->getChildByTag(kTagCoolCover) : nullptr;
    // A cover that already reached zero is left alone while it fades, so the count never goes
    // below zero.
    if (!cover || cover->getUserData() <= 0) return;
    const int remain = cover->getUserData() - 1;
    cover->setUserData(remain);
    if (auto* label = cover->getChildByTag<eng::Label>(kTagRemainTime)) label->setString(std::to_string(remain));
    if (remain > 0) return;
    cover->unschedule(man ? "ManCoolTimeUpdate" : "WoManCoolTimeUpdate");
    cover->runAction(eng::FadeOut::create(0.1f));
}

void StatManager::ManCoolTimeUpdate(float) { CoolCoverCountDown(true); }

void StatManager::WoManCoolTimeUpdate(float) { CoolCoverCountDown(false); }

void StatManager::MakeRunGameBlock() {
    const GameLogicData* logic = LogicData();
    if (!logic) return;
    eng::Node* content = ResetWithPortrait(m_List.Row(kTagRunGameBlock), "block3.png", "Upgrade_Front.png");
    if (!content) return;
    // The braces fill the shared row description in field order, so the record, the free-entry
    // count and the texts must keep their places.
    FillSpecialGameRow(content, 64.0f,
                       {"run_title", 12.0f, "run_title_desc", "now_record", logic->nBestRun,
                        GameServiceIds::Get().leaderboardRun, GameLogicManager::getInstance()->IsRunGame(),
                        logic->nRunGameFree, kFreeRunGames, ""},
                       [this](eng::Ref* s) { EnterRunGame(s); });
}
