/*
 * Keeps the open state, level-ups, pictures and battle cool-times of the summoned monsters, and
 * draws their rows in the deck list. All of it works on one record: buttons and one-second checks
 * change items there, then rebuild the touched row, or the whole list when the set of rows
 * changes. AllMonsterCoolTimeDo moves a rested monster into battle, while CheckCoolTime follows
 * the separate wait between two changes of looks. InitData has to come first, because without a
 * record the methods return early. Rebuilding a row also stores whether its level-up is
 * affordable, which later checks read back.
 */
#include "game/economy/skill_manager.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/label.h"
#include "engine/core/sprite.h"
#include "game/common/battle_scene.h"
#include "game/common/capped.h"
#include "game/common/kestu_common.h"
#include "game/economy/cool_time_manager.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/list_blocks.h"
#include "game/economy/quest_manager.h"
#include "game/economy/stat_manager.h"
#include "game/economy/treasure_manager.h"
#include "game/online/ad_manager.h"
#include "game/online/game_service_ids.h"
#include "game/persistence/find_item.h"
#include "game/persistence/game_helper_data.h"
#include "game/persistence/game_logic_data.h"
#include "game/persistence/monster_item.h"
#include "game/persistence/skill_data.h"
#include "game/persistence/stat_data.h"
#include "game/ui/game_helper.h"

using namespace ListBlocks;

namespace {

// Node tags of the monster list.
constexpr int kTagRowBase = 100;
// Monster rows use kTagRowBase plus the monster's id, so slot 5 has tag 105. The fixed tags of the
// other rows must stay clear of that range.
constexpr int kTagChangeBlock = 149;
constexpr int kTagOpenFifthBlock = 150;
constexpr int kTagSummonGameBlock = 163;

// These two values serve both as the kind given to MakeSummonBlock and as the tag of the button it
// makes, which OpenMonster reads to choose its branch.
constexpr int kKindChange = 1;
constexpr int kKindOpenFifth = 2;
constexpr int kFreeSummonGames = 3;
// Applied to attack and maximum HP at each level-up and rounded to a whole number each time: 100
// becomes 125, then 156 (from 156.25).
constexpr double kLevelUpGrowth = 1.25;


// The callers below read the value as a percentage.
int TreasureBonus(const char* type) { return TreasureManager::getInstance()->GetTreasureValByType(type); }

// The number of picture variants of a grade (1..8 for grades 1 and 2, then one fewer each).
int PictureChoices(int grade) { return grade <= 2 ? 8 : 10 - grade; }

// Slot 2 with pick 3 gives "2_Monster3_0". This is only a stem: MakeSkillBlock appends "1.png" to
// it for the picture in the row.
std::string MonsterStem(int slot, int pick) {
    return std::to_string(slot) + "_Monster" + std::to_string(pick) + "_0";
}

// Having exactly the price is enough. Without a wallet nothing counts as affordable.
bool IsAffordable(const MonsterItem* item) {
    const StatData* wallet = Wallet();
    return wallet != nullptr && wallet->nGem >= item->nPrice;
}

// The price after a level-up from level: x 1.1 from an odd level, x 1.2 from an
// even one, truncated. In integers, so 5 x 1.2 is 6 and never 5.999...
int NextPrice(int price, int level) {
    // The price is widened to long long before the multiplication, so the product cannot overflow
    // an int. The division drops the fraction: 100 at level 1 becomes 110, then 132 at level 2,
    // then 145 (from 145.2) at level 3.
    return AddCapped(0, static_cast<long long>(price) * (level % 2 != 0 ? 11 : 12) / 10);
}

}  // namespace

// Created on first use and never deleted, so the destructor does not run at exit.
SkillManager* SkillManager::getInstance() {
    static SkillManager* instance = new SkillManager();
    return instance;
}

// Constructor and destructor are defined here because the header only forward-declares SkillData,
// and unique_ptr needs the complete type to delete it.
SkillManager::SkillManager() = default;
SkillManager::~SkillManager() = default;

// Replacing the record releases the old one with its item list, so a MonsterItem pointer obtained
// before this call must not be used after it.
void SkillManager::InitData() {
    m_pSkillData = std::make_unique<SkillData>();
    m_pSkillData->LoadData();
    m_List.Forget();
}

// Callers must handle null, both before the first InitData and for a slot that the record lacks.
MonsterItem* SkillManager::GetMonsterItem(int slot) const {
    if (!m_pSkillData) return nullptr;
    return FindItem(m_pSkillData->arMonsterList, &MonsterItem::nMonster_id, slot, SearchFrom::Last);
}

// ---- effective values ----

double SkillManager::GetMonsterHPBonus(const MonsterItem* item) {
    // A percentage of the base value: a bonus of 20 on 250 HP gives 50. Values below 1 count as no
    // bonus, so a negative one cannot lower the HP.
    const int h = TreasureBonus("SUMMON_HP");
    return item != nullptr && h >= 1 ? h * item->nMaxHP / 100.0 : 0.0;
}

double SkillManager::GetMonsterAtkBonus(const MonsterItem* item) {
    const int a = TreasureBonus("SUMMON_ATK");
    return item != nullptr && a >= 1 ? a * item->nAtk / 100.0 : 0.0;
}

// The bonus is worked out at each call and never stored in nMaxHP, so level-ups grow the base
// value alone.
double SkillManager::GetMonsterFullHP(const MonsterItem* item) {
    return item != nullptr ? item->nMaxHP + GetMonsterHPBonus(item) : 0.0;
}

double SkillManager::GetMonsterAtk(const MonsterItem* item) {
    return item != nullptr ? item->nAtk + GetMonsterAtkBonus(item) : 0.0;
}

// Higher grades walk more slowly, and the treasure counts at half its value: grade 3 with a bonus
// of 50 takes 4 x 0.75 = 3 seconds. A null item is treated as grade 1, which gives 2 seconds
// without a bonus.
float SkillManager::GetMonsterMoveSeconds(const MonsterItem* item) {
    const float b = static_cast<float>(TreasureBonus("MAN_MONSTER_SPEED"));
    const int grade = item != nullptr ? item->nGrade : 1;
    return (grade + 1) * (1.0f - 0.5f * b / 100.0f);
}

// ---- opening ----

bool SkillManager::Is5MonsterOpen() const {
    const MonsterItem* fifth = GetMonsterItem(kFifthGrade);
    return fifth != nullptr && fifth->bEnable;
}

void SkillManager::Open5MonsterByShop() {
    MonsterItem* fifth = GetMonsterItem(kFifthGrade);
    if (fifth == nullptr) return;
    fifth->bEnable = true;
    // The whole list is rebuilt, not just one row, because the row offering to open the fifth has
    // to disappear once it is open.
    if (ActiveBattle() != nullptr && m_List.IsAlive()) MakeSkillList();
}

void SkillManager::CheckOpenMonster(int kills) {
    if (!m_pSkillData) return;
    bool opened = false;
    for (const auto& item : m_pSkillData->arMonsterList) {
        // The threshold is inclusive: with nPickNum 50 a monster stays closed at 49 kills and
        // opens at 50. Items already open are skipped, so the message below is not repeated for
        // them.
        if (item->nGrade < 2 || item->nGrade > 4 || item->bEnable || item->nPickNum > kills) continue;
        item->bEnable = true;
        opened = true;
        UpdateMonsterItem(item.get());
    }
    // The items are opened even without a battle scene; only the message needs one. Several
    // monsters opened by the same call share a single toast, and an earlier toast is closed first.
    BattleScene* game = ActiveBattle();
    if (!opened || game == nullptr) return;
    Helper()->ToastClose(game->GetLayer());
    Helper()->ToastPopup(game->GetLayer(), Text("new_monster"), 1.5f);
}

// ---- the one-second checks ----

void SkillManager::AllMonsterCoolTimeDo() {
    BattleScene* game = ActiveBattle();
    if (!m_pSkillData || game == nullptr) return;
    const bool specialGame = game->IsRunGameHere() || game->IsSummonGameHere();
    // The copy shares ownership of the items, so both the iteration and the item pointers stay
    // valid if the record's own list changes during the loop.
    const auto monsters = m_pSkillData->arMonsterList;  // entering battle may rebuild the list
    for (const auto& item : monsters) {
        if (!item->bEnable || item->bBattle) continue;
        // A monster fallen in the summon game stays out of it.
        if (game->IsSummonGameHere() && item->bDie) continue;
        // In the run game and the summon game the rest time stands still. The summon game
        // therefore relies on SetZombieDogGame, which sets nPastTime to the full cool-time so that
        // the next check passes at once. Otherwise a monster with a cool-time of 10 that starts at
        // 0 enters battle on the tenth tick.
        if (!specialGame) item->nPastTime = AddCapped(item->nPastTime, 1);
        if (item->nPastTime < item->nCoolTime) continue;
        // The rest time is cleared on entry, so the next rest counts from zero, and the battle
        // flags are set before the scene receives the monster.
        item->nPastTime = 0;
        item->bBattle = true;
        item->bDamageAni = false;
        game->MakeMonsterBattle(item.get());
        // Rebuilt after bBattle is set, so the new row is drawn without the cool-time cover.
        UpdateMonsterItem(item.get());
    }
}

void SkillManager::CheckCoolTime() {
    if (!m_pSkillData) return;
    CoolTimeManager* cool = CoolTimeManager::getInstance();
    const bool done = cool->CheckCoolTimeDone("SUMMON_COOL");
    // bMonsterOpen turns the finished wait into a single event: the first tick that finds it done
    // sets the flag, and later ticks skip this branch until PickMonsterAfterVideo clears it.
    if (done && !m_pSkillData->bMonsterOpen) {
        m_pSkillData->bMonsterOpen = true;
        MakeSummonBlock(kKindChange);
        BattleScene* game = ActiveBattle();
        if (game == nullptr) return;
        GameHelperData* guides = Helper()->GetGameHelperData();
        const bool someListGuideShown = guides && (guides->bFirstup || guides->bFirstsu || guides->bFirsttr ||
                                                   guides->bFirstmi || guides->bFirstsh);
        // The hint appears once, and only if another list's guide has been shown and no popup is
        // open. If those conditions fail now, its flag stays unset and the hint gets another
        // chance when the next wait ends.
        if (guides && !guides->bFirstChangeSummon && someListGuideShown && !Helper()->bPopupOpen) {
            guides->bFirstChangeSummon = true;
            game->ShowTuto(Text("tuto_change_summon"), TALK_TYPE_SUMMON, false);
        }
        game->MakeMainBtn();
    } else if (!done) {
        // While the wait runs, only the label's text is replaced; the row itself is not rebuilt
        // every second.
        eng::Node* content = m_List.RowContent(kTagChangeBlock);
        auto* remain = content ? content->getChildByTag<eng::Label>(kTagRemainTime) : nullptr;
        if (remain) remain->setString(cool->GetRemainCoolTimeStr("SUMMON_COOL"));
    }
}

void SkillManager::CheckBtnEnable() {
    if (!m_pSkillData || !m_List.IsAlive()) return;
    bool changed = false;
    for (const auto& item : m_pSkillData->arMonsterList) {
        // bCanBuy holds what the row last showed, so a row is rebuilt only when that answer flips.
        // With a price of 100, going from 99 to 100 gems rebuilds it, while going from 100 to 101
        // does not. Closed monsters are skipped because their rows have no price to pay.
        if (!item->bEnable || IsAffordable(item.get()) == item->bCanBuy) continue;
        MakeSkillBlock(item.get());
        changed = true;
    }
    if (!changed) return;
    if (BattleScene* game = ActiveBattle()) game->MakeMainBtn();
}

// ---- games ----

void SkillManager::ResetForGame() {
    if (!m_pSkillData) return;
    for (const auto& item : m_pSkillData->arMonsterList) {
        if (!item->bEnable) continue;
        item->bBattle = false;
        item->bMoving = false;
        item->bDamageAni = false;
        item->nPastTime = 0;
        // The treasure bonus is fixed into the pool at this moment; a bonus gained later reaches
        // nNowHP only at another refill.
        item->nNowHP = GetMonsterFullHP(item.get());
    }
}

// Unlike ResetForGame, this also covers closed monsters and leaves nPastTime alone, so a monster
// that was resting continues its wait where it stood.
void SkillManager::MakeAllMonsterNotBattle() {
    if (!m_pSkillData) return;
    for (const auto& item : m_pSkillData->arMonsterList) {
        item->bBattle = false;
        item->bMoving = false;
        item->bDamageAni = false;
        item->nNowHP = GetMonsterFullHP(item.get());
    }
}

void SkillManager::SetZombieDogGame() {
    if (!m_pSkillData) return;
    for (const auto& item : m_pSkillData->arMonsterList) {
        // A monster still marked as in battle is left as it is, so battle flags should be cleared
        // before this call if every open monster is to enter afresh.
        if (!item->bEnable || item->bBattle) continue;
        item->bDie = false;
        // A full rest time makes AllMonsterCoolTimeDo send the monster in at its next tick,
        // although time does not advance in the summon game.
        item->nPastTime = item->nCoolTime;
    }
}

bool SkillManager::IsGameOverZombieDog() const {
    if (!m_pSkillData) return true;
    for (const auto& item : m_pSkillData->arMonsterList) {
        // Only monsters that have entered battle count as fighting. The answer is therefore also
        // true before the first tick has sent any in, and it means a lost game only after that.
        if (item->bEnable && item->bBattle && !item->bDie) return false;
    }
    return true;
}

bool SkillManager::IsUpgradeEnable() const {
    if (!m_pSkillData) return false;
    for (const auto& item : m_pSkillData->arMonsterList) {
        // Reads the flag stored by MakeSkillBlock instead of comparing with the wallet, so the
        // answer is as fresh as the last build of the rows.
        if (item->bEnable && item->bCanBuy) return true;
    }
    return false;
}

// ---- buttons ----

void SkillManager::SkillLevelUp(eng::Ref* sender) {
    if (Helper()->bPopupOpen) return;
    PlayEffect("btn1.wav");
    const eng::Node* button = dynamic_cast<const eng::Node*>(sender);
    MonsterItem* item = button ? GetMonsterItem(button->getTag()) : nullptr;
    StatData* wallet = Wallet();
    // Affordability is checked again here because the wallet may have changed since the row and
    // its button were built.
    if (item == nullptr || wallet == nullptr || !item->bEnable || !IsAffordable(item)) return;
    wallet->nGem -= item->nPrice;
    if (BattleScene* game = LiveBattle()) game->UpdateGem();
    // The old level is kept because NextPrice chooses its factor by the level being left: from
    // level 2 a price of 100 becomes 120, whereas the new level 3 would give 110.
    const int level = item->nLevel;
    item->nLevel = AddCapped(level, 1);
    item->nPrice = NextPrice(item->nPrice, level);
    // The pool is refilled at the next summon or game reset.
    item->nAtk = RoundWhole(MulCapped(item->nAtk, kLevelUpGrowth));
    item->nMaxHP = RoundWhole(MulCapped(item->nMaxHP, kLevelUpGrowth));
    // Rebuilding the row shows the new values and renews bCanBuy against the reduced wallet and
    // the raised price.
    UpdateMonsterItem(item);
}

void SkillManager::OpenMonster(eng::Ref* sender) {
    if (Helper()->bPopupOpen) return;
    PlayEffect("btn1.wav");
    const eng::Node* button = dynamic_cast<const eng::Node*>(sender);
    if (!button || !m_pSkillData) return;
    // The tag tells the two buttons apart. This one pays in devil, and its row exists only while
    // the fifth monster is closed.
    if (button->getTag() == kKindOpenFifth) {
        StatData* wallet = Wallet();
        MonsterItem* fifth = GetMonsterItem(kFifthGrade);
        if (wallet == nullptr || fifth == nullptr) return;
        if (wallet->nDevil < kFifthDevilPrice) {
            ShowTuto(Text("need_devil"), TALK_TYPE_SUMMON);
            return;
        }
        wallet->nDevil -= kFifthDevilPrice;
        if (BattleScene* game = LiveBattle()) game->UpdateDevil();
        fifth->bEnable = true;
        // A full rebuild drops the opening row and turns the fifth monster's row into one with a
        // level-up button.
        MakeSkillList();
        return;
    }
    // The change button can be pressed during the wait too, so this check is what holds back an
    // early change.
    if (!m_pSkillData->bMonsterOpen) return;
    // The first callback carries out the change; the second only sets the flag on the ad manager
    // that names this reward.
    PayWithVideo([this] { PickMonsterAfterVideo(); }, [](AdManager* ads) { ads->m_bPickMonsterReward = true; },
                 TALK_TYPE_SUMMON, false);
}

void SkillManager::PickMonsterAfterVideo() {
    if (!m_pSkillData) return;
    KestuCommon* common = KestuCommon::getInstance();
    for (const auto& item : m_pSkillData->arMonsterList) {
        const int choices = PictureChoices(item->nGrade);
        int pick = common->GetRandom(1, choices);
        // A draw equal to the current picture moves on to the next one and wraps at the end: with
        // 8 choices, 3 becomes 4 and 8 becomes 1. This needs at least two choices, which holds
        // here since the fifth grade still has 5.
        if (pick == item->nPick_id) pick = pick % choices + 1;
        item->nPick_id = pick;
        // The stem is derived from nPick_id, so the two must change together.
        item->strMonsterImg = MonsterStem(item->nMonster_id, pick);
    }
    QuestManager::getInstance()->IncreaseQuestData(MISSION_TYPE_CHANGE_MONSTER);
    // The wait is started before the flag is cleared. With the flag cleared and no wait running,
    // CheckCoolTime would find the wait done and open the change again.
    CoolTimeManager::getInstance()->StartCoolTime("SUMMON_COOL");
    m_pSkillData->bMonsterOpen = false;
    // The new pictures, the quest count and the wait are already recorded here, so without a
    // battle scene only the display is skipped.
    BattleScene* game = ActiveBattle();
    if (game == nullptr) return;
    if (m_List.IsAlive()) MakeSkillList();
    game->MonsterChange();
    PlayEffect("btn1.wav");
    game->ShowTuto(Text("change_summon"), TALK_TYPE_SUMMON, false);
    game->MakeMainBtn();
}

void SkillManager::EnterRunGame(eng::Ref*) {
    // The member pointer selects the free-game counter of the summon game, the same one that
    // MakeZombieDogGameBlock shows in its row.
    EnterSpecialGame(kSummonGameLockStage, &GameLogicData::nRunGameFree2, TALK_TYPE_SUMMON, TALK_TYPE_SUMMON,
                     [this] { StartRunGame(); }, [](AdManager* ads) { ads->m_bSkillRunGameReward = true; });
}

void SkillManager::StartRunGame() {
    // The run game's own start, then its mode flag traded for the summon game's:
    // the battle scene reads the flags only when it is built.
    StatManager::getInstance()->StartRunGame();
    GameLogicManager::getInstance()->SetSummonGame(true);
}

// ---- the list ----

void SkillManager::ShowSkillList(eng::Node* host) {
    if (!host) return;
    // Show has to come first, since MakeSkillList returns at once when the list is not shown.
    m_List.Show(host);
    MakeSkillList();
}

void SkillManager::HideSkillList() { m_List.Hide(); }

void SkillManager::MakeSkillList() {
    if (!m_pSkillData || !m_List.IsShown()) return;
    const GameLogicData* logic = LogicData();
    // Up to a best stage of 20 the summon game's row stands last; from 21 on it leads the list.
    // Without logic data it also stands last.
    const bool summonGameFirst = logic != nullptr && logic->nBestStage > kSummonGameLockStage;

    std::vector<BlockSlot> slots;
    if (summonGameFirst) slots.push_back({kTagSummonGameBlock, "block3.png"});
    slots.push_back({kTagChangeBlock, "block2.png"});
    if (!Is5MonsterOpen()) slots.push_back({kTagOpenFifthBlock, "block2.png"});
    std::vector<MonsterItem*> rows;
    for (const auto& item : m_pSkillData->arMonsterList) rows.push_back(item.get());
    // Sorted by the kills needed, on a separate list of pointers, so the record keeps its own
    // order. The stable sort keeps monsters with equal nPickNum in record order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const MonsterItem* a, const MonsterItem* b) { return a->nPickNum < b->nPickNum; });
    for (const MonsterItem* item : rows) {
        slots.push_back({kTagRowBase + item->nMonster_id, item->nGrade == kFifthGrade ? "block2.png" : "block.png"});
    }
    if (!summonGameFirst) slots.push_back({kTagSummonGameBlock, "block3.png"});

    // Build lays out the rows and the calls after it fill them, so a row's tag and background here
    // must match those its fill method passes to ResetRow.
    m_List.Build(slots, kTagSummonGameBlock);
    MakeZombieDogGameBlock();
    MakeSummonBlock(kKindChange);
    // Called even when the opening row was left out above; MakeSummonBlock stops when it gets no
    // content for that tag.
    MakeSummonBlock(kKindOpenFifth);
    for (MonsterItem* item : rows) MakeSkillBlock(item);
}

void SkillManager::UpdateMonsterItem(MonsterItem* item) { MakeSkillBlock(item); }

void SkillManager::UpdateAllMonsterItem() {
    if (!m_pSkillData) return;
    for (const auto& item : m_pSkillData->arMonsterList) MakeSkillBlock(item.get());
}

// Replaces the row's content completely, so it can be called after any change to the item. Without
// a row to fill it returns early and leaves bCanBuy untouched.
void SkillManager::MakeSkillBlock(MonsterItem* item) {
    if (item == nullptr) return;
    const bool fifth = item->nGrade == kFifthGrade;
    eng::Node* content = m_List.ResetRow(kTagRowBase + item->nMonster_id, fifth ? "block2.png" : "block.png");
    if (content == nullptr) return;
    const float midY = content->getContentSize().height / 2.0f;

    auto frame = MakeSprite("MonsterBg.png", eng::Vec2::ANCHOR_MIDDLE_LEFT, eng::Vec2(8.0f, midY));
    const eng::Size frameSize = frame->getContentSize();
    const eng::Vec2 frameCentre(8.0f + frameSize.width / 2.0f, midY);
    frame->addChild(MakeSprite(item->strMonsterImg + "1.png", eng::Vec2::ANCHOR_MIDDLE,
                               eng::Vec2(frameSize.width / 2.0f, frameSize.height / 2.0f)),
                    1);
    content->addChild(frame, 1);

    // The text starts 8 to the right of the frame, whatever the width of its picture: a frame 50
    // wide puts it at 66.
    const float textX = 8.0f + frameSize.width + 8.0f;
    for (int i = 0; i < item->nGrade; ++i) {
        content->addChild(MakeSprite("Star.png", eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                     eng::Vec2(textX + 13.0f * i, midY + 24.0f)),
                          1);
    }
    const std::string title = LevelText(item->nLevel) + "  " +
                              Text("monster" + std::to_string(item->nMonster_id));
    content->addChild(MakeLabel(title, 12, kRowText, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                eng::Vec2(textX, midY + 6.0f)),
                      1);

    // A closed monster keeps these placeholders, so its strength is not revealed before it opens.
    // For an open one the bonus is written apart from the base value, as in "100 + 20".
    std::string hp = "????";
    std::string atk = "????";
    if (item->bEnable) {
        hp = KestuCommon::TransNumberPostfix(item->nMaxHP);
        if (const double bonus = GetMonsterHPBonus(item); bonus > 0) hp += " + " + KestuCommon::TransNumberPostfix(bonus);
        atk = KestuCommon::TransNumberPostfix(item->nAtk);
        if (const double bonus = GetMonsterAtkBonus(item); bonus > 0) atk += " + " + KestuCommon::TransNumberPostfix(bonus);
    }
    const float valueY = midY - 16.0f;
    content->addChild(MakeSprite("Mon_HP.png", eng::Vec2::ANCHOR_MIDDLE_LEFT, eng::Vec2(textX, valueY)), 1);
    content->addChild(MakeLabel(hp, 11, kRowValue, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                eng::Vec2(textX + 16.0f, valueY), true),
                      1);
    content->addChild(MakeSprite("Mon_ATK.png", eng::Vec2::ANCHOR_MIDDLE_LEFT, eng::Vec2(textX + 100.0f, valueY)), 1);
    content->addChild(MakeLabel(atk, 11, kRowValue, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                eng::Vec2(textX + 116.0f, valueY), true),
                      1);

    // Out of battle and cooling: the seconds left over the picture.
    const int remain = item->nCoolTime - item->nPastTime;
    if (item->bEnable && !item->bBattle && remain > 0) {
        auto cover = MakeCoolCover(frameCentre, remain);
        // The cover carries the monster's id, and the timer looks the item up again on each run,
        // so it holds no item pointer that a reload of the record could invalidate.
        cover->setUserData(item->nMonster_id);
        eng::Node* coverNode = cover.get();
        cover->schedule([this, coverNode](float) { MonsterCoolTimeUpdate(coverNode); }, 1.0f, "MonsterCoolTimeUpdate");
        content->addChild(cover, 3, kTagCoolCover);
    }

    if (!item->bEnable) {
        // Cleared so that IsUpgradeEnable and the badge never count a monster that is still
        // closed.
        item->bCanBuy = false;
        eng::Node* button = AddRowButton(content, false, "", nullptr, 0);
        if (fifth) {
            DecorateButton(button, Text("need_buy"), "", "");
        } else {
            DecorateButton(button, Text("not_summon"), "zombie_icon.png", std::to_string(item->nPickNum));
        }
        return;
    }
    const bool affordable = IsAffordable(item);
    // Stored for CheckBtnEnable, which compares it with the wallet each second, and for
    // IsUpgradeEnable.
    item->bCanBuy = affordable;
    eng::Node* button = AddRowButton(content, affordable, "buy_btn.png", [this](eng::Ref* s) { SkillLevelUp(s); },
                                     item->nMonster_id);
    // The button's tag is the monster's id, through which SkillLevelUp finds the item.
    DecorateButton(button, Text("levelup"), "Gem_icon.png", std::to_string(item->nPrice));
    if (affordable) AddNotice(button);
}

void SkillManager::MonsterCoolTimeUpdate(eng::Node* cover) {
    if (cover == nullptr) return;
    const MonsterItem* item = GetMonsterItem(cover->getUserData());
    // A missing item counts as no time left, so the cover ends instead of showing an old number.
    // The lower bound of 0 keeps a rest time beyond the cool-time from showing as negative.
    const int remain = item != nullptr ? std::max(0, item->nCoolTime - item->nPastTime) : 0;
    if (auto* label = cover->getChildByTag<eng::Label>(kTagRemainTime)) label->setString(std::to_string(remain));
    if (remain > 0 && item != nullptr && !item->bBattle) return;
    // The timer is stopped before the fade, so the countdown does not run on behind a cover that
    // is disappearing.
    cover->unschedule("MonsterCoolTimeUpdate");
    cover->runAction(eng::FadeOut::create(0.1f));
}

void SkillManager::MakeSummonBlock(int kind) {
    if (!m_pSkillData) return;
    // Both kinds share the background and portrait; the tag decides which row is filled.
    const int tag = kind == kKindChange ? kTagChangeBlock : kTagOpenFifthBlock;
    eng::Node* content = m_List.ResetRow(tag, "block2.png");
    if (content == nullptr) return;
    const float midY = content->getContentSize().height / 2.0f;
    AddPortrait(content, "Summon_Front.png", 8.0f);
    const float textX = 66.0f;

    if (kind == kKindOpenFifth) {
        content->addChild(MakeLabel(Text("summon5"), 12, kRowText, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                    eng::Vec2(textX, midY)),
                          1);
        eng::Node* button = AddRowButton(content, true, "buy_btn.png", [this](eng::Ref* s) { OpenMonster(s); },
                                         kKindOpenFifth);
        DecorateButton(button, Text("open_it"), "Devil_icon.png", std::to_string(kFifthDevilPrice));
        return;
    }

    const bool open = m_pSkillData->bMonsterOpen;
    content->addChild(MakeLabel(Text(open ? "summon1_4" : "summon1_4_wait"), 12, kRowText,
                                eng::Vec2::ANCHOR_MIDDLE_LEFT, eng::Vec2(textX, midY + 12.0f)),
                      1);
    content->addChild(MakeLabel(Text("summon_change"), 10, kRowText, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                eng::Vec2(textX, midY - 12.0f)),
                      1);
    // The button keeps its callback in both states and only its picture differs; OpenMonster
    // refuses the change while bMonsterOpen is false.
    eng::Node* button = AddRowButton(content, true, open ? "buy_btn.png" : "buy_btn_t.png",
                                     [this](eng::Ref* s) { OpenMonster(s); }, kKindChange);
    if (!open) {
        // During the wait CheckCoolTime updates the remaining time in this row, and it calls this
        // method again with the flag set once the wait is over.
        AddCoolTimeWait(content, button, "SUMMON_COOL");
        return;
    }
    // Shown as the heroes' change buttons are: the hint above the button would sit
    // on the light row, where its yellow does not read.
    DecorateChangeButton(button, Text("summon_done"), "Gem_icon.png");
}

void SkillManager::MakeZombieDogGameBlock() {
    eng::Node* content = m_List.ResetRow(kTagSummonGameBlock, "block3.png");
    const GameLogicData* logic = LogicData();
    if (content == nullptr || logic == nullptr) return;
    AddPortrait(content, "Summon_Front.png", 8.0f);
    // The summon game has its own record and free-game counter, nBestRun2 and nRunGameFree2, and
    // the latter is shown against the limit of 3.
    FillSpecialGameRow(content, 66.0f,
                       {"summon_game", 12.0f, "summon_game_desc", "summon_now_record", logic->nBestRun2,
                        GameServiceIds::Get().leaderboardSummon, GameLogicManager::getInstance()->IsSummonGame(),
                        logic->nRunGameFree2, kFreeSummonGames, ""},
                       [this](eng::Ref* s) { EnterRunGame(s); });
}
