/*
 * Lets the player find treasures in two timed dungeons or through a raid, raise them with devil
 * currency, and see them in a list. A dungeon opens free once its cool time is over, or earlier
 * for gems; it then draws a treasure, finds or levels it, and starts the time again. The wallet
 * belongs to the stat record, so payments need both that record and the treasure data loaded by
 * InitData. Found treasures feed their percentages back to the stats through GetTreasureVal. The
 * checks made once a second rebuild a row when its state has changed.
 */
#include "game/economy/treasure_manager.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/label.h"
#include "engine/core/sprite.h"
#include "engine/services/clock.h"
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
#include "game/economy/stat_manager.h"
#include "game/online/ad_manager.h"
#include "game/online/game_service_ids.h"
#include "game/persistence/find_item.h"
#include "game/persistence/game_logic_data.h"
#include "game/persistence/stat_data.h"
#include "game/persistence/treasure_data.h"
#include "game/ui/game_helper.h"

using namespace ListBlocks;

namespace {

// Node tags of the treasure list.
constexpr int kTagRowBase = 100;
// The kinds run from 1 to 2, and the same number is used as button tag, so OpenTreasure can read
// the kind from its sender.
constexpr int kTagDungeonBase = 148;  // + kind: 149, 150
constexpr int kTagRaidBlock = 164;
constexpr int kTagStatus = 98;

constexpr int kKindFirst = 1;
constexpr int kKindSecond = 2;
// One gem for each full ten minutes left, with a minimum of one: 3600 seconds cost 6 gems, 1199
// cost 1 and 30 also cost 1.
constexpr int kSecondsPerGem = 600;
constexpr uint8_t kUnknownOpacity = 150;
const eng::Color3B kBrown(71, 30, 27);


std::string TreasureName(int id) { return Text("treasure" + std::to_string(id), "Kestu Studio"); }

// Returns a reference, so callers can set the flag as well as read it. Any kind other than the
// first selects the second flag, and data must not be null.
bool& FreeFlag(TreasureData* data, int kind) {
    return kind == kKindFirst ? data->bTreasure1Open : data->bTreasure2Open;
}

// Seconds of a random span drawn in hundredths, both ends included.
float RandomSeconds(float low, float high) {
    // The generator works in whole numbers, so 2.0 to 2.5 seconds are drawn as 200 to 250 and
    // divided by 100.
    const int n = KestuCommon::getInstance()->GetRandom(static_cast<int>(low * 100.0f), static_cast<int>(high * 100.0f));
    return static_cast<float>(n) / 100.0f;
}

eng::RefPtr<eng::Animate> DwarfFrames(int frames) {
    std::vector<std::string> names;
    // The fixed zero in the name suits single digits only, so frames must not exceed 9.
    for (int n = 1; n <= frames; ++n) names.push_back("dworfS_0" + std::to_string(n) + ".png");
    return eng::Animate::create(eng::Animation::create(names, 0.2f));
}

// The dwarf of a busy dungeon: four steps of 50 points one way and four back,
// each step followed by a rest, turning round after a short pause.
eng::RefPtr<eng::RepeatForever> DwarfPatrol() {
    // The random times are drawn once, while the sequence is built; the loop then repeats the same
    // patrol until the row is built again.
    std::vector<eng::RefPtr<eng::FiniteTimeAction>> legs;
    for (int way = 0; way < 2; ++way) {
        legs.push_back(eng::DelayTime::create(RandomSeconds(2.0f, 2.5f)));
        // Also clears the flip left by the way back when the loop starts over.
        legs.push_back(eng::FlipX::create(way == 1));
        for (int step = 0; step < 4; ++step) {
            // Four steps of 50 out and four of -50 back add up to zero. Without that balance each
            // loop would carry the figure further from its place.
            legs.push_back(eng::MoveBy::create(RandomSeconds(4.0f, 5.0f), eng::Vec2(way == 0 ? 50.0f : -50.0f, 0.0f)));
            legs.push_back(eng::DelayTime::create(4.0f));
        }
    }
    return eng::RepeatForever::create(eng::Sequence::createWithArray(legs));
}

eng::RefPtr<eng::RepeatForever> Blinking() {
    return eng::RepeatForever::create(eng::Sequence::create(eng::FadeOut::create(0.5f), eng::FadeIn::create(0.5f)));
}

}  // namespace

TreasureManager* TreasureManager::getInstance() {
    static TreasureManager* instance = new TreasureManager();
    return instance;
}

TreasureManager::TreasureManager() = default;
TreasureManager::~TreasureManager() = default;

// Replaces the record and all that hangs on it, so a data pointer kept from before must not be
// used afterwards.
void TreasureManager::InitData() {
    m_pTreasureData = std::make_unique<TreasureData>();
    m_pTreasureData->LoadData();
    m_List.Forget();
}

TreasureItem* TreasureManager::GetTreasureItem(int id) const {
    if (!m_pTreasureData) return nullptr;
    // Looks up by id, so it keeps working although MakeTreasureList changes the order of the
    // stored items.
    return FindItem(m_pTreasureData->arTreasureList, &TreasureItem::nTreasure_id, id, SearchFrom::Last);
}

int TreasureManager::GetTreasureVal(int id) const {
    if (!m_pTreasureData) return 0;
    for (const auto& item : m_pTreasureData->arTreasureList) {
        // Only found treasures count. An item that has not been found may hold a value already,
        // but it yields no bonus until then.
        if (item->bEnable && item->nTreasure_id == id) return item->nVal;
    }
    return 0;
}

int TreasureManager::GetTreasureValByType(const std::string& type) const {
    if (!m_pTreasureData) return 0;
    for (const auto& item : m_pTreasureData->arTreasureList) {
        // Takes the first found item of this type in list order; values of several items are not
        // added up.
        if (item->bEnable && item->strTreasure_type == type) return item->nVal;
    }
    return 0;
}

// ---- rules ----

int TreasureManager::GetOpenGemPrice(int secondsLeft) { return std::max(1, secondsLeft / kSecondsPerGem); }

bool TreasureManager::CanLevelUp(const TreasureItem* item) {
    // A stored level above a lowered limit counts as at the limit.
    return item != nullptr && (item->nTreasure_id <= kLastUnlimitedId || item->nNowLevel < item->nMaxLevel);
}

// The fraction is dropped, so 7 gives 84 / 10 = 8 and 10 gives 12.
int TreasureManager::NextPrice(int price) {
    // In integers, so 5 x 1.2 is 6 and never 5.999...; prices of the unlimited
    // treasures would pass the int range after about a hundred levels.
    return AddCapped(0, static_cast<long long>(price) * 12 / 10);
}

const char* TreasureManager::DungeonCoolTime(int kind) { return kind == kKindFirst ? "TREA_COOL1" : "TREA_COOL2"; }

// Applies one level without testing the limit or taking payment; callers do both first. With value
// 10, nPlusVal 2 and price 5 the item ends at value 12 and price 6.
void TreasureManager::LevelUp(TreasureItem* item) {
    item->nNowLevel = AddCapped(item->nNowLevel, 1);
    item->nVal = AddCapped(item->nVal, item->nPlusVal);
    item->nPrice = NextPrice(item->nPrice);
}

// Gives the drawn treasure to the player: a new one is found, a known one gains a level for free.
// It returns false only for a known one at its limit, which it leaves unchanged so that the caller
// can hand out something else.
bool TreasureManager::FindOrLevelUp(TreasureItem* item) {
    const double now = static_cast<double>(eng::Clock::now());
    const std::string name = TreasureName(item->nTreasure_id);
    if (!item->bEnable) {
        item->bEnable = true;
        // The find raises the level alone; the value and the price stay as stored, and LevelUp
        // moves them from the next time on.
        item->nNowLevel = AddCapped(item->nNowLevel, 1);
        item->nPickNum = now;
        QuestManager::getInstance()->IncreaseTr();
        ShowTuto(KestuCommon::FormatText(Text("find_treasure_msg"), name), TALK_TYPE_TREASURE);
        return true;
    }
    if (!CanLevelUp(item)) return false;
    LevelUp(item);
    // The time of the latest draw is the sort key of the list, so a treasure drawn again moves
    // back to the top. A level bought with devil leaves it alone and the row stays in place.
    item->nPickNum = now;
    ShowTuto(KestuCommon::FormatText(Text("again_treasure_msg"), name), TALK_TYPE_TREASURE);
    return true;
}

// ---- buttons ----

void TreasureManager::TreasureLevelUp(eng::Ref* sender) {
    if (Helper()->bPopupOpen) return;
    PlayEffect("btn1.wav");
    TreasureItem* item = GetTreasureItem(TagOf(sender));
    StatData* wallet = Wallet();
    // All conditions are tested again at the touch, since the row may have been drawn with an
    // older balance.
    if (!item || !wallet || !item->bEnable || !CanLevelUp(item) || wallet->nDevil < item->nPrice) return;
    // Must come before LevelUp, which raises nPrice: at a price of 5 the player pays 5 and sees 6
    // next.
    wallet->nDevil -= item->nPrice;
    if (BattleScene* game = LiveBattle()) game->UpdateDevil();
    LevelUp(item);
    MakeTreasureBlock(item);
}

void TreasureManager::OpenTreasure(eng::Ref* sender) {
    if (Helper()->bPopupOpen) return;
    const int kind = TagOf(sender);
    // Any other tag is ignored, so OpenDungeon can rely on kind being 1 or 2.
    if (kind == kKindFirst || kind == kKindSecond) OpenDungeon(kind);
}

// Opens one dungeon from payment to the redrawn list. All that can stop it comes before the gems
// are taken; after that the draw, the quest count and the new cool time follow.
void TreasureManager::OpenDungeon(int kind) {
    StatData* wallet = Wallet();
    if (!m_pTreasureData || !wallet) return;
    CoolTimeManager* cool = CoolTimeManager::getInstance();
    const char* coolTime = DungeonCoolTime(kind);
    bool& free = FreeFlag(m_pTreasureData.get(), kind);
    if (!free) {
        // Worked out from the time left at this moment, so it can be lower than the figure drawn
        // on the button earlier.
        const int cost = GetOpenGemPrice(cool->GetRemainCoolTimeGap(coolTime));
        if (wallet->nGem < cost) {
            PlayEffect("btn1.wav");
            ShowTuto(Text("need_gem_ori", "Gem"), TALK_TYPE_TREASURE);
            return;
        }
        wallet->nGem -= cost;
        if (BattleScene* game = LiveBattle()) game->UpdateGem();
    }

    PlayEffect("btn1.wav");
    KestuCommon* common = KestuCommon::getInstance();
    // The first dungeon draws from the treasures without a limit, the second from all the others.
    const int id = kind == kKindFirst ? common->GetRandom(1, kLastUnlimitedId)
                                      : common->GetRandom(kLastUnlimitedId + 1, kTreasureCount);
    TreasureItem* item = GetTreasureItem(id);
    // A treasure at its limit cannot gain from the draw, so the player gets devil instead. This
    // can happen in the second dungeon only, as the first one's treasures have no limit.
    if (item && !FindOrLevelUp(item)) {
        wallet->nDevil = AddCapped(wallet->nDevil, kMaxedTreasureDevil);
        WholeGame::Live()->SaveDataAll();
        if (BattleScene* game = LiveBattle()) game->UpdateDevil();
        ShowTuto(Text("get_find_devil"), TALK_TYPE_TREASURE);
    }
    QuestManager::getInstance()->IncreaseQuestData(MISSION_TYPE_DUNGEON);
    if (item) MakeTreasureBlock(item);
    // The cool time has to run and the flag has to be cleared before the list is rebuilt, because
    // the dungeon row reads both to choose its picture, text and price.
    cool->StartCoolTime(coolTime);

    free = false;
    if (kind == kKindFirst) {
        // The two dungeons go through the pictures in opposite directions: the first returns to 1
        // after the last picture, the second goes from 1 back to the last.
        m_pTreasureData->nDungeon = m_pTreasureData->nDungeon >= kDungeonPictures ? 1 : m_pTreasureData->nDungeon + 1;
    } else {
        m_pTreasureData->nDungeon2 = m_pTreasureData->nDungeon2 <= 1 ? kDungeonPictures : m_pTreasureData->nDungeon2 - 1;
    }
    // The whole list is rebuilt and not just the row, because the new draw time changes the order.
    MakeTreasureList();
    if (BattleScene* game = LiveBattle()) game->MakeMainBtn();
}

// A free draw from the unlimited treasures. Unlike OpenDungeon it takes no gems, starts no cool
// time and does not count for the dungeon quest.
void TreasureManager::OpenTreasureForRaid() {
    if (!m_pTreasureData) return;
    PlayEffect("btn1.wav");
    // Treasures 1..6 have no limit, so the raid always finds or levels one.
    if (TreasureItem* item = GetTreasureItem(KestuCommon::getInstance()->GetRandom(1, kLastUnlimitedId))) {
        FindOrLevelUp(item);
    }
    MakeTreasureList();
    WholeGame::Live()->SaveDataAll();
}

void TreasureManager::EnterRunGame(eng::Ref*) {
    // Uses the raid's own free-entry counter and reward flag, so its entries are counted apart
    // from those of the run game.
    EnterSpecialGame(kRaidLockStage, &GameLogicData::nRunGameFree3, TALK_TYPE_GOD, TALK_TYPE_MAN,
                     [this] { StartRunGame(); }, [](AdManager* ads) { ads->m_bTreasureRunGameReward = true; });
}

void TreasureManager::StartRunGame() {
    GameLogicManager* logic = GameLogicManager::getInstance();
    // Set before the resets, so that they run with the raid already on.
    logic->SetRaidGame(true);
    PlayEffect("btn.wav");
    SkillManager::getInstance()->MakeAllMonsterNotBattle();
    StatManager::getInstance()->ChargeHP();
    logic->ResetStage();
    SkillManager::getInstance()->ResetForGame();
    ShopManager::getInstance()->HideShopList();
    QuestManager::getInstance()->HideQuestList();
    StatManager::getInstance()->HideStatList();
    HideTreasureList();
    SkillManager::getInstance()->HideSkillList();
    // Has to be true before the title scene takes over on the next line.
    Helper()->bDirectGame = true;
    WholeGame::Live()->ReplaceWithTitle();
}

// ---- once a second ----

void TreasureManager::CheckCoolTime() {
    if (!m_pTreasureData) return;
    CoolTimeManager* cool = CoolTimeManager::getInstance();
    for (int kind = kKindFirst; kind <= kKindSecond; ++kind) {
        const char* coolTime = DungeonCoolTime(kind);
        bool& free = FreeFlag(m_pTreasureData.get(), kind);
        if (cool->CheckCoolTimeDone(coolTime)) {
            if (free) continue;
            // Raised before MakeDungeonBlock, which reads it to draw the open state. While it
            // stays up, the test above skips this dungeon, so the row is rebuilt once and not
            // every second.
            free = true;
            if (BattleScene* game = ActiveBattle()) game->MakeMainBtn();
            MakeDungeonBlock(kind);
            continue;
        }
        eng::Node* content = m_List.RowContent(kTagDungeonBase + kind);
        // Only the text is replaced while the time runs. Rebuilding the row each second would
        // restart the dwarf's patrol every time.
        if (auto* status = content ? content->getChildByTag<eng::Label>(kTagStatus) : nullptr) {
            status->setString(Text("pick_treasure", "Finding..") + " " + cool->GetRemainCoolTimeStr(coolTime));
        }
    }
}

void TreasureManager::CheckBtnEnable() {
    const StatData* wallet = Wallet();
    if (!m_pTreasureData || !wallet || !m_List.IsAlive()) return;
    for (const auto& item : m_pTreasureData->arTreasureList) {
        // Treasures not found or at their limit can't be bought whatever the wallet holds, so a
        // change in devil never concerns them.
        if (!item->bEnable || !CanLevelUp(item.get())) continue;
        if (item->bCanBuy == (wallet->nDevil >= item->nPrice)) continue;
        // Changes the item's flag and its row but not the order of the list, so the loop may
        // safely go on.
        MakeTreasureBlock(item.get());
        if (BattleScene* game = ActiveBattle()) game->MakeMainBtn();
    }
}

bool TreasureManager::IsUpgradeEnable() const {
    if (!m_pTreasureData) return false;
    const auto& list = m_pTreasureData->arTreasureList;
    return std::any_of(list.rbegin(), list.rend(), [](const eng::RefPtr<TreasureItem>& item) {
        // The flag is the state drawn last; the two tests before it keep out items that can no
        // longer be raised.
        return item->bEnable && CanLevelUp(item.get()) && item->bCanBuy;
    });
}

// ---- the list ----

void TreasureManager::ShowTreasureList(eng::Node* host) {
    if (!host) return;
    m_List.Show(host);
    MakeTreasureList();
}

void TreasureManager::HideTreasureList() { m_List.Hide(); }

void TreasureManager::MakeTreasureList() {
    // While the list is hidden the stored order is not renewed either; sorting happens as part of
    // drawing.
    if (!m_pTreasureData || !m_List.IsShown()) return;
    // The stored list takes this order too: the last found ends up on top.
    auto& list = m_pTreasureData->arTreasureList;
    // Sorts upwards by draw time and is read backwards below: times 100, 300 and 200 are stored as
    // 100, 200, 300 and shown with 300 first. The stable sort keeps items with equal times in
    // their order.
    std::stable_sort(list.begin(), list.end(), [](const eng::RefPtr<TreasureItem>& a, const eng::RefPtr<TreasureItem>& b) {
        return a->nPickNum < b->nPickNum;
    });

    const GameLogicData* logic = LogicData();
    // Without game data the raid row goes to the bottom, the same as before the lock stage is
    // passed.
    const bool raidOnTop = logic && logic->nBestStage > kRaidLockStage;
    std::vector<BlockSlot> slots;
    if (raidOnTop) slots.push_back({kTagRaidBlock, "block3.png"});
    slots.push_back({kTagDungeonBase + kKindSecond, "block2.png"});
    slots.push_back({kTagDungeonBase + kKindFirst, "block2.png"});
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const int id = (*it)->nTreasure_id;
        slots.push_back({kTagRowBase + id, id <= kLastUnlimitedId ? "block2.png" : "block.png"});
    }
    if (!raidOnTop) slots.push_back({kTagRaidBlock, "block3.png"});

    // The wide gap belongs to the raid row at the bottom only.
    m_List.Build(slots, raidOnTop ? -1 : kTagRaidBlock);
    MakeRunGameBlock();
    MakeDungeonBlock(kKindFirst);
    MakeDungeonBlock(kKindSecond);
    for (const auto& item : list) MakeTreasureBlock(item.get());
}

void TreasureManager::MakeTreasureBlock(TreasureItem* item) {
    if (!item) return;
    const int id = item->nTreasure_id;
    const bool unlimited = id <= kLastUnlimitedId;
    const char* picture = unlimited ? "block2.png" : "block.png";
    eng::Node* content = m_List.ResetRow(kTagRowBase + id, picture);
    // With no row to draw in, bCanBuy is left as it was.
    if (!content) return;
    const float midY = content->getContentSize().height / 2.0f;
    const bool found = item->bEnable;

    auto frame = MakeSprite(unlimited ? "treasureBg1.png" : "treasureBg2.png", eng::Vec2::ANCHOR_MIDDLE_LEFT,
                            eng::Vec2(5.0f, midY));
    const eng::Size frameSize = frame->getContentSize();
    if (found) {
        frame->addChild(MakeSprite("treasure" + std::to_string(id) + ".png", eng::Vec2::ANCHOR_MIDDLE,
                                   eng::Vec2(frameSize.width / 2.0f, frameSize.height / 2.0f)),
                        1);
    } else {
        frame->setOpacity(kUnknownOpacity);
    }
    content->addChild(frame, 1);

    // The text starts after a margin of 5, the frame and a gap of 5, so a frame 50 wide puts it at
    // 60.
    const float textX = 5.0f + frameSize.width + 5.0f;
    std::string title = "?????????????";
    if (found) {
        title = LevelText(item->nNowLevel);
        // The limit is shown only where CanLevelUp applies it, for example 3 / 10.
        if (!unlimited) title += " / " + std::to_string(item->nMaxLevel);
        title += "  " + TreasureName(id);
    }
    auto titleLabel = MakeLabel(title, 13, eng::Color3B::BLACK, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                eng::Vec2(textX, midY + 20.0f));
    if (!found) titleLabel->setOpacity(kUnknownOpacity);
    content->addChild(titleLabel, 1);

    const std::string desc = found ? KestuCommon::FormatText(Text("treasure" + std::to_string(id) + "_desc", "Treasure"),
                                                             std::to_string(item->nVal))
                                   : Text("treasure_not_desc");
    auto descLabel = MakeLabel(desc, 12, kBrown, eng::Vec2::ANCHOR_MIDDLE_LEFT, eng::Vec2(textX, midY - 8.0f));
    descLabel->setDimensions(235.0f, 27.0f);
    // A longer language takes a point less rather than run out of the box.
    KestuCommon::FitLabelToBox(descLabel.get(), KestuCommon::GetFontSize(11.0f));
    if (found) AddRim(descLabel.get(), eng::Color4B(255, 255, 255, 255), 1);
    content->addChild(descLabel, 1);

    const StatData* wallet = Wallet();
    const bool able = found && CanLevelUp(item);
    const bool affordable = able && wallet && wallet->nDevil >= item->nPrice;
    // Kept for CheckBtnEnable, which rebuilds the row when the wallet no longer agrees with it.
    // Items not found or at their limit always get false here.
    item->bCanBuy = affordable;
    eng::Node* button = AddRowButton(content, affordable, "buy_btn.png", [this](eng::Ref* s) { TreasureLevelUp(s); }, id);
    if (able) {
        DecorateButton(button, Text("levelup"), "Devil_icon.png", KestuCommon::TransNumberPostfix(item->nPrice));
        if (affordable) AddNotice(button);
    } else {
        // Two cases end here: a found treasure at its limit shows MAX, one not yet found shows its
        // own text. Neither has a price.
        DecorateButton(button, found ? "MAX" : Text("not_find"), "", "");
    }
}

void TreasureManager::MakeDungeonBlock(int kind) {
    if (!m_pTreasureData) return;
    eng::Node* content = m_List.ResetRow(kTagDungeonBase + kind, "block2.png");
    if (!content) return;
    const eng::Size size = content->getContentSize();
    const bool free = FreeFlag(m_pTreasureData.get(), kind);
    const int pictureNumber = kind == kKindFirst ? m_pTreasureData->nDungeon : m_pTreasureData->nDungeon2;

    auto dungeon = MakeSprite("Work_Bg_" + std::to_string(pictureNumber) + ".png", eng::Vec2::ANCHOR_MIDDLE,
                              eng::Vec2(size.width / 2.0f, size.height / 2.0f));
    const eng::Size dungeonSize = dungeon->getContentSize();
    dungeon->addChild(MakeSprite("dungeon_top.png", eng::Vec2::ANCHOR_MIDDLE_TOP,
                                 eng::Vec2(dungeonSize.width / 2.0f, dungeonSize.height)),
                      1);
    content->addChild(dungeon, 0);
    const float textX = AddPortrait(content, "Treasure_Front.png");

    auto dwarf = MakeSprite("dworfS_01.png", eng::Vec2(0.0f, 0.0f), eng::Vec2(textX, 4.0f));
    if (free) {
        dwarf->runAction(eng::RepeatForever::create(DwarfFrames(2)));
    } else {
        // The frames and the patrol are two separate actions on the same node, so the dwarf keeps
        // its walking pictures while it moves.
        dwarf->runAction(eng::RepeatForever::create(DwarfFrames(3)));
        dwarf->runAction(DwarfPatrol());
    }
    content->addChild(dwarf, 2);

    const char* coolTime = DungeonCoolTime(kind);
    CoolTimeManager* cool = CoolTimeManager::getInstance();
    const std::string status = free ? Text("find_treasure", "Done!")
                                    : Text("pick_treasure", "Finding..") + " " + cool->GetRemainCoolTimeStr(coolTime);
    auto statusLabel = MakeLabel(status, 12, eng::Color3B::WHITE, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                 eng::Vec2(textX, size.height - 18.0f));
    statusLabel->enableOutline(eng::Color4B(0, 0, 0, 255), 1);
    if (free) statusLabel->runAction(Blinking());
    // The tag lets CheckCoolTime find this label and renew the time in it.
    content->addChild(statusLabel, 3, kTagStatus);

    // Active in both states, since a closed dungeon can still be opened for gems; kind as the tag
    // tells OpenTreasure which one was touched.
    eng::Node* button = AddRowButton(content, true, "buy_btn.png", [this](eng::Ref* s) { OpenTreasure(s); }, kind);
    if (free) {
        DecorateButton(button, Text("open_it", "Open"), "", "");
        AddNotice(button);
        return;
    }
    // The price is fixed when the row is built; the second-by-second check renews the status text
    // but not this figure.
    DecorateButton(button, Text("just_open", "Open Now"), "Gem_icon.png",
                   std::to_string(GetOpenGemPrice(cool->GetRemainCoolTimeGap(coolTime))));
}

void TreasureManager::MakeRunGameBlock() {
    const GameLogicData* logic = LogicData();
    if (!logic) return;
    eng::Node* content = m_List.ResetRow(kTagRaidBlock, "block3.png");
    if (!content) return;
    const float textX = AddPortrait(content, "God_Front.png");
    // The record is shown as at least 1, even when the stored best is 0.
    FillSpecialGameRow(content, textX,
                       {"raid_game", 13.0f, "raid_game_desc", "raid_game_record", std::max(logic->nBestRun3, 1),
                        GameServiceIds::Get().leaderboardRaid, GameLogicManager::getInstance()->IsRaidGame(),
                        logic->nRunGameFree3, kFreeRaids, "enter"},
                       [this](eng::Ref* s) { EnterRunGame(s); });
}
