#include "game/economy/stat_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/label.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "game/app/main_scene.h"
#include "game/battle/game.h"
#include "game/common/kestu_common.h"
#include "game/economy/cool_time_manager.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/quest_manager.h"
#include "game/economy/shop_manager.h"
#include "game/economy/skill_manager.h"
#include "game/economy/treasure_manager.h"
#include "game/online/ad_manager.h"
#include "game/online/game_service_ids.h"
#include "game/persistence/ad_data.h"
#include "game/persistence/game_helper_data.h"
#include "game/persistence/game_logic_data.h"
#include "game/persistence/shop_data.h"
#include "game/persistence/stat_data.h"
#include "game/ui/game_helper.h"
#include "game/ui/scroll_layer.h"
#include "game/ui/scroll_menu.h"

namespace {

// Node tags of the stat list.
constexpr int kTagListBg = 54;
constexpr int kTagContentLayer = 51;
constexpr int kTagScroll = 52;
constexpr int kTagGoldUpBlock = 94;
constexpr int kTagBlockContent = 97;
constexpr int kTagRemainTime = 98;
constexpr int kTagStatRowBase = 100;
constexpr int kTagSwordBlock = 160;
constexpr int kTagMagicBlock = 161;
constexpr int kTagRunGameBlock = 162;
constexpr int kTagCoolCover = 170;

constexpr float kViewWidth = 388.5f;
constexpr float kViewHeight = 255.0f;
constexpr float kViewX = 2.0f;
constexpr float kViewY = 48.0f;

constexpr int kManSkillCoolTime = 12;
constexpr int kWomanSkillCoolTime = 16;
constexpr int kLastGoldPer = 500000;
constexpr int kRunGameLockStage = 10;
constexpr int kFreeRunGames = 3;

// The single-precision 1.1 by which every level-up raises the gold price.
constexpr double kPriceGrowth = 1.100000023841858;
constexpr double kUpValGrowth = 1.2;

const int kGoldSteps[] = {1, 5, 10, 20, 30, 50, 100, 500, 1000, 5000, 10000, 50000, 100000, 500000};
const int kGoldUpPrices[] = {100, 130, 265, 400, 650, 1300, 2500, 5000, 10000, 50000, 100000, 500000, 1000000};

const char* const kTierPips[] = {"Energy_Yellow.png", "Energy_Green.png", "Energy_Blue.png", "Energy_Red.png",
                                 "Energy_Black.png"};

// The kill counts at which monsters may open.
struct KillWindow {
    long long first;
    long long last;
};
const KillWindow kKillWindows[] = {{500, 510}, {5000, 5010}, {50000, 50010}};

GameHelper* Helper() { return GameHelper::getInstance(); }

// The battle scene when it exists; the active one only while it is running.
Game* BattleScene() { return Helper()->pGame; }
Game* ActiveBattle() { return Helper()->bBattleActive ? Helper()->pGame : nullptr; }

GameHelperData* HelperData() { return Helper()->GetGameHelperData(); }
GameLogicData* LogicData() { return GameLogicManager::getInstance()->GetGameLogicData(); }

std::string Text(const std::string& key, const std::string& defaultText = "") {
    return KestuCommon::GetStringFromKey(key, defaultText.empty() ? key : defaultText);
}

void PlayEffect(const char* file) { KestuCommon::getInstance()->PlayEffect(file); }

void ShowTuto(const std::string& text, TALK_TYPE talker) {
    if (Game* game = BattleScene()) game->ShowTuto(text, talker, false);
}

bool HasAdSkip() {
    const AdData* ad = AdManager::getInstance()->GetAdData();
    return ad && ad->nAdSkipCnt >= 1;
}

// The reward pattern of every free thing that costs a video: an ad skip pays
// at once; else a rewarded video, whose reward flag the caller sets; else the
// error text.
template <class Pay, class Flag>
void PayWithVideo(Pay pay, Flag setRewardFlag, TALK_TYPE talker, bool playSound) {
    AdManager* ads = AdManager::getInstance();
    if (HasAdSkip()) {
        ads->UseAdSkip();
        pay();
        return;
    }
    if (ads->HasVideoAd()) {
        if (playSound) PlayEffect("btn1.wav");
        KestuCommon::getInstance()->PauseBackGround();
        setRewardFlag(ads);
        ads->ShowVideoAd(1);
        return;
    }
    ShowTuto(Text("ad_error", "ad_error"), talker);
}

float FontSize(float designSize) { return KestuCommon::GetFontSize(designSize); }

eng::RefPtr<eng::Label> MakeLabel(const std::string& text, float size, const eng::Color3B& color,
                                  const eng::Vec2& anchor, const eng::Vec2& position, bool forNumber = false) {
    const std::string font = forNumber ? KestuCommon::GetFontForNumber() : KestuCommon::GetFont();
    auto label = KestuCommon::LabelSystemOrTTF(text, font, FontSize(size), eng::Size::ZERO,
                                               eng::TextHAlignment::LEFT, eng::TextVAlignment::CENTER);
    label->setColor(color);
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    return label;
}

eng::RefPtr<eng::Sprite> MakeSprite(const std::string& picture, const eng::Vec2& anchor, const eng::Vec2& position) {
    auto sprite = KestuCommon::GetSprite(picture);
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(position);
    return sprite;
}

// "Noti_icon.png" fading in and out every half second at the corner of a button.
void AddNotice(eng::Node* button) {
    const eng::Size size = button->getContentSize();
    auto icon = MakeSprite("Noti_icon.png", eng::Vec2::ANCHOR_MIDDLE, eng::Vec2(size.width - 4.0f, size.height - 4.0f));
    icon->setScale(0.7f);
    icon->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::FadeOut::create(0.5f), eng::FadeIn::create(0.5f))));
    button->addChild(icon, 10);
}

// What a video-paid button shows: the video icon without ad skips, the angel
// animation with ad skips left.
void AddVideoIcon(eng::Node* button, const eng::Vec2& position) {
    if (HasAdSkip()) {
        auto angel = MakeSprite("BlackAngel2.png", eng::Vec2::ANCHOR_MIDDLE, position);
        angel->runAction(eng::RepeatForever::create(
            eng::Animate::create(eng::Animation::create({"BlackAngel2.png", "BlackAngel1.png"}, 0.2f))));
        button->addChild(angel, 5);
        return;
    }
    button->addChild(MakeSprite("Video_icon.png", eng::Vec2::ANCHOR_MIDDLE, position), 5);
    button->addChild(MakeSprite("AD_1.png", eng::Vec2::ANCHOR_MIDDLE, position + eng::Vec2(8.0f, 6.0f)), 6);
}

// A row's button: an active image item in a ScrollMenu, or the inert picture.
// Returns the node the caption and price go on.
eng::Node* AddRowButton(eng::Node* content, bool active, const std::string& normal, eng::MenuCallback callback,
                        int tag) {
    const eng::Size rowSize = content->getContentSize();
    auto probe = KestuCommon::GetSprite("buy_btn_t.png");
    const eng::Size buttonSize = probe->getContentSize();
    const eng::Vec2 position(rowSize.width - buttonSize.width - 8.0f, (rowSize.height - buttonSize.height) / 2.0f);
    if (!active) {
        probe->setAnchorPoint(eng::Vec2(0.0f, 0.0f));
        probe->setPosition(position);
        eng::Node* node = probe.get();
        content->addChild(probe, 5);
        return node;
    }
    auto item = eng::MenuItemImage::create(normal, "buy_btn_t.png", std::move(callback));
    if (!item) item = eng::MenuItemImage::create("blank.png", "blank.png", eng::MenuCallback());
    item->setAnchorPoint(eng::Vec2(0.0f, 0.0f));
    item->setPosition(position);
    item->setTag(tag);
    eng::Node* node = item.get();
    auto menu = ScrollMenu::createWithItem(item);
    menu->setPosition(eng::Vec2::ZERO);
    content->addChild(menu, 5);
    return node;
}

// Caption on the upper half of a button, icon and amount on the lower half.
void DecorateButton(eng::Node* button, const std::string& caption, const std::string& icon, const std::string& amount) {
    const eng::Size size = button->getContentSize();
    button->addChild(MakeLabel(caption, 11, eng::Color3B::WHITE, eng::Vec2::ANCHOR_MIDDLE,
                               eng::Vec2(size.width / 2.0f, size.height * 0.7f)),
                     2);
    if (icon.empty()) {
        if (!amount.empty()) {
            button->addChild(MakeLabel(amount, 11, eng::Color3B::YELLOW, eng::Vec2::ANCHOR_MIDDLE,
                                       eng::Vec2(size.width / 2.0f, size.height * 0.3f), true),
                             2);
        }
        return;
    }
    button->addChild(MakeSprite(icon, eng::Vec2::ANCHOR_MIDDLE, eng::Vec2(size.width * 0.25f, size.height * 0.3f)), 2);
    button->addChild(MakeLabel(amount, 11, eng::Color3B::YELLOW, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                               eng::Vec2(size.width * 0.38f, size.height * 0.3f), true),
                     2);
}

// Blocks of the list from the top down, and the slot picture of each.
struct BlockSlot {
    int tag;
    const char* picture;
};

}  // namespace

StatManager* StatManager::getInstance() {
    static StatManager* instance = new StatManager();
    return instance;
}

StatManager::StatManager() = default;
StatManager::~StatManager() = default;

void StatManager::InitData() {
    m_pStatData = std::make_unique<StatData>();
    m_pStatData->LoadData();
    m_bShowList = false;
}

StatItem* StatManager::GetStatItem(STAT_TYPE type) const {
    if (!m_pStatData) return nullptr;
    const StatItemList& list = m_pStatData->arStatList;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (*it && (*it)->nStat_id == type) return it->get();
    }
    return nullptr;
}

double StatManager::GetStatBonus(STAT_TYPE type) const {
    const StatItem* item = GetStatItem(type);
    if (!item) return 0.0;
    const int p = TreasureManager::getInstance()->GetTreasureVal(type);
    return p > 0 ? p * item->nVal / 100.0 : 0.0;
}

double StatManager::GetStatVal(STAT_TYPE type) const {
    const StatItem* item = GetStatItem(type);
    return item ? item->nVal + GetStatBonus(type) : 0.0;
}

void StatManager::ChargeHP() {
    if (StatItem* man = GetStatItem(STAT_TYPE_MAN_HP)) man->nNowVal = GetStatVal(STAT_TYPE_MAN_HP);
    if (StatItem* circle = GetStatItem(STAT_TYPE_WOMAN_DEF_HP)) circle->nNowVal = GetStatVal(STAT_TYPE_WOMAN_DEF_HP);
}

int StatManager::GetManSkillCoolTime() const {
    const ShopData* shop = ShopManager::getInstance()->GetShopData();
    return shop && shop->bSkillPackage ? kManSkillCoolTime / 2 : kManSkillCoolTime;
}

int StatManager::GetWomanSkillCoolTime() const {
    const ShopData* shop = ShopManager::getInstance()->GetShopData();
    return shop && shop->bSkillPackage ? kWomanSkillCoolTime / 2 : kWomanSkillCoolTime;
}

bool StatManager::IsManSkillOk() const {
    return m_pStatData && m_pStatData->nManPastCoolTime >= GetManSkillCoolTime();
}

bool StatManager::IsWomanSkillOk() const {
    return m_pStatData && m_pStatData->nWomanPastCoolTime >= GetWomanSkillCoolTime();
}

// ---- level-ups ----

int StatManager::GetGradeUpGemPrice(int level) { return (level / 10) * 2; }

bool StatManager::IsMoneyOkLevelUp(StatItem* item) const {
    if (!item || !m_pStatData) return false;
    if (item->nLevel % 10 != 0) return m_pStatData->nGold >= item->nPrice;
    return m_pStatData->nGem >= GetGradeUpGemPrice(item->nLevel);
}

void StatManager::UseMoneyLevelUp(StatItem* item) {
    if (!item || !m_pStatData) return;
    if (item->nLevel % 10 != 0) {
        m_pStatData->nGold -= item->nPrice;
    } else {
        m_pStatData->nGem -= GetGradeUpGemPrice(item->nLevel);
    }
    if (Game* game = BattleScene()) {
        game->UpdateGold();
        game->UpdateGem();
    }
}

void StatManager::StatUp(eng::Ref* sender) {
    if (Helper()->bPopupOpen) return;
    PlayEffect("btn1.wav");
    const eng::Node* button = dynamic_cast<const eng::Node*>(sender);
    if (!button) return;
    const STAT_TYPE type = static_cast<STAT_TYPE>(button->getTag());
    StatItem* item = GetStatItem(type);
    if (!IsMoneyOkLevelUp(item)) return;
    UseMoneyLevelUp(item);

    const int level = item->nLevel;
    if (level % 10 != 0) {
        item->nVal += item->nUpVal;
    } else {
        item->nVal += 2.0 * item->nUpVal;
        item->nUpVal = std::trunc(item->nUpVal * kUpValGrowth);
    }
    item->nLevel = level + 1;
    // Whole gold: "%.0f" of the grown price, read back.
    char price[400];
    std::snprintf(price, sizeof price, "%.0f", item->nPrice * kPriceGrowth);
    item->nPrice = std::strtod(price, nullptr);
    MakeStatBlock(type);
}

// ---- skill cool-times and weapon changes ----

void StatManager::ManWomanSkillCoolTimeCheck() {
    if (!m_pStatData || !Helper()->bBattleActive) return;
    const bool manWasOk = IsManSkillOk();
    const bool womanWasOk = IsWomanSkillOk();
    m_pStatData->nManPastCoolTime = std::min(m_pStatData->nManPastCoolTime + 1, GetManSkillCoolTime());
    m_pStatData->nWomanPastCoolTime = std::min(m_pStatData->nWomanPastCoolTime + 1, GetWomanSkillCoolTime());
    if (!manWasOk && IsManSkillOk()) SkillBecameReady(true);
    if (!womanWasOk && IsWomanSkillOk()) SkillBecameReady(false);
}

void StatManager::SkillBecameReady(bool man) {
    if (man) {
        UpdateManSkill();
    } else {
        UpdateWoManSkill();
    }
    Game* game = BattleScene();
    if (!game) return;
    if (man) {
        game->MakeSkillIconMan(false);
    } else {
        game->MakeSkillIconWoman();
    }
    GameHelperData* guides = HelperData();
    if (!guides || Helper()->bPopupOpen) return;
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

void StatManager::CheckCoolTime() {
    if (!m_pStatData) return;
    CoolTimeManager* cool = CoolTimeManager::getInstance();
    GameHelperData* guides = HelperData();
    const bool someListGuideShown =
        guides && (guides->bFirstup || guides->bFirstsu || guides->bFirsttr || guides->bFirstmi || guides->bFirstsh);

    struct Side {
        const char* coolTime;
        bool& open;
        bool* firstChange;
        const char* tutoKey;
        TALK_TYPE talker;
        int blockTag;
        void (StatManager::*rebuild)();
    };
    const Side sides[] = {
        {"MAN_COOL", m_pStatData->bManOpen, guides ? &guides->bFirstChangeMan : nullptr, "tuto_change_man",
         TALK_TYPE_MAN, kTagSwordBlock, &StatManager::MakeSwordBlock},
        {"WOMAN_COOL", m_pStatData->bWomanOpen, guides ? &guides->bFirstChangeWoMan : nullptr, "tuto_change_woman",
         TALK_TYPE_WOMAN, kTagMagicBlock, &StatManager::MakeMagicBlock},
    };
    for (const Side& side : sides) {
        const bool done = cool->CheckCoolTimeDone(side.coolTime);
        if (done && !side.open) {
            side.open = true;
            (this->*side.rebuild)();
            if (Game* game = ActiveBattle()) {
                if (side.firstChange && !*side.firstChange && someListGuideShown && !Helper()->bPopupOpen) {
                    *side.firstChange = true;
                    game->ShowTuto(Text(side.tutoKey), side.talker, false);
                }
                game->MakeMainBtn();
            }
        } else if (!done) {
            eng::Node* content = BlockContent(side.blockTag);
            auto* remain = content ? content->getChildByTag<eng::Label>(kTagRemainTime) : nullptr;
            if (remain) remain->setString(cool->GetRemainCoolTimeStr(side.coolTime));
        }
    }
}

void StatManager::ChangeSword(eng::Ref*) {
    if (!m_pStatData || !m_pStatData->bManOpen || Helper()->bPopupOpen) return;
    PayWithVideo([this] { ChangeMan(); }, [](AdManager* ads) { ads->m_bChangeManReward = true; }, TALK_TYPE_MAN,
                 true);
}

void StatManager::ChangeMagic(eng::Ref*) {
    if (!m_pStatData || !m_pStatData->bWomanOpen || Helper()->bPopupOpen) return;
    PayWithVideo([this] { ChangeWoman(); }, [](AdManager* ads) { ads->m_bChangeWomanReward = true; },
                 TALK_TYPE_WOMAN, true);
}

namespace {

// 1..8, never the current one (a draw equal to it takes the next, 8 wrapping to 1).
int DrawOtherThan(int current) {
    int n = KestuCommon::getInstance()->GetRandom(1, 8);
    if (n == current) n = n % 8 + 1;
    return n;
}

}  // namespace

void StatManager::ChangeMan() { ChangeWeapon(true); }

void StatManager::ChangeWoman() { ChangeWeapon(false); }

void StatManager::ChangeWeapon(bool man) {
    if (!m_pStatData) return;
    PlayEffect("btn1.wav");
    int& weapon = man ? m_pStatData->nSelSword : m_pStatData->nSelMagic;
    weapon = DrawOtherThan(weapon);
    if (Game* game = ActiveBattle()) {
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
    CoolTimeManager::getInstance()->StartCoolTime(man ? "MAN_COOL" : "WOMAN_COOL");
    (man ? m_pStatData->bManOpen : m_pStatData->bWomanOpen) = false;
    MakeSwordBlock();
    MakeMagicBlock();
    MakeRunGameBlock();
    if (Game* game = ActiveBattle()) {
        if (man) {
            game->MakeSkillIconMan(false);
        } else {
            game->MakeSkillIconWoman();
        }
        game->MakeMainBtn();
    }
}

// ---- gold-up ----

namespace {

int GoldStepIndex(int goldPer) {
    const int* end = std::end(kGoldSteps);
    const int* it = std::find(std::begin(kGoldSteps), end, goldPer);
    return it == end ? -1 : static_cast<int>(it - std::begin(kGoldSteps));
}

}  // namespace

int StatManager::GetGoldUpPrice(int goldPer) {
    const int index = GoldStepIndex(goldPer);
    return index < 0 || index >= static_cast<int>(std::size(kGoldUpPrices)) ? 0 : kGoldUpPrices[index];
}

int StatManager::GetNextGoldPer(int goldPer) {
    const int index = GoldStepIndex(goldPer);
    return index < 0 || index + 1 >= static_cast<int>(std::size(kGoldSteps)) ? 0 : kGoldSteps[index + 1];
}

int StatManager::GoldUp() {
    GameLogicData* logic = LogicData();
    if (!m_pStatData || !logic) return 0;
    const int price = GetGoldUpPrice(logic->nGoldPer);
    if (price <= 0) return 0;
    if (m_pStatData->nGem < price) {
        ShowTuto(Text("need_gem_ori", "Gem"), TALK_TYPE_WOMAN);
        return 0;
    }
    m_pStatData->nGem -= price;
    logic->nGoldPer = GetNextGoldPer(logic->nGoldPer);
    if (Game* game = BattleScene()) game->UpdateGem();
    ShowTuto(Text(logic->nGoldPer < kLastGoldPer ? "increase_gold" : "max_gold"), TALK_TYPE_WOMAN);
    return logic->nGoldPer;
}

void StatManager::TouchGoldUp(eng::Ref*) {
    if (Helper()->bPopupOpen) return;
    PlayEffect("btn1.wav");
    const int step = GoldUp();
    if (step == 0) return;
    if (step < kLastGoldPer) {
        MakeGoldUpBlock();
    } else {
        MakeStatList();
    }
}

// ---- run game ----

void StatManager::EnterRunGame(eng::Ref*) {
    if (Helper()->bPopupOpen) return;
    PlayEffect("btn1.wav");
    GameLogicData* logic = LogicData();
    if (!logic) return;
    if (logic->nBestStage <= kRunGameLockStage) {
        ShowTuto(KestuCommon::FormatText(Text("lock_stage"), std::to_string(kRunGameLockStage)), TALK_TYPE_MAN);
        return;
    }
    if (logic->nRunGameFree > 0) {
        logic->nRunGameFree -= 1;
        StartRunGame();
        return;
    }
    PayWithVideo([this] { StartRunGame(); }, [](AdManager* ads) { ads->m_bStatRunGameReward = true; },
                 TALK_TYPE_MAN, false);
}

void StatManager::StartRunGame() {
    PlayEffect("btn.wav");
    GameLogicManager* logic = GameLogicManager::getInstance();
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
    Helper()->bDirectGame = true;
    eng::Director::getInstance()->replaceScene(Main::createScene());
}

bool StatManager::IsOpenMonsterKills(long long kills) {
    for (const KillWindow& window : kKillWindows) {
        if (kills >= window.first && kills <= window.last) return true;
    }
    return false;
}

void StatManager::CheckOpenMonster() {
    if (!m_pStatData) return;
    const long long kills = static_cast<long long>(m_pStatData->nDestroyZ);
    if (!IsOpenMonsterKills(kills)) return;
    SkillManager::getInstance()->CheckOpenMonster(static_cast<int>(kills));
}

// ---- the list ----

bool StatManager::IsUpgradeEnable() const {
    if (!m_pStatData) return false;
    for (const auto& item : m_pStatData->arStatList) {
        if (item && item->bCanBuy) return true;
    }
    return false;
}

void StatManager::CheckBtnEnable() {
    if (!m_pStatData || !IsListAlive()) return;
    bool changed = false;
    for (const auto& item : m_pStatData->arStatList) {
        if (!item || IsMoneyOkLevelUp(item.get()) == item->bCanBuy) continue;
        MakeStatBlock(static_cast<STAT_TYPE>(item->nStat_id));
        changed = true;
    }
    if (!changed) return;
    if (Game* game = ActiveBattle()) game->MakeMainBtn();
}

bool StatManager::IsListAlive() const {
    return m_bShowList && m_pHost && m_pListBg && m_pContentLayer && m_pListBg->getParent() == m_pHost.get();
}

eng::Node* StatManager::BlockContent(int tag) const {
    if (!IsListAlive()) return nullptr;
    eng::Node* slot = m_pContentLayer->getChildByTag(tag);
    return slot ? slot->getChildByTag(kTagBlockContent) : nullptr;
}

namespace {

// A block's content (tag 97) replaced by a fresh picture holding the portrait.
eng::Node* ResetContent(eng::Node* slot, const std::string& picture, const std::string& portrait) {
    if (!slot) return nullptr;
    slot->removeChildByTag(kTagBlockContent);
    auto content = MakeSprite(picture, eng::Vec2(0.0f, 0.0f), eng::Vec2::ZERO);
    content->addChild(MakeSprite(portrait, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                 eng::Vec2(8.0f, content->getContentSize().height / 2.0f)),
                      1);
    eng::Node* node = content.get();
    slot->addChild(content, 0, kTagBlockContent);
    return node;
}

}  // namespace

eng::Node* StatManager::RebuildBlock(int tag, const std::string& picture, const std::string& portrait) {
    if (!IsListAlive()) return nullptr;
    return ResetContent(m_pContentLayer->getChildByTag(tag), picture, portrait);
}

void StatManager::ShowStatList(eng::Node* host) {
    if (!host) return;
    host->removeChildByTag(kTagListBg);
    int topZ = 0;
    for (const auto& child : host->getChildren()) topZ = std::max(topZ, child->getLocalZOrder());
    auto bg = MakeSprite("Scroll_BackGround.png", eng::Vec2::ANCHOR_MIDDLE_BOTTOM,
                         eng::Vec2(host->getContentSize().width / 2.0f, 0.0f));
    m_pHost = host;
    m_pListBg = bg;
    host->addChild(bg, topZ + 1, kTagListBg);
    m_bShowList = true;
    MakeStatList();
}

void StatManager::HideStatList() {
    if (!m_bShowList) return;
    if (m_pListBg) m_pListBg->removeFromParent();
    m_pListBg = nullptr;
    m_pContentLayer = nullptr;
    m_pHost = nullptr;
    m_bShowList = false;
}

void StatManager::MakeStatList() {
    if (!m_pStatData || !m_bShowList || !m_pListBg) return;
    m_pListBg->removeChildByTag(kTagScroll);

    const GameLogicData* logic = LogicData();
    const int bestStage = logic ? logic->nBestStage : 1;
    const int goldPer = logic ? logic->nGoldPer : 1;
    std::vector<BlockSlot> slots;
    if (bestStage > kRunGameLockStage) slots.push_back({kTagRunGameBlock, "block3.png"});
    slots.push_back({kTagMagicBlock, "block2.png"});
    for (int id = STAT_TYPE_WOMAN_DEF_HP; id <= STAT_TYPE_WOMAN_MA_ATK; ++id) slots.push_back({kTagStatRowBase + id, "block.png"});
    slots.push_back({kTagSwordBlock, "block2.png"});
    for (int id = STAT_TYPE_MAN_HP; id <= STAT_TYPE_MAN_DEF; ++id) slots.push_back({kTagStatRowBase + id, "block.png"});
    if (goldPer <= kLastGoldPer - 1) slots.push_back({kTagGoldUpBlock, "block.png"});
    if (bestStage <= kRunGameLockStage) slots.push_back({kTagRunGameBlock, "block3.png"});

    // Slots first, so the height is known; 2 points between blocks, 4 beside the run-game block.
    std::vector<eng::RefPtr<eng::Sprite>> sprites;
    std::vector<float> gaps;
    float height = 0.0f;
    for (size_t i = 0; i < slots.size(); ++i) {
        sprites.push_back(KestuCommon::GetSprite(slots[i].picture));
        const bool besideRun = slots[i].tag == kTagRunGameBlock || (i > 0 && slots[i - 1].tag == kTagRunGameBlock);
        gaps.push_back(besideRun ? 4.0f : 2.0f);
        height += gaps.back() + sprites.back()->getContentSize().height;
    }
    height += 2.0f;

    auto content = eng::Layer::create();
    content->setContentSize(eng::Size(kViewWidth, height));
    content->setTag(kTagContentLayer);
    float top = height;
    for (size_t i = 0; i < slots.size(); ++i) {
        eng::Sprite* slot = sprites[i].get();
        const eng::Size size = slot->getContentSize();
        top -= gaps[i];
        slot->setAnchorPoint(eng::Vec2(0.0f, 0.0f));
        slot->setPosition((kViewWidth - size.width) / 2.0f, top - size.height);
        top -= size.height;
        content->addChild(sprites[i], 0, slots[i].tag);
    }
    m_pContentLayer = content;

    for (int id = STAT_TYPE_MAN_HP; id <= STAT_TYPE_WOMAN_MA_ATK; ++id) MakeStatBlock(static_cast<STAT_TYPE>(id));
    MakeSwordBlock();
    MakeMagicBlock();
    MakeGoldUpBlock();
    MakeRunGameBlock();

    auto scroll = ScrollLayer::create();
    scroll->setPosition(eng::Vec2::ZERO);
    scroll->CreateScroll(eng::Vec2(kViewX, kViewY), eng::Size(kViewWidth, kViewHeight), content.get(),
                         content->getContentSize(), eng::ScrollView::Direction::VERTICAL,
                         eng::Vec2(0.0f, kViewHeight - height));
    Helper()->rcScrollArea = scroll->GetScrollArea();
    m_pListBg->addChild(scroll, 1, kTagScroll);
}

namespace {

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
    const bool man = type <= STAT_TYPE_MAN_DEF;
    eng::Node* content = RebuildBlock(kTagStatRowBase + type, "block.png", man ? "Boy_Front.png" : "Girl_Front.png");
    if (!content) return;
    const float midY = content->getContentSize().height / 2.0f;
    const std::string title =
        "Lv." + std::to_string(item->nLevel) + "  " + Text("stat" + std::to_string(static_cast<int>(type)));
    content->addChild(MakeLabel(title, 12, eng::Color3B::WHITE, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                eng::Vec2(64.0f, midY + 18.0f)),
                      1);
    AddPips(content, item->nLevel, eng::Vec2(64.0f, midY));

    std::string value = KestuCommon::TransNumberPostfix(item->nVal);
    const double bonus = GetStatBonus(type);
    if (bonus > 0.0) value += " + " + KestuCommon::TransNumberPostfix(bonus);
    content->addChild(MakeLabel(value, 11, eng::Color3B::YELLOW, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                eng::Vec2(64.0f, midY - 18.0f), true),
                      1);

    const bool affordable = IsMoneyOkLevelUp(item);
    item->bCanBuy = affordable;
    const bool grade = item->nLevel % 10 == 0;
    eng::Node* button = AddRowButton(content, affordable, "buy_btn.png", [this](eng::Ref* s) { StatUp(s); }, type);
    DecorateButton(button, Text(grade ? "gradeup" : "levelup"), grade ? "Gem_icon.png" : "Gold_icon.png",
                   grade ? std::to_string(GetGradeUpGemPrice(item->nLevel))
                         : KestuCommon::TransNumberPostfix(item->nPrice));
    if (affordable) AddNotice(button);
}

void StatManager::MakeGoldUpBlock() {
    if (!IsListAlive()) return;
    FillGoldUpBlock(m_pContentLayer->getChildByTag(kTagGoldUpBlock), [this](eng::Ref* s) { TouchGoldUp(s); });
}

void StatManager::FillGoldUpBlock(eng::Node* slot, eng::MenuCallback touch) {
    const GameLogicData* logic = LogicData();
    if (!logic) return;
    eng::Node* content = ResetContent(slot, "block4.png", "ZombieGold_Front.png");
    if (!content) return;
    const float midY = content->getContentSize().height / 2.0f;
    const int step = logic->nGoldPer;
    const int next = GetNextGoldPer(step);

    content->addChild(MakeLabel(Text("zombie_goldup"), 12, eng::Color3B::WHITE, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                eng::Vec2(64.0f, midY + 16.0f)),
                      1);
    content->addChild(MakeSprite("coin_" + std::to_string(step) + ".png", eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                 eng::Vec2(64.0f, midY - 10.0f)),
                      1);
    content->addChild(MakeLabel(std::to_string(step) + "G ->", 11, eng::Color3B::YELLOW, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                eng::Vec2(86.0f, midY - 10.0f), true),
                      1);
    content->addChild(MakeSprite("coin_" + std::to_string(next) + ".png", eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                 eng::Vec2(160.0f, midY - 10.0f)),
                      1);
    content->addChild(MakeLabel(std::to_string(next) + "G", 11, eng::Color3B::YELLOW, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                eng::Vec2(182.0f, midY - 10.0f), true),
                      1);
    eng::Node* button = AddRowButton(content, true, "buy_btn.png", std::move(touch), 0);
    DecorateButton(button, Text("gold_up"), "Gem_icon.png", std::to_string(GetGoldUpPrice(step)));
}

void StatManager::MakeWeaponBlock(bool man) {
    if (!m_pStatData) return;
    eng::Node* content =
        RebuildBlock(man ? kTagSwordBlock : kTagMagicBlock, "block2.png", man ? "Boy_Front.png" : "Girl_Front.png");
    if (!content) return;
    const float midY = content->getContentSize().height / 2.0f;
    const int weapon = man ? m_pStatData->nSelSword : m_pStatData->nSelMagic;
    const bool open = man ? m_pStatData->bManOpen : m_pStatData->bWomanOpen;

    const std::string picture = (man ? "F" : "Magic_wand") + std::to_string(weapon) + ".png";
    auto weaponSprite = MakeSprite(picture, eng::Vec2::ANCHOR_MIDDLE_LEFT, eng::Vec2(64.0f, midY));
    eng::Sprite* weaponNode = weaponSprite.get();
    content->addChild(weaponSprite, 1);
    content->addChild(MakeLabel(Text((man ? "sword" : "magic") + std::to_string(weapon)), 12, eng::Color3B::WHITE,
                                eng::Vec2::ANCHOR_MIDDLE_LEFT, eng::Vec2(120.0f, midY + 14.0f)),
                      1);
    content->addChild(MakeLabel(Text(man ? "sword_skill" : "magic_skill"), 10, eng::Color3B::WHITE,
                                eng::Vec2::ANCHOR_MIDDLE_LEFT, eng::Vec2(120.0f, midY - 10.0f)),
                      1);

    // The skill still cooling: a cover with the seconds left, counted down once a second.
    const int coolTime = man ? GetManSkillCoolTime() : GetWomanSkillCoolTime();
    const int past = man ? m_pStatData->nManPastCoolTime : m_pStatData->nWomanPastCoolTime;
    if (past < coolTime) {
        const eng::Size weaponSize = weaponNode->getContentSize();
        auto cover = MakeSprite("MonsterCoolTimeBg.png", eng::Vec2::ANCHOR_MIDDLE,
                                weaponNode->getPosition() + eng::Vec2(weaponSize.width / 2.0f, 0.0f));
        const int remain = coolTime - past;
        cover->setUserData(remain);
        cover->setCascadeOpacityEnabled(true);
        const eng::Size coverSize = cover->getContentSize();
        cover->addChild(MakeLabel(std::to_string(remain), 14, eng::Color3B::WHITE, eng::Vec2::ANCHOR_MIDDLE,
                                  eng::Vec2(coverSize.width / 2.0f, coverSize.height / 2.0f), true),
                        1, kTagRemainTime);
        if (man) {
            cover->schedule([this](float dt) { ManCoolTimeUpdate(dt); }, 1.0f, "ManCoolTimeUpdate");
        } else {
            cover->schedule([this](float dt) { WoManCoolTimeUpdate(dt); }, 1.0f, "WoManCoolTimeUpdate");
        }
        content->addChild(cover, 3, kTagCoolCover);
    }

    auto callback = man ? eng::MenuCallback([this](eng::Ref* s) { ChangeSword(s); })
                        : eng::MenuCallback([this](eng::Ref* s) { ChangeMagic(s); });
    eng::Node* button = AddRowButton(content, true, open ? "buy_btn.png" : "buy_btn_t.png", callback, 0);
    const eng::Size size = button->getContentSize();
    if (!open) {
        DecorateButton(button, Text("ready_do", "Wait"), "", "");
        auto remain = MakeLabel(CoolTimeManager::getInstance()->GetRemainCoolTimeStr(man ? "MAN_COOL" : "WOMAN_COOL"),
                                11, eng::Color3B::YELLOW, eng::Vec2::ANCHOR_MIDDLE,
                                eng::Vec2(size.width / 2.0f, size.height * 0.3f), true);
        // CheckCoolTime finds the time text in the block content.
        remain->setPosition(button->getPosition() + remain->getPosition());
        content->addChild(remain, 6, kTagRemainTime);
        return;
    }
    // A change is waiting: blinking caption alternating with the quest reward hint.
    auto caption = MakeLabel(Text(man ? "change_sword" : "change_magic"), 11, eng::Color3B::WHITE,
                             eng::Vec2::ANCHOR_MIDDLE, eng::Vec2(size.width / 2.0f, size.height * 0.6f));
    caption->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::DelayTime::create(1.0f), eng::FadeOut::create(1.0f), eng::FadeIn::create(0.0f))));
    button->addChild(caption, 2);
    auto hint = eng::Node::create();
    hint->setCascadeOpacityEnabled(true);
    hint->setPosition(size.width / 2.0f, size.height * 0.6f);
    hint->addChild(MakeSprite(man ? "Devil_icon.png" : "Gem_icon.png", eng::Vec2::ANCHOR_MIDDLE_RIGHT, eng::Vec2::ZERO));
    hint->addChild(MakeLabel("+10", 11, eng::Color3B::YELLOW, eng::Vec2::ANCHOR_MIDDLE_LEFT, eng::Vec2(2.0f, 0.0f), true));
    hint->setOpacity(0);
    hint->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::DelayTime::create(1.0f), eng::FadeIn::create(1.0f), eng::FadeOut::create(0.0f))));
    button->addChild(hint, 2);
    AddVideoIcon(button, eng::Vec2(size.width / 2.0f, size.height * 0.25f));
    AddNotice(button);
}

void StatManager::MakeSwordBlock() { MakeWeaponBlock(true); }

void StatManager::MakeMagicBlock() { MakeWeaponBlock(false); }

void StatManager::UpdateManSkill() { MakeSwordBlock(); }

void StatManager::UpdateWoManSkill() { MakeMagicBlock(); }

void StatManager::CoolCoverCountDown(bool man) {
    eng::Node* content = BlockContent(man ? kTagSwordBlock : kTagMagicBlock);
    eng::Node* cover = content ? content->getChildByTag(kTagCoolCover) : nullptr;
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
    eng::Node* content = RebuildBlock(kTagRunGameBlock, "block3.png", "Upgrade_Front.png");
    if (!content) return;
    const float midY = content->getContentSize().height / 2.0f;
    const bool busy = GameLogicManager::getInstance()->IsRunGame();

    content->addChild(MakeLabel(Text("run_title"), 12, eng::Color3B::WHITE, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                eng::Vec2(64.0f, midY + 22.0f)),
                      1);
    content->addChild(MakeLabel(Text("run_title_desc"), 10, eng::Color3B::WHITE, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                eng::Vec2(64.0f, midY + 2.0f)),
                      1);
    std::string record;
    if (busy) {
        record = Text("busy");
    } else {
        record = KestuCommon::FormatText(Text("now_record"), std::to_string(logic->nBestRun));
        const int rank = KestuCommon::StringToInt(KestuCommon::GetMyRank(GameServiceIds::Get().leaderboardRun));
        if (rank > 0) record += " " + KestuCommon::FormatText(Text("now_rank"), std::to_string(rank));
    }
    content->addChild(MakeLabel(record, 10, eng::Color3B::YELLOW, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                eng::Vec2(64.0f, midY - 20.0f)),
                      1);

    if (busy) {
        eng::Node* button = AddRowButton(content, false, "", nullptr, 0);
        DecorateButton(button, Text("busy"), "", "");
        return;
    }
    eng::Node* button = AddRowButton(content, true, "buy_btn.png", [this](eng::Ref* s) { EnterRunGame(s); }, 0);
    if (logic->nRunGameFree > 0) {
        DecorateButton(button, Text("free_enter"), "",
                       std::to_string(logic->nRunGameFree) + "/" + std::to_string(kFreeRunGames));
        return;
    }
    DecorateButton(button, Text("start"), "", "");
    const eng::Size size = button->getContentSize();
    AddVideoIcon(button, eng::Vec2(size.width / 2.0f, size.height * 0.3f));
}
