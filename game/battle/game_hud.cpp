// The battle scene's HUD: the bar of main buttons and the deck list each one
// opens, the counters above the lists, the top board, the share event and the
// tip ticker.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/application.h"
#include "engine/core/director.h"
#include "game/battle/battle_parts.h"
#include "game/battle/game.h"
#include "game/common/capped.h"
#include "game/common/kestu_common.h"
#include "game/common/whole_game.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/list_blocks.h"
#include "game/economy/quest_manager.h"
#include "game/economy/shop_manager.h"
#include "game/economy/skill_manager.h"
#include "game/economy/stat_manager.h"
#include "game/economy/treasure_manager.h"
#include "game/online/ad_manager.h"
#include "game/online/game_service_ids.h"
#include "game/persistence/ad_data.h"
#include "game/persistence/game_helper_data.h"
#include "game/persistence/game_logic_data.h"
#include "game/persistence/shop_data.h"
#include "game/persistence/skill_data.h"
#include "game/persistence/stat_data.h"
#include "game/persistence/treasure_data.h"
#include "game/ui/game_helper.h"

namespace {

// MakeEventBtn, MakeMidDeck and MakeMainBtn use these tags to remove the node left by an earlier
// call before adding a new one. The values must stay distinct among the scene's direct children,
// or a rebuild would remove the wrong node.
constexpr int kTagEventMenu = 32;
constexpr int kTagDeck = 49;
constexpr int kTagMainBar = 50;
// The deck at 4000 covers the top board and the share button at 2000. The tip ticker at 9000 lies
// over the deck, and the main bar at 9002 lies over the ticker.
constexpr int kDeckZ = 4000;
constexpr int kTopBoardZ = 2000;
constexpr int kEventZ = 2000;
constexpr int kTipZ = 9000;
constexpr int kMainBarZ = 9002;

// A button's x is this step times its tag minus one, so tag 1 sits at 0, tag 3 at 157 and tag 5 at
// 314.
constexpr float kMainBtnStep = 78.5f;
constexpr float kCounterY = 328.0f;
constexpr float kTipY = 304.0f;
// ShareReward uses this one number for both the payment and the toast text, so the two agree.
constexpr int kShareGems = 30;
constexpr float kShareRewardDelay = 2.0f;
// These are the numbers of the last tip in the cycle. Tip 12 joins in only while the ad data says
// ads may be shown.
constexpr int kTipsWithoutAds = 11;
constexpr int kTipsWithAds = 12;

const eng::Color4B kBoardText(255, 241, 168, 255);
const eng::Color4B kBoardOutline(112, 70, 18, 255);
const eng::Color4B kBlack(0, 0, 0, 255);
const eng::Color4B kWhite(255, 255, 255, 255);
const eng::Color4B kTipText(250, 250, 250, 255);

using ListBlocks::Text;

GameHelper* Helper() { return GameHelper::getInstance(); }
// The result can be null, and so can those of LogicData and Wallet; the functions below test for
// it before they read.
GameHelperData* Guides() { return Helper()->GetGameHelperData(); }
GameLogicData* LogicData() { return GameLogicManager::getInstance()->GetGameLogicData(); }
const StatData* Wallet() { return StatManager::getInstance()->GetStatData(); }

void PlayEffect(const char* file) { KestuCommon::getInstance()->PlayEffect(file); }

float VisibleWidth() { return eng::Director::getInstance()->getVisibleSize().width; }

// A sprite anchored at its bottom-left corner.
eng::RefPtr<eng::Sprite> Corner(const std::string& picture, float x, float y) {
    auto sprite = KestuCommon::GetSprite(picture);
    sprite->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    sprite->setPosition(x, y);
    return sprite;
}

// The size is a design size that still goes through GetFontSize here, so callers must not convert
// it first. The box is handed on as given; the tip label passes a zero box, while a caption passes
// its button's size.
eng::RefPtr<eng::Label> MakeText(const std::string& text, const std::string& font, float size, const eng::Size& box,
                                 eng::TextHAlignment align, const eng::Color4B& color) {
    auto label = KestuCommon::LabelSystemOrTTF(text, font, KestuCommon::GetFontSize(size), box, align,
                                               eng::TextVAlignment::CENTER);
    label->setTextColor(color);
    return label;
}

// The list of the deck behind each main button.
void ShowDeckList(MAIN_BOTTUN_BTN_TYPE type, eng::Node* host) {
    // A value outside the five cases falls through and shows nothing. A new button needs a case
    // here, one in HideDeckList and one in HasWork, besides its entries in kMainBtns and
    // kListGuides.
    switch (type) {
        case MAIN_BOTTUN_BTN_TYPE_STAT: StatManager::getInstance()->ShowStatList(host); break;
        case MAIN_BOTTUN_BTN_TYPE_MONSTER: SkillManager::getInstance()->ShowSkillList(host); break;
        case MAIN_BOTTUN_BTN_TYPE_TREASURE: TreasureManager::getInstance()->ShowTreasureList(host); break;
        case MAIN_BOTTUN_BTN_TYPE_QUEST: QuestManager::getInstance()->ShowQuestList(host); break;
        case MAIN_BOTTUN_BTN_TYPE_SHOP: ShopManager::getInstance()->ShowShopList(host); break;
    }
}

// The counterpart of ShowDeckList. MakeDeckContent calls it for lists that may not be open at all.
void HideDeckList(MAIN_BOTTUN_BTN_TYPE type) {
    switch (type) {
        case MAIN_BOTTUN_BTN_TYPE_STAT: StatManager::getInstance()->HideStatList(); break;
        case MAIN_BOTTUN_BTN_TYPE_MONSTER: SkillManager::getInstance()->HideSkillList(); break;
        case MAIN_BOTTUN_BTN_TYPE_TREASURE: TreasureManager::getInstance()->HideTreasureList(); break;
        case MAIN_BOTTUN_BTN_TYPE_QUEST: QuestManager::getInstance()->HideQuestList(); break;
        case MAIN_BOTTUN_BTN_TYPE_SHOP: ShopManager::getInstance()->HideShopList(); break;
    }
}

const MAIN_BOTTUN_BTN_TYPE kMainBtns[] = {MAIN_BOTTUN_BTN_TYPE_STAT, MAIN_BOTTUN_BTN_TYPE_MONSTER,
                                          MAIN_BOTTUN_BTN_TYPE_TREASURE, MAIN_BOTTUN_BTN_TYPE_QUEST,
                                          MAIN_BOTTUN_BTN_TYPE_SHOP};

// The first-time guide of each list, in button order.
struct ListGuide {
    // A pointer to member lets TouchMainBtn both test and set the right flag through the table,
    // without a switch over the buttons.
    bool GameHelperData::*seen;
    const char* key;
    TALK_TYPE talker;
};
// TouchMainBtn indexes this table with the button type minus one, so the rows must keep the order
// of the button values. The shop, as the last button, reads the fifth row.
const ListGuide kListGuides[] = {
    {&GameHelperData::bFirstup, "tuto_up", TALK_TYPE_MAN},
    {&GameHelperData::bFirstsu, "tuto_su", TALK_TYPE_SUMMON},
    {&GameHelperData::bFirsttr, "tuto_tr", TALK_TYPE_TREASURE},
    {&GameHelperData::bFirstmi, "tuto_mi", TALK_TYPE_GOD},
    {&GameHelperData::bFirstsh, "tuto_sh", TALK_TYPE_WOMAN},
};

// One unseen guide among the five is enough. TouchMainBtn therefore pauses the battle for the
// treasure, quest and shop lists until the last guide has been shown, even when the list being
// opened has already had its own.
bool SomeListGuideUnseen(const GameHelperData& guides) {
    for (const ListGuide& guide : kListGuides) {
        if (!(guides.*guide.seen)) return true;
    }
    return false;
}

// The list behind the button has something to do.
bool HasWork(MAIN_BOTTUN_BTN_TYPE type) {
    switch (type) {
        case MAIN_BOTTUN_BTN_TYPE_STAT: {
            const StatData* stat = Wallet();
            // Missing data only skips the open flags; the upgrade test still decides. The null
            // test has to come first because the flags are read through the pointer.
            return (stat != nullptr && (stat->bManOpen || stat->bWomanOpen)) ||
                   StatManager::getInstance()->IsUpgradeEnable();
        }
        case MAIN_BOTTUN_BTN_TYPE_MONSTER: {
            const SkillData* skills = SkillManager::getInstance()->GetSkillData();
            return (skills != nullptr && skills->bMonsterOpen) || SkillManager::getInstance()->IsUpgradeEnable();
        }
        case MAIN_BOTTUN_BTN_TYPE_TREASURE: {
            const TreasureData* treasures = TreasureManager::getInstance()->GetTreasureData();
            return (treasures != nullptr && (treasures->bTreasure1Open || treasures->bTreasure2Open)) ||
                   TreasureManager::getInstance()->IsUpgradeEnable();
        }
        case MAIN_BOTTUN_BTN_TYPE_QUEST: return QuestManager::getInstance()->IsRewardWaiting();
        case MAIN_BOTTUN_BTN_TYPE_SHOP: {
            const ShopData* shop = ShopManager::getInstance()->GetShopData();
            const GameHelperData* guides = Guides();
            // Either an open video offer or the day count lights the shop. With nDayCount at 7 or
            // more the notice stays until b7E is set; at 6 the day part is still false.
            return (shop != nullptr && shop->bAdVideoOpen) ||
                   (guides != nullptr && guides->nDayCount >= 7 && !guides->b7E);
        }
    }
    return false;
}

// The share page of each language; the platform names Chinese "zh".
struct ShareLanguage {
    // The host codes are compared whole with the game's own language setting, while the platform
    // code is matched as a prefix by PlatformLanguageIs. They are kept apart because Chinese is
    // spelled differently in the two.
    const char* hostCode;
    const char* hostRegionCode;  // null: the bare code only
    const char* platformCode;
    std::string GameLinks::*link;
};
// ShareLink takes the first row that matches either the game's language or the platform's, so the
// row order matters when the two name different languages.
const ShareLanguage kShareLanguages[] = {
    {"ko", "ko-KR", "ko", &GameLinks::shareLinkKorean},     {"ja", "ja-JP", "ja", &GameLinks::shareLinkJapanese},
    {"de", nullptr, "de", &GameLinks::shareLinkGerman},     {"fr", nullptr, "fr", &GameLinks::shareLinkFrench},
    {"pt", nullptr, "pt", &GameLinks::shareLinkPortuguese}, {"ch", nullptr, "zh", &GameLinks::shareLinkChinese},
    {"ru", nullptr, "ru", &GameLinks::shareLinkRussian},
};

// "ko", "ko-KR" and "ko_KR" all name Korean.
bool PlatformLanguageIs(const std::string& platform, const std::string& code) {
    // The character after the prefix is checked so that a longer code is not mistaken for a
    // shorter one: "kok" begins with "ko" but goes on with "k" and fails. A platform string
    // shorter than the code fails the comparison, so the index is not reached.
    return platform.compare(0, code.size(), code) == 0 &&
           (platform.size() == code.size() || platform[code.size()] == '-' || platform[code.size()] == '_');
}

const std::string& ShareLink() {
    const GameLinks& links = KestuCommon::getInstance()->GetLinks();
    const std::string host = KestuCommon::GetLanguage();
    const std::string platform = eng::Application::getCurrentLanguageCode();
    for (const ShareLanguage& language : kShareLanguages) {
        // The null test guards the comparison, since comparing a string with a null pointer is
        // undefined. Rows without a region code rely on it.
        const bool hostMatch =
            host == language.hostCode || (language.hostRegionCode && host == language.hostRegionCode);
        if (hostMatch || PlatformLanguageIs(platform, language.platformCode)) return links.*language.link;
    }
    // A language that no row covers gets the general share page.
    return links.shareLink;
}

// The tip label starts at the right edge and leaves by the left one.
void ScrollTip(eng::Label* label, float extraSeconds, std::function<void(eng::Node*)> done) {
    // The width is read here, so the caller must set the text before calling. A stale width would
    // stop the label too early or too late.
    const float width = label->getContentSize().width;
    // Going back to the right edge is what lets NextTip reuse the same label after it has left the
    // screen.
    label->setPositionX(VisibleWidth());
    // The label travels the screen width plus its own width and ends with its right edge at zero,
    // given its left anchor. The time grows with the text: a label 300 wide with 5 extra seconds
    // takes 8 seconds, and on a screen 400 wide it covers 700 units in that time. The callback
    // runs after the move and starts the next tip.
    label->runAction(eng::Sequence::create(
        eng::MoveBy::create(width / 100.0f + extraSeconds, eng::Vec2(-(VisibleWidth() + width), 0.0f)),
        eng::CallFuncN::create(std::move(done))));
}

constexpr float kCounterFontSize = 13.0f;

// An amount too long for its counter's box ("999.99eee") steps down a point at
// a time to stay on one line; a shorter one takes the counter's size again.
void ShowAmount(eng::Label* label, double amount) {
    label->setString(KestuCommon::TransNumberPostfix(amount));
    label->setFontSize(KestuCommon::GetFontSize(kCounterFontSize));
    KestuCommon::FitLabelToBox(label, 9.0f);
}
}  // namespace

// ---------------------------------------------------------------------------
// The main buttons and the deck

void Game::MakeMainBtn() {
    removeChildByTag(kTagMainBar);
    auto bar = Corner("MainBtnDeck.png", 0.0f, 0.0f);
    addChild(bar, kMainBarZ, kTagMainBar);

    // The list holds references to the finished items until the menu is built from it below.
    std::vector<eng::RefPtr<eng::MenuItem>> items;
    for (MAIN_BOTTUN_BTN_TYPE type : kMainBtns) {
        const bool selected = type == m_nSelMainBtn;
        // The pressed picture is the opposite of the resting one, so a touch previews the state
        // the button would change to.
        auto item = eng::MenuItemImage::create(selected ? "MainSelect.png" : "MainNormal.png",
                                               selected ? "MainNormal.png" : "MainSelect.png",
                                               [this](eng::Ref* sender) { TouchMainBtn(sender); });
        // A button that can't be created is left out. The others keep their places, because x
        // comes from the type's value and not from the number of items built.
        if (!item) continue;
        const int value = static_cast<int>(type);
        // TouchMainBtn learns which button was hit from this tag alone.
        item->setTag(value);
        item->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
        item->setPosition(kMainBtnStep * static_cast<float>(value - 1), 1.0f);

        const eng::Size size = item->getContentSize();
        auto caption = MakeText(Text("btn" + std::to_string(value)), KestuCommon::GetFont(), 14.0f, size,
                                eng::TextHAlignment::CENTER, kWhite);
        caption->enableOutline(kBlack, 2);
        caption->setPosition(size.width / 2.0f, size.height / 2.0f);
        item->addChild(caption, 1);
        // The run game shows no notices. This relies on init setting m_bRunGameHere before it
        // builds the bar. The marks are worked out only while the bar is being built, so a change
        // in HasWork shows after the next MakeMainBtn.
        if (!m_bRunGameHere && HasWork(type)) ListBlocks::AddNotice(item);
        items.push_back(item);
    }
    auto menu = eng::Menu::createWithArray(items);
    menu->setPosition(eng::Vec2::ZERO);
    bar->addChild(menu, 1);
}

// The checks run from silent to spoken: an open popup swallows the tap, a busy mode answers with a
// line, and the opening tutorial answers with a toast. Past these, the battle is paused or resumed
// before the list changes, and a first-time guide comes last.
void Game::TouchMainBtn(eng::Ref* sender) {
    GameHelper* helper = Helper();
    // The bar is drawn over the pause popup, which alone resumes the battle.
    if (helper->bPopupOpen || helper->bPausePopup) return;
    const auto* button = dynamic_cast<eng::Node*>(sender);
    // The range test must stand before the cast, as the value later indexes kListGuides. It also
    // turns away a sender whose tag is not one of the five buttons.
    if (button == nullptr || button->getTag() < MAIN_BOTTUN_BTN_TYPE_STAT ||
        button->getTag() > MAIN_BOTTUN_BTN_TYPE_SHOP)
        return;
    const auto type = static_cast<MAIN_BOTTUN_BTN_TYPE>(button->getTag());

    // The run, summon, message and raid modes keep the list that init opened for them, so the tap
    // changes neither the selection nor the pause.
    if (m_bRunGameHere || m_bSummonGameHere || m_bMsgGame || GameLogicManager::getInstance()->IsRaidGame()) {
        PlayEffect("lock.mp3");
        ShowTuto(Text("run_busy"), TALK_TYPE_MAN, false);
        return;
    }
    GameHelperData* guides = Guides();
    if (guides == nullptr) return;
    // The lists stay locked through the opening tutorial.
    if (!guides->bFirstSkillWoman) {
        PlayEffect("lock.mp3");
        Toast("waiting", 1.5f);
        return;
    }

    if (type == MAIN_BOTTUN_BTN_TYPE_STAT || type == MAIN_BOTTUN_BTN_TYPE_MONSTER) {
        // A pause that an earlier tap left waiting for a magic to end is dropped too. Otherwise it
        // would stop the battle after the player had already moved to a list that lets it run.
        m_bPendingPause = false;
        if (m_bPause) GameResume();
    } else if (!m_bPause && SomeListGuideUnseen(*guides)) {
        // A running magic finishes first; the tick pauses once it is over.
        if (m_bMagic) {
            m_bPendingPause = true;
        } else {
            // A later touch on the field ends this pause through onTouchBegan, and so does opening
            // the stat or monster list.
            GamePause();
        }
    }

    PlayEffect("btn.wav");
    // The selection has to change before MakeMainBtn, which draws the chosen button from it.
    m_nSelMainBtn = type;
    MakeMainBtn();
    MakeDeckContent(type);

    // No guide is shown or marked as seen until bFirstSkillMan is set, so the first visit after
    // that point still brings the list's guide.
    if (!guides->bFirstSkillMan) return;
    const ListGuide& guide = kListGuides[type - 1];
    if (!(guides->*guide.seen)) {
        // The flag is set before the talk opens, so a second tap does not show the same guide
        // again.
        guides->*guide.seen = true;
        ShowTuto(Text(guide.key), guide.talker, false);
    } else if (type == MAIN_BOTTUN_BTN_TYPE_SHOP && !guides->bShopF) {
        // This branch is reached only once the shop's own guide has been seen. The first visit
        // thus shows "tuto_sh" and a later one "gem_event", and the two talks never come from one
        // tap.
        guides->bShopF = true;
        ShowTuto(Text("gem_event"), TALK_TYPE_GOD, false);
    }
}

// The other four lists are hidden before the wanted one is shown. The wanted list is not hidden
// first, so tapping the selected button again just calls its show method once more. Without a deck
// there is no host and nothing happens.
void Game::MakeDeckContent(MAIN_BOTTUN_BTN_TYPE type) {
    if (m_pDeck == nullptr) return;
    for (MAIN_BOTTUN_BTN_TYPE other : kMainBtns) {
        if (other != type) HideDeckList(other);
    }
    ShowDeckList(type, m_pDeck);
}

// The selected button and the bar stay as they are; only the lists go. A caller that wants a list
// back has to show it again.
void Game::HideMainAll() {
    for (MAIN_BOTTUN_BTN_TYPE type : kMainBtns) HideDeckList(type);
    // The stage-logic panel is never shown; its flags stay down with the decks.
    GameLogicManager* logic = GameLogicManager::getInstance();
    logic->m_bShowHoner = false;
    logic->m_bShowGem = false;
    logic->m_bShowExtra = false;
}

// ---------------------------------------------------------------------------
// The list area and its counters

void Game::MakeMidDeck() {
    removeChildByTag(kTagDeck);
    auto deck = Corner("Deck.png", 0.0f, 0.0f);
    // The scene owns the deck once it is added; this is a plain pointer that the list code uses as
    // host. It is replaced right after the old deck is removed, along with the four counter labels
    // below.
    m_pDeck = deck.get();
    addChild(deck, kDeckZ, kTagDeck);

    struct Counter {
        const char* picture;
        // The address of the member pointer lets one loop fill four different label fields.
        eng::Label** label;
        float gap;  // from the bar before
    };
    const Counter counters[] = {{"ZombieBar.png", &m_pKillLabel, 0.0f},
                                {"GoldBar.png", &m_pGoldLabel, 98.0f},
                                {"DevilBar.png", &m_pDevilLabel, 96.0f},
                                {"GemBar.png", &m_pGemLabel, 96.0f}};
    // The counters are laid out from the deck's middle, with the gaps added up as the loop goes.
    // On a deck 400 wide the row starts at 13.5, and the bars stand at 13.5, 111.5, 207.5 and
    // 303.5.
    float x = m_pDeck->getContentSize().width / 2.0f - 186.5f;
    for (const Counter& counter : counters) {
        x += counter.gap;
        auto bar = Corner(counter.picture, x, kCounterY);
        // The text starts empty and is filled by the four update calls after the loop, so the
        // first draw and later changes share one formatting path.
        auto value = MakeText("", KestuCommon::GetFontForNumber(), kCounterFontSize, eng::Size(56.0f, 20.0f),
                              eng::TextHAlignment::CENTER, kWhite);
        value->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE_LEFT);
        value->setPosition(25.0f, bar->getContentSize().height / 2.0f);
        *counter.label = value.get();
        bar->addChild(value, 1);
        m_pDeck->addChild(bar, 1);
    }
    UpdateZombieCnt();
    UpdateGold();
    UpdateDevil();
    UpdateGem();
}

// Does nothing while the label or the wallet is missing, so it may be called before the deck is
// built. The gem and devil counters follow the same rule.
void Game::UpdateGold() {
    const StatData* stat = Wallet();
    if (m_pGoldLabel != nullptr && stat != nullptr) ShowAmount(m_pGoldLabel, stat->nGold);
}

void Game::UpdateGem() {
    const StatData* stat = Wallet();
    if (m_pGemLabel != nullptr && stat != nullptr) ShowAmount(m_pGemLabel, stat->nGem);
}

void Game::UpdateDevil() {
    const StatData* stat = Wallet();
    if (m_pDevilLabel != nullptr && stat != nullptr) ShowAmount(m_pDevilLabel, stat->nDevil);
}

// The node is ignored; the parameter gives the method the shape of an action callback.
void Game::UpdateGoldAni(eng::Node* node) { UpdateGold(); }

// ---------------------------------------------------------------------------
// The top board

void Game::MakeTopArea() {
    // Removing the board takes its labels and path along as children, so the pointers to them must
    // be cleared next.
    if (m_pTopBoard != nullptr) m_pTopBoard->removeFromParent();
    // A normal game refills the path, the spot and the rank label, and the other modes refill the
    // score label. Clearing the four first keeps a pointer from the removed board from surviving
    // in the branch that does not set it.
    m_pPath = m_pPathSpot = nullptr;
    m_pRankLabel = m_pScoreLabel = nullptr;

    auto top = KestuCommon::GetSprite("Top_Bg.png");
    top->setAnchorPoint(eng::Vec2::ANCHOR_TOP_LEFT);
    top->setPosition(0.0f, eng::Director::getInstance()->getVisibleSize().height);
    m_pTopBoard = top.get();
    addChild(top, kTopBoardZ);
    auto board = Corner("Board.png", 4.0f, 4.0f);
    // Board.png is anchored at its bottom-left corner at 4, 4, so its middle is that offset plus
    // half its size: a board 70 wide has its centre at x 39.
    const eng::Vec2 boardCentre(4.0f + board->getContentSize().width / 2.0f,
                                4.0f + board->getContentSize().height / 2.0f);
    m_pTopBoard->addChild(board, 0);

    GameLogicManager* logic = GameLogicManager::getInstance();
    const GameLogicData* data = LogicData();
    const bool normal = logic->IsNormalGame();
    std::string title;
    if (normal) {
        // Without saved data the title falls back to stage 1, the run and summon records to 0, and
        // the raid level to 1.
        title = battle::StageTitle(data != nullptr ? data->nStage : 1);
    } else {
        title = Text("best_score") + "\n";
        if (logic->IsRunGame()) {
            title += std::to_string(data != nullptr ? data->nBestRun : 0) + "m";
        } else if (logic->IsSummonGame()) {
            title += std::to_string(data != nullptr ? data->nBestRun2 : 0);
        } else {
            title +=
                KestuCommon::FormatText(Text("raid_game_now"), std::to_string(data != nullptr ? data->nBestRun3 : 1));
        }
    }
    auto stage = MakeText(title, KestuCommon::GetFont(), 14.0f, eng::Size(65.0f, 50.0f), eng::TextHAlignment::CENTER,
                          kBoardText);
    // The outline colour also tells a normal stage from the three other modes.
    stage->enableOutline(normal ? kBoardOutline : kBlack, 2);
    stage->setPosition(boardCentre + eng::Vec2(0.0f, 4.0f));
    m_pStageLabel = stage.get();
    m_pTopBoard->addChild(stage, 1);

    if (normal) {
        auto path = Corner("Path.png", 122.0f, 6.0f);
        auto spot = Corner("Path_spot.png", -7.0f, 0.0f);
        // Centres the spot on the path's height. The result may be negative: a path 20 high with a
        // spot 30 high gives -5, and the spot then sticks out evenly above and below.
        spot->setPositionY((path->getContentSize().height - spot->getContentSize().height) / 2.0f);
        m_pPath = path.get();
        m_pPathSpot = spot.get();
        path->addChild(spot, 1);
        m_pTopBoard->addChild(path, 1);

        // The rank arrives as text and is turned into a number so that it can be tested below.
        const int rank = KestuCommon::StringToInt(KestuCommon::GetMyRank(GameServiceIds::Get().leaderboardStage));
        auto rankLabel =
            MakeText(KestuCommon::FormatText(Text("my_stage_rank"), std::to_string(rank)), KestuCommon::GetFont(),
                     12.0f, eng::Size(200.0f, 25.0f), eng::TextHAlignment::CENTER, kWhite);
        rankLabel->enableOutline(kBlack, 1);
        rankLabel->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE_BOTTOM);
        rankLabel->setPosition(m_pPath->getPositionX() + m_pPath->getContentSize().width / 2.0f,
                               m_pPath->getPositionY() + m_pPath->getContentSize().height);
        // A rank below 1 is not shown, but the label is still created and stored, so m_pRankLabel
        // is set in a normal game either way.
        if (rank < 1) rankLabel->setOpacity(0);
        m_pRankLabel = rankLabel.get();
        m_pTopBoard->addChild(rankLabel, 1);
        // The normal game has no score label; what follows is for the run, summon and raid modes.
        return;
    }

    std::string score;
    if (logic->IsRunGame()) {
        score = std::to_string(m_nModeScore) + "m";
    } else if (logic->IsSummonGame()) {
        score = std::to_string(m_nModeScore);
    } else {
        // The raid shows a level instead of points. init copies nBestRun3 into m_nModeLevel before
        // it calls MakeTopArea, so a new scene starts with the stored level.
        score = KestuCommon::FormatText(Text("raid_game_now"), std::to_string(m_nModeLevel));
    }
    auto scoreLabel =
        MakeText(score, KestuCommon::GetFont(), 18.0f, eng::Size(150.0f, 40.0f), eng::TextHAlignment::LEFT, kWhite);
    scoreLabel->enableOutline(kBlack, 2);
    scoreLabel->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE_LEFT);
    scoreLabel->setPosition(board->getPositionX() + board->getContentSize().width + 10.0f, boardCentre.y);
    m_pScoreLabel = scoreLabel.get();
    m_pTopBoard->addChild(scoreLabel, 1);
}

// ---------------------------------------------------------------------------
// The share event

void Game::MakeEventBtn() {
    removeChildByTag(kTagEventMenu);
    m_pEventMenu = nullptr;
    const GameHelperData* guides = Guides();
    const GameLogicData* data = LogicData();
    // bEventS is set when the reward is paid, and from then on the button does not come back.
    if (guides == nullptr || data == nullptr || guides->bEventS) return;
    const int stage = data->nStage;
    // The button appears at stages 4 to 9 and then at multiples of five. Stage 3 and stage 12 have
    // none, stages 10 and 15 do.
    if (stage <= 3 || !(stage < 10 || stage % 5 == 0)) return;

    auto item = eng::MenuItemImage::create("EventShare.png", "EventShare_t.png",
                                           [this](eng::Ref* sender) { TouchEvent(sender); });
    if (!item) return;
    item->setScale(0.7f);
    item->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_RIGHT);
    item->setPosition(VisibleWidth() - 10.0f, 356.0f);
    auto menu = eng::Menu::createWithItem(item);
    menu->setPosition(eng::Vec2::ZERO);
    m_pEventMenu = menu.get();
    addChild(menu, kEventZ, kTagEventMenu);
}

// Only asks the question. The popup gets a share button whose tap runs GoShareFB, and no gems are
// paid here.
void Game::TouchEvent(eng::Ref* sender) {
    GameHelper* helper = Helper();
    if (helper->bPopupOpen) return;
    PlayEffect("btn.wav");
    auto share =
        eng::MenuItemImage::create("Violet_Btn.png", "Violet_Btn_t.png", [this](eng::Ref* s) { GoShareFB(s); });
    if (!share) return;
    const eng::Size size = share->getContentSize();
    auto caption = MakeText(Text("share"), KestuCommon::GetFont(), 15.0f, size, eng::TextHAlignment::CENTER, kBlack);
    caption->setPosition(size.width / 2.0f, size.height / 2.0f);
    share->addChild(caption, 1);
    helper->SelectPopup(this, Text("event_q"), false, share, nullptr);
}

void Game::GoShareFB(eng::Ref* sender) {
    PlayEffect("btn.wav");
    // The popup is closed before the link opens, so it is not still blocking the battle's input
    // when the player comes back.
    Helper()->ClosePopup(sender);
    KestuCommon::OpenURL(ShareLink());
    // The key names the scheduled call. ShareReward runs once, two seconds after this point, as a
    // task of this scene.
    scheduleOnce([this](float dt) { ShareReward(dt); }, kShareRewardDelay, "ShareReward");
}

void Game::ShareReward(float dt) {
    GameHelperData* guides = Guides();
    StatData* stat = StatManager::getInstance()->GetStatData();
    // A second scheduled call finds bEventS set and pays nothing, so the gems are given once even
    // if the popup was used twice within the delay.
    if (guides == nullptr || stat == nullptr || guides->bEventS) return;
    guides->bEventS = true;
    removeChildByTag(kTagEventMenu);
    m_pEventMenu = nullptr;
    // The sum goes through AddCapped rather than a plain addition, so the gem count keeps to the
    // limit that helper applies.
    stat->nGem = AddCapped(stat->nGem, kShareGems);
    // Saving comes after both the flag and the gems have changed, so that one save carries the two
    // together.
    WholeGame::Live()->SaveDataAll();
    UpdateGem();
    GameHelper* helper = Helper();
    // A toast still on screen is closed first so that the reward message does not stack on it.
    helper->ToastClose(this);
    helper->ToastPopup(this, KestuCommon::FormatText(Text("ger_reward_gem"), std::to_string(kShareGems)), 1.5f);
}

// ---------------------------------------------------------------------------
// The tip ticker

void Game::MakeTipArea() {
    auto tip = Corner("Tip_Bg.png", 0.0f, kTipY);
    addChild(tip, kTipZ);
    // The counter holds the number of the tip on screen, counted from 1. It must match the "tip1"
    // text below, because NextTip works out the following number from it.
    m_nTipCnt = 1;
    auto label =
        MakeText(Text("tip1"), KestuCommon::GetFont(), 12.0f, eng::Size::ZERO, eng::TextHAlignment::LEFT, kTipText);
    label->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE_LEFT);
    label->setPosition(VisibleWidth(), tip->getContentSize().height / 2.0f);
    m_pTipLabel = label.get();
    tip->addChild(label, 1);
    // The first tip gets 5 extra seconds and later ones 7, so the later tips move a little slower
    // at equal length. The action runs on the label and keeps the cycle going by calling NextTip
    // at its end.
    ScrollTip(m_pTipLabel, 5.0f, [this](eng::Node* node) { NextTip(node); });
}

void Game::NextTip(eng::Node* node) {
    if (m_pTipLabel == nullptr) return;
    const AdData* ads = AdManager::getInstance()->GetAdData();
    // The limit is read again for each tip, so a change in the ad setting takes effect at the next
    // change of text.
    const int last = ads != nullptr && ads->Ad_Show_Ok ? kTipsWithAds : kTipsWithoutAds;
    // Using "at or above" also covers a limit that has dropped: with 12 on screen and the limit
    // back at 11 the cycle starts over at 1. Otherwise 10 is followed by 11, and 11 by 12 or by 1.
    m_nTipCnt = m_nTipCnt >= last ? 1 : m_nTipCnt + 1;
    // The text has to change before ScrollTip, which takes the distance and the time from the
    // label's new width.
    m_pTipLabel->setString(Text("tip" + std::to_string(m_nTipCnt)));
    ScrollTip(m_pTipLabel, 7.0f, [this](eng::Node* n) { NextTip(n); });
}
