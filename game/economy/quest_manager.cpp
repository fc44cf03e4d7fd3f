/*
 * Counts quest progress in the stored quest record, pays the rewards and draws the quest list. A
 * counted event raises an item's progress; a whole goal reached makes its reward wait and rebuilds
 * its row, whose button pays, takes the paid part off the progress and saves. InitData must run
 * first, since the counting and drawing methods do nothing without the record. Rows are found by
 * tag, so a change redraws one row, while the whole list is rebuilt when it is shown or the
 * gold-up row drops out. The same list carries the message game, share and gold-up rows.
 */
#include "game/economy/quest_manager.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/label.h"
#include "engine/core/sprite.h"
#include "engine/services/clock.h"
#include "game/common/battle_scene.h"
#include "game/common/capped.h"
#include "game/common/kestu_common.h"
#include "game/common/whole_game.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/list_blocks.h"
#include "game/economy/stat_manager.h"
#include "game/online/game_service_ids.h"
#include "game/persistence/find_item.h"
#include "game/persistence/game_helper_data.h"
#include "game/persistence/game_logic_data.h"
#include "game/persistence/quest_data.h"
#include "game/persistence/stat_data.h"
#include "game/ui/game_helper.h"

using namespace ListBlocks;

namespace {

// Node tags of the quest list.
constexpr int kTagShareBlock = 92;
constexpr int kTagGoldUpBlock = 94;
// Row tags are a base plus an id: quest 7 is row 107, message 7 is row 207. A quest id of 101
// would land on 201, the first message's row, so ids must stay at 100 or below.
constexpr int kTagQuestBase = 100;
constexpr int kTagMsgBase = 200;
constexpr int kTagBarFill = 34;
constexpr int kTagProgress = 35;

// The nRewardType that pays into nGem; every other type pays into nDevil.
constexpr int kGemReward = 3;
constexpr int kLastGoldPer = 500000;
// Message n opens at best stage 10 * n + 1, so message 3 needs stage 31.
constexpr int kStagesPerMsg = 10;

// Index i goes with the i-th achievement type after the first one passed to CountForAchievement,
// so the order here and the order of the types must match.
const int kKillThresholds[] = {100, 1000, 10000, 100000};
const int kTreasureThresholds[] = {2, 5, 10};

const eng::Color3B kBrown(71, 30, 27);


bool PaysGems(const QuestItem* item) { return item->nRewardType == kGemReward; }

// Quests without a picture of their own alternate by id: 3, 6 and 9 get the boy, 2, 5 and 8 the
// girl.
const char* QuestPortrait(int quest) {
    switch (quest) {
        case 1:
        case 13:
        case 14:
            return "God_Front.png";
        case 10:
            return "Treasure_Front.png";
        case 11:
            return "Upgrade_Front.png";
        case 4:
        case 7:
        case 12:
            return "Summon_Front.png";
        default:
            return quest % 3 == 0 ? "Boy_Front.png" : "Girl_Front.png";
    }
}

// A quest whose goal did not come from the table (an id it does not know) is
// never counted or shown: its goal would divide by zero.
bool IsKnown(const QuestItem* item) { return item != nullptr && item->nGoal > 0; }

void AddTitleAndDesc(eng::Node* content, float textX, const std::string& title, const std::string& desc) {
    const float midY = content->getContentSize().height / 2.0f;
    content->addChild(MakeLabel(title, 13, eng::Color3B::BLACK, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                eng::Vec2(textX, midY + 22.0f)),
                      1);
    auto descLabel = MakeLabel(desc, 11, kBrown, eng::Vec2::ANCHOR_MIDDLE_LEFT, eng::Vec2(textX, midY + 3.0f));
    descLabel->setDimensions(228.0f, 27.0f);
    content->addChild(descLabel, 1);
}

}  // namespace

// Created on first use and never deleted, which lets the row buttons' callbacks hold this.
QuestManager* QuestManager::getInstance() {
    static QuestManager* instance = new QuestManager();
    return instance;
}

QuestManager::QuestManager() = default;
QuestManager::~QuestManager() = default;

// Replaces the whole record, so items and flag pointers taken from the old one must not be used
// afterwards.
void QuestManager::InitData() {
    m_pQuestData = std::make_unique<QuestData>();
    m_pQuestData->LoadData();
    m_List.Forget();
}

// Looks up by id because MakeQuestList reorders the list, so a position says nothing about which
// quest it is. Null before InitData.
QuestItem* QuestManager::GetQuestItem(int mission) const {
    if (!m_pQuestData) return nullptr;
    return FindItem(m_pQuestData->arQuestList, &QuestItem::nQuest_id, mission, SearchFrom::Last);
}

// ---- progress and rewards ----

void QuestManager::IncreaseQuestData(int mission) {
    QuestItem* item = GetQuestItem(mission);
    if (!IsKnown(item)) return;
    const int old = item->nNow;
    item->nNow = AddCapped(item->nNow, 1);
    const int completed = item->nNow / item->nGoal;
    // Whole goals reached and not yet paid. With a goal of 10, progress 19 gives 1 and progress 20
    // gives 2; progress keeps growing until GetReward takes the paid part off.
    item->nRCnt = completed;
    // The row is rebuilt only when a reward first appears or one more is added. With a goal of 10,
    // going from 10 to 11 leaves the count at 1, so just the bar and text are refreshed.
    if ((completed >= 1 && !item->bRewardOk) || completed != old / item->nGoal) {
        item->bRewardOk = true;
        // The completion time is the key MakeQuestList sorts by; the row itself moves up only at
        // the next full build.
        item->nTime = static_cast<double>(eng::Clock::now());
        MakeQuestBlock(item);
        if (BattleScene* game = ActiveBattle()) game->MakeMainBtn();
        return;
    }
    UpdateProgress(item);
}

void QuestManager::GetReward(eng::Ref* sender) {
    if (Helper()->bPopupOpen) return;
    PlayEffect("btn1.wav");
    QuestItem* item = GetQuestItem(TagOf(sender));
    StatData* wallet = Wallet();
    // A second touch after the payment finds nRCnt at 0 and pays nothing.
    if (!IsKnown(item) || !wallet || item->nRCnt <= 0) return;
    const int pay = MulCapped(item->nRCnt, item->nRewardVal);
    BattleScene* game = LiveBattle();
    if (PaysGems(item)) {
        wallet->nGem = AddCapped(wallet->nGem, pay);
        if (game) game->UpdateGem();
    } else {
        wallet->nDevil = AddCapped(wallet->nDevil, pay);
        if (game) game->UpdateDevil();
    }
    // Only the paid goals are taken off: with a goal of 10, progress 23 and 2 rewards, 3 stays for
    // the next round. This must come before nRCnt is cleared, and the product is made in long long
    // so that it cannot overflow an int.
    item->nNow = AddCapped(item->nNow, -static_cast<long long>(item->nRCnt) * item->nGoal);
    item->nRCnt = 0;
    item->bRewardOk = false;
    WholeGame::Live()->SaveDataAll();  // a reward is paid once: stored before it is shown
    MakeQuestBlock(item);
    if (game) game->MakeMainBtn();
}

bool QuestManager::IsRewardWaiting() const {
    if (!m_pQuestData) return false;
    const auto& list = m_pQuestData->arQuestList;
    // Reads nRCnt and not bRewardOk, because the flag can lag behind until the row is rebuilt.
    return std::any_of(list.begin(), list.end(),
                       [](const eng::RefPtr<QuestItem>& q) { return IsKnown(q.get()) && q->nRCnt > 0; });
}

void QuestManager::CountForAchievement(int& counter, const int* thresholds, int count, int firstType) {
    counter = AddCapped(counter, 1);
    for (int i = 0; i < count; ++i) {
        // Tests for equality, so an achievement is reported at the step that reaches its threshold
        // and not again on later ones. A kill counter arriving at 1000 matches index 1 and clears
        // firstType + 1.
        if (counter == thresholds[i]) ClearAchieveDo(firstType + i);
    }
}

void QuestManager::IncreaseManZ() {
    if (m_pQuestData) CountForAchievement(m_pQuestData->nManZ, kKillThresholds, 4, ACHI_TYPE_MAN_100);
}

void QuestManager::IncreaseWomanZ() {
    if (m_pQuestData) CountForAchievement(m_pQuestData->nWomanZ, kKillThresholds, 4, ACHI_TYPE_WOMAN_100);
}

void QuestManager::IncreaseSummonZ() {
    if (m_pQuestData) CountForAchievement(m_pQuestData->nSummonZ, kKillThresholds, 4, ACHI_TYPE_SUMMON_100);
}

void QuestManager::IncreaseTr() {
    if (m_pQuestData) CountForAchievement(m_pQuestData->nTr, kTreasureThresholds, 3, ACHI_TYPE_TREASURE_2);
}

void QuestManager::ClearAchieveDo(int type) {
    // Types outside this range are dropped; the rest become the service's id by adding the number
    // to the prefix.
    if (type < ACHI_TYPE_MAN_100 || type > ACHI_TYPE_STAGE_1000) return;
    Helper()->AchievementsClear(GameServiceIds::Get().achievementPrefix + std::to_string(type));
}

// ---- the message game ----

bool* QuestManager::MsgFlag(int n) const {
    if (!m_pQuestData) return nullptr;
    QuestData& d = *m_pQuestData;
    // Messages count from 1, the table from 0. It has ten entries, so kMsgCount can grow past ten
    // only together with new flags here. The returned pointer leads into the record itself.
    bool* const flags[] = {&d.bMsg1, &d.bMsg2, &d.bMsg3, &d.bMsg4, &d.bMsg5,
                           &d.bMsg6, &d.bMsg7, &d.bMsg8, &d.bMsg9, &d.bMsg10};
    return n >= 1 && n <= kMsgCount ? flags[n - 1] : nullptr;
}

bool QuestManager::GetMsgDone(int n) const {
    const bool* flag = MsgFlag(n);
    return flag && *flag;
}

void QuestManager::EnterMsgGame(eng::Ref* sender) {
    if (Helper()->bPopupOpen) return;
    PlayEffect("btn1.wav");
    const int n = TagOf(sender);
    const GameLogicData* logic = LogicData();
    if (!logic || n < 1 || n > kMsgCount) return;
    BattleScene* game = LiveBattle();
    // The text names the stage to get past, not the one needed: message 1 is refused up to stage
    // 10 with "10" in the text and opens at 11. This check is separate from the nNowMsg lock that
    // MakeMsgBlock draws.
    if (logic->nBestStage < kStagesPerMsg * n + 1) {
        if (game) {
            game->ShowTuto(KestuCommon::FormatText(Text("lock_stage"), std::to_string(kStagesPerMsg * n)),
                           TALK_TYPE_TREASURE, false);
        }
        return;
    }
    if (!game) return;
    // A message already won is shown again without playing for it.
    if (GetMsgDone(n)) {
        game->ShowMessage(n);
    } else {
        game->StartMsgGame(n);
    }
}

void QuestManager::RefreshForMsgGame() {
    for (int n = 1; n <= kMsgCount; ++n) MakeMsgBlock(n);
}

// ---- share and gold-up ----

void QuestManager::TouchShare(eng::Ref*) {
    if (Helper()->bPopupOpen) return;
    PlayEffect("btn1.wav");
    KestuCommon* common = KestuCommon::getInstance();
    KestuCommon::ShareSNS(Text("post_desc") + " #brane " + common->GetDownLink(), common->GetScreenShotImgPath());
}

void QuestManager::TouchGoldUp(eng::Ref*) {
    if (Helper()->bPopupOpen) return;
    PlayEffect("btn1.wav");
    const int step = StatManager::getInstance()->GoldUp();
    if (step == 0) return;
    // Below the last step the row only needs new contents. At the last step the whole list is
    // rebuilt, because MakeQuestList leaves the row out once nGoldPer reaches the limit.
    if (step < kLastGoldPer) {
        MakeGoldUpBlock();
    } else {
        MakeQuestList();
    }
}

// ---- once a second ----

void QuestManager::CheckBtnEnable() {
    if (!m_pQuestData || !m_List.IsAlive()) return;
    for (const auto& item : m_pQuestData->arQuestList) {
        // Picks rows whose flag disagrees with the count. MakeQuestBlock sets the flag while
        // redrawing, so a row is not rebuilt every second. It leaves the list's order alone, which
        // keeps this loop valid; MakeQuestList would sort the list under it.
        if (!IsKnown(item.get()) || item->bRewardOk == (item->nRCnt > 0)) continue;
        MakeQuestBlock(item.get());
        if (BattleScene* game = ActiveBattle()) game->MakeMainBtn();
    }
}

void QuestManager::CheckCoolTime() {
    if (!m_pQuestData || !m_List.IsAlive()) return;
    for (const auto& item : m_pQuestData->arQuestList) UpdateProgress(item.get());
}

void QuestManager::UpdateProgress(const QuestItem* item) {
    eng::Node* content = IsKnown(item) ? m_List.RowContent(kTagQuestBase + item->nQuest_id) : nullptr;
    if (!content) return;
    // The bar stops at full while the text shows the real count: progress 23 of 10 gives a scale
    // of 1 and "23/10". IsKnown above has already ruled out a goal of 0.
    const float fill = std::min(1.0f, static_cast<float>(item->nNow) / static_cast<float>(item->nGoal));
    if (eng::Node* bar = content->getChildByTag(kTagBarFill)) bar->setScaleX(std::max(0.0f, fill));
    if (auto* label = content->getChildByTag<eng::Label>(kTagProgress)) {
        label->setString(std::to_string(item->nNow) + "/" + std::to_string(item->nGoal));
    }
}

// ---- the list ----

void QuestManager::ShowQuestList(eng::Node* host) {
    if (!host) return;
    // Show comes first, since MakeQuestList returns at once while the list is not shown.
    m_List.Show(host);
    MakeQuestList();
}

void QuestManager::HideQuestList() { m_List.Hide(); }

void QuestManager::MakeQuestList() {
    if (!m_pQuestData || !m_List.IsShown()) return;
    // The stored list takes this order too: the last completed first.
    auto& list = m_pQuestData->arQuestList;
    // Being stable, the sort keeps quests with equal times in their stored order.
    std::stable_sort(list.begin(), list.end(), [](const eng::RefPtr<QuestItem>& a, const eng::RefPtr<QuestItem>& b) {
        return a->nTime > b->nTime;
    });

    const GameLogicData* logic = LogicData();
    const GameHelperData* helperData = Helper()->GetGameHelperData();
    std::vector<BlockSlot> slots;
    if (helperData && !helperData->bSR) slots.push_back({kTagShareBlock, "block2.png"});
    if (logic && logic->nGoldPer < kLastGoldPer) slots.push_back({kTagGoldUpBlock, "block4.png"});
    for (const auto& item : list) {
        if (IsKnown(item.get())) {
            slots.push_back({kTagQuestBase + item->nQuest_id, PaysGems(item.get()) ? "block.png" : "block2.png"});
        }
    }
    for (int n = 1; n <= kMsgCount; ++n) slots.push_back({kTagMsgBase + n, "block.png"});

    // The slots must exist before the Make calls below, which find their rows by tag. The share
    // and gold-up calls run even when their slot was left out and then do nothing.
    m_List.Build(slots, -1);
    MakeShareBlock();
    MakeGoldUpBlock();
    for (const auto& item : list) MakeQuestBlock(item.get());
    RefreshForMsgGame();
}

// Redraws the row from the item's current values, so call it after nRCnt changes. Without a row it
// returns before touching the item.
void QuestManager::MakeQuestBlock(QuestItem* item) {
    if (!IsKnown(item)) return;
    const bool gems = PaysGems(item);
    eng::Node* content = m_List.ResetRow(kTagQuestBase + item->nQuest_id, gems ? "block.png" : "block2.png");
    if (!content) return;
    const float midY = content->getContentSize().height / 2.0f;
    const std::string quest = "quest" + std::to_string(item->nQuest_id);
    const float textX = AddPortrait(content, QuestPortrait(item->nQuest_id));
    AddTitleAndDesc(content, textX, Text(quest),
                    KestuCommon::FormatText(Text(quest + "_desc", "Treasure"), std::to_string(item->nGoal)));

    auto bar = MakeSprite(gems ? "Mp_Bar.png" : "Hp_Bars.png", eng::Vec2::ANCHOR_MIDDLE_LEFT,
                          eng::Vec2(textX, midY - 20.0f));
    const eng::Size barSize = bar->getContentSize();
    content->addChild(bar, 1);
    auto fill = MakeSprite(gems ? "Mp_Bar_Energy.png" : "Hp_Bar_Energy.png", eng::Vec2::ANCHOR_MIDDLE_LEFT,
                           eng::Vec2(textX + 2.0f, midY - 20.0f));
    content->addChild(fill, 2, kTagBarFill);
    auto progress = MakeLabel("", 10, eng::Color3B::WHITE, eng::Vec2::ANCHOR_MIDDLE,
                              eng::Vec2(textX + barSize.width / 2.0f, midY - 20.0f), true);
    progress->enableOutline(eng::Color4B(0, 0, 0, 255), 1);
    content->addChild(progress, 3, kTagProgress);
    // Sets the bar's scale and the empty label's text, so both must already be in content under
    // their tags.
    UpdateProgress(item);

    const bool waiting = item->nRCnt > 0;
    // Brings the flag in line with the button about to be drawn, which is what CheckBtnEnable
    // compares.
    item->bRewardOk = waiting;
    // The button's tag is the quest id, which GetReward reads back from the touched button.
    eng::Node* button = AddRowButton(content, waiting, "buy_btn.png", [this](eng::Ref* s) { GetReward(s); },
                                     item->nQuest_id);
    const char* icon = gems ? "Gem_icon.png" : "Devil_icon.png";
    // A waiting row shows the sum for all finished goals, otherwise the reward for one: with 2
    // goals at 5 each the button says 10, and 5 once paid.
    if (waiting) {
        DecorateButton(button, Text("get_reward", "Get"), icon, std::to_string(item->nRCnt * item->nRewardVal));
        AddNotice(button);
    } else {
        DecorateButton(button, "", icon, std::to_string(item->nRewardVal));
    }
}

void QuestManager::MakeMsgBlock(int n) {
    if (!m_pQuestData || n < 1 || n > kMsgCount) return;
    eng::Node* content = m_List.ResetRow(kTagMsgBase + n, "block4.png");
    if (!content) return;
    const float midY = content->getContentSize().height / 2.0f;
    const std::string number = std::to_string(n);
    // With nNowMsg at 3, messages 1 to 3 are open and 4 onwards hide their title and picture.
    const bool locked = n > m_pQuestData->nNowMsg;
    const bool won = GetMsgDone(n);
    const BattleScene* game = LiveBattle();
    const bool busy = game && game->IsMsgGame();

    auto frame = MakeSprite("MonsterBg.png", eng::Vec2::ANCHOR_MIDDLE_LEFT, eng::Vec2(5.0f, midY));
    const eng::Size frameSize = frame->getContentSize();
    // The zero is a fixed part of the name, not padding: message 4 uses "Mon_04.png" and message
    // 10 "Mon_010.png". An open one ends in _1 when won and _2 when not.
    const std::string picture = locked ? "Mon_0" + number + ".png"
                                       : "Monster_Big_0" + number + (won ? "_1.png" : "_2.png");
    auto monster = MakeSprite(picture, eng::Vec2::ANCHOR_MIDDLE, eng::Vec2(frameSize.width / 2.0f, frameSize.height / 2.0f));
    // The big monsters are drawn for the battle: shrink them into the frame.
    const eng::Size monsterSize = monster->getContentSize();
    // Scales by the longer side, leaving 2 points free at each edge: a 100 by 80 picture in a 50
    // by 50 frame gets 46 / 100 = 0.46. The inner 1.0 prevents a division by zero for an empty
    // picture, and small pictures are not enlarged.
    const float fit = std::min(frameSize.width - 4.0f, frameSize.height - 4.0f) /
                      std::max(1.0f, std::max(monsterSize.width, monsterSize.height));
    if (fit < 1.0f) monster->setScale(fit);
    frame->addChild(monster, 1);
    content->addChild(frame, 1);

    const float textX = 5.0f + frameSize.width + 5.0f;
    const std::string title = locked ? "????????" : number + ". " + Text("ment" + number + "_title");
    // The lock comes before busy here, but busy comes first on the button below. During a message
    // game a locked row therefore still asks for the previous monster while its button says busy.
    const char* desc = locked ? "prev_monster" : busy ? "busy" : won ? "monster_m_done" : "monster_m_desc";
    AddTitleAndDesc(content, textX, title, Text(desc));

    if (busy || locked) {
        DecorateButton(AddRowButton(content, false, "", nullptr, 0), busy ? Text("busy") : Text("start", "enter"), "",
                       "");
        return;
    }
    // The tag carries the message number to EnterMsgGame.
    eng::Node* button = AddRowButton(content, true, "buy_btn.png", [this](eng::Ref* s) { EnterMsgGame(s); }, n);
    DecorateButton(button, won ? Text("message") : Text("start", "enter"), "", "");
}

void QuestManager::MakeGoldUpBlock() {
    // StatManager fills this row; only the touch handler comes from here, so that TouchGoldUp can
    // redraw the list.
    if (eng::Node* row = m_List.Row(kTagGoldUpBlock)) {
        StatManager::FillGoldUpBlock(row, [this](eng::Ref* s) { TouchGoldUp(s); });
    }
}

void QuestManager::MakeShareBlock() {
    eng::Node* content = m_List.ResetRow(kTagShareBlock, "block2.png");
    if (!content) return;
    const float textX = AddPortrait(content, "ZombieDouble_Front.png");
    AddTitleAndDesc(content, textX, Text("social_guide"), Text("social_guide_desc"));
    // Tag 0 will do, as TouchShare does not look at its sender.
    DecorateButton(AddRowButton(content, true, "buy_btn.png", [this](eng::Ref* s) { TouchShare(s); }, 0),
                   Text("share"), "", "");
}
