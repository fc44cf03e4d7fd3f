/*
 * Shows the title screen and leads from it into a battle. Main::init takes one of three ways:
 * straight through to a waiting battle, the story of a first launch, or the title screen, which
 * the story's start button also leads to. Story and title screen build their figures with the same
 * AddParty, so the figure pointers refer to the party built last. PlayGame sends those figures
 * through the doors, and the summoner's action, the longest, ends in GoMainReal, which resets the
 * battle state and opens the battle. GameHelper's pMain points to the layer from init until its
 * destructor.
 */
#include "game/app/main_scene.h"

#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/label.h"
#include "engine/core/picture_registry.h"
#include "game/app/scene_art.h"
#include "game/battle/game.h"
#include "game/common/kestu_common.h"
#include "game/common/scene_factory.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/skill_manager.h"
#include "game/economy/stat_manager.h"
#include "game/online/ad_manager.h"
#include "game/online/game_service_ids.h"
#include "game/online/server_helper.h"
#include "game/persistence/game_helper_data.h"
#include "game/persistence/game_logic_data.h"
#include "game/persistence/monster_item.h"
#include "game/persistence/stat_data.h"
#include "game/ui/game_helper.h"
#include "game/ui/top_layer.h"

namespace {

constexpr float kFigureScale = 1.3f;
constexpr float kWalkFrame = 0.2f;
constexpr float kGodFrame = 0.4f;
constexpr float kAppear = 0.5f;    // every fade of the story and the start
// Just long enough to move the scene change out of init and into the scheduler.
constexpr float kDirectDelay = 0.0001f;
constexpr int kTimerReminder = 1;
constexpr int kTagGoogleScreen = 2;
constexpr float kStoryTextWidth = 350.0f;
constexpr float kStoryTextRise = 140.0f;
constexpr float kStoryGodGap = 6.0f;
constexpr float kStartY = 60.0f;
constexpr float kStoryStartY = 70.0f;
constexpr float kLoginAboveStart = 73.0f;
const eng::Vec2 kPortalDoor(290, 280);
const eng::Vec2 kWorkerDoor(100, 280);
const eng::Vec2 kMonsterDoor(280, 280);

// Where each monster slot stands on the title screen.
const eng::Vec2 kMonsterPlaces[] = {{170, 230}, {170, 180}, {170, 130}, {90, 150}, {90, 200}};

// Can be null; without a record init shows the story and no games are counted.
GameHelperData* Data() { return GameHelper::getInstance()->GetGameHelperData(); }

std::string Text(const std::string& key, const std::string& defaultText) {
    return KestuCommon::GetStringFromKey(key, defaultText);
}

// A figure lower on the screen is nearer and is drawn later: y 130 gives 870, in front of y 230
// with 770.
int Depth(float y) { return 1000 - static_cast<int>(y); }

// Numbers may repeat: {1, 2, 3, 2} makes a walk that swings back through its middle picture
// instead of jumping from 3 to 1.
std::vector<std::string> Frames(const std::string& stem, std::initializer_list<int> numbers) {
    std::vector<std::string> frames;
    for (int n : numbers) frames.push_back(stem + std::to_string(n) + ".png");
    return frames;
}

// Fades in after the delay.
void AppearAfter(eng::Node* node, float delay) {
    // Set at once and not by the action, so the node is hidden during the delay as well.
    node->setOpacity(0);
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::FadeIn::create(kAppear)));
}

// Float moves by these two offsets and FloatReach reserves room for them, so a change here keeps
// both in step.
const eng::Vec2 kDrift(10, 0);
const eng::Vec2 kBob(0, 2);

// Drifts 10 sideways and back (1 s each way) while bobbing 2 (0.5 s each way), forever.
void Float(eng::Node* node) {
    // The two loops run side by side on the same node and their offsets add up. Each one ends
    // where it began, so the node does not creep away from its place.
    node->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::MoveBy::create(1.0f, kDrift), eng::MoveBy::create(1.0f, -kDrift))));
    node->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::MoveBy::create(0.5f, kBob), eng::MoveBy::create(0.5f, -kBob))));
}

// All the places a floating node's box passes through.
eng::Rect FloatReach(const eng::Node* node) {
    // Widening to the right and upwards is enough because Float moves only that way from the
    // starting place. It has to be asked before the node has begun to move.
    eng::Rect box = node->getBoundingBox();
    box.size.width += kDrift.x;
    box.size.height += kBob.y;
    return box;
}

// Walks to the door and fades out.
eng::RefPtr<eng::Sequence> IntoPortal(float seconds, const eng::Vec2& door) {
    // Takes the given seconds plus 0.5 for the fade; PlayGame's timing counts on that sum.
    return eng::Sequence::create(eng::MoveTo::create(seconds, door), eng::FadeOut::create(kAppear));
}

eng::Label* AddStoryText(eng::Node* parent, const std::string& key, float y) {
    // The key is its own fallback text. The width is fixed and the height 0 lets the label grow
    // with its lines, so its content height is the real height of the text.
    auto label = KestuCommon::LabelSystemOrTTF(Text(key, key), KestuCommon::GetFont(), KestuCommon::GetFontSize(14),
                                               eng::Size(kStoryTextWidth, 0), eng::TextHAlignment::CENTER,
                                               eng::TextVAlignment::TOP);
    label->setLineSpacing(5);
    // With this anchor y is the lower edge and longer text grows upwards, which clearOfGod's sums
    // rely on.
    label->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE_BOTTOM);
    label->setPosition(parent->getContentSize().width / 2, y);
    // In front of the god and his cloud, which ShowIntro keeps them clear of.
    parent->addChild(label, Main::kZSky + 1);
    return label.get();
}

}  // namespace

eng::RefPtr<eng::Scene> Main::createScene() { return SceneWithLayer<Main>(); }

eng::RefPtr<Main> Main::create() { return eng::make<Main>(); }

Main::~Main() {
    GameHelper* helper = GameHelper::getInstance();
    // A newer title layer may already have registered itself by the time this one is destroyed;
    // the test leaves that registration alone.
    if (helper->pMain == this) helper->pMain = nullptr;
}

// At the limit the count goes back to 10 and not to 0, so a long-time player does not get the
// intro's first-launch treatment again, which looks at counts of 0 and 1.
int Main::NextGameCount(int count) { return count >= kMaxGameCount ? 10 : count + 1; }

bool Main::init() {
    if (!eng::Layer::init()) return false;
    m_bStarted = false;
    m_arMonster.clear();

    GameHelper* helper = GameHelper::getInstance();
    // Each opening of the title scene reports the best stage; without a record nothing is sent.
    if (const GameLogicData* logic = GameLogicManager::getInstance()->GetGameLogicData()) {
        helper->RecordScore(std::to_string(logic->nBestStage), GameServiceIds::Get().leaderboardStage);
    }

    helper->bBattleActive = false;
    helper->bTitleActive = true;
    KestuCommon::DelLocalPush(kTimerReminder);
    helper->pMain = this;
    // A direct game keeps its modes, since they were set for the battle about to open.
    if (!helper->bDirectGame) GameLogicManager::getInstance()->ClearGameModes();

    eng::PictureRegistry::getInstance().purgeUnused();
    eng::Director::getInstance()->purgeCachedData();

    // onKeyReleased gets the back key only with this switched on.
    setKeyboardEnabled(true);

    // The pass-through comes first: a special game waiting behind the story
    // would leave its mode and this flag set for the next normal start.
    const GameHelperData* data = Data();
    if (helper->bDirectGame) {
        // Not called directly, because this scene is still being created: the caller would then
        // put it in place over the battle.
        scheduleOnce([this](float dt) { GoDirectGame(dt); }, kDirectDelay, "GoDirectGame");
    } else if (data != nullptr && data->bIntro) {
        MakeTopLayer();
        MakeBackGround();
    } else {
        ShowIntro();
    }

    AdManager::getInstance()->HideMiddleAd();
    return true;
}

// The story runs without this layer; BackGroundReal adds it when the title screen takes over.
void Main::MakeTopLayer() {
    auto top = TopLayer::create();
    top->setPosition(eng::Vec2::ZERO);
    m_pTopLayer = top.get();
    addChild(top, kZTopLayer);
    m_pTopLayer->Show_TopMenu(true);
}

// ---------------------------------------------------------------------------
// Figures

eng::Sprite* Main::AddFigure(eng::Node* parent, const std::string& picture, const eng::Vec2& at,
                             const std::vector<std::string>& frames) {
    // The depth comes from the starting y and is not updated when the figure later walks to a
    // door.
    eng::Sprite* figure = SceneArt::AddSprite(parent, picture, at, Depth(at.y));
    figure->setScale(kFigureScale);
    SceneArt::LoopFrames(figure, frames, kWalkFrame);
    return figure;
}

void Main::AddParty(eng::Node* parent) {
    const StatData* stat = StatManager::getInstance()->GetStatData();
    // With sword 3 selected the man's pictures are f3_man_walk_1.png and so on; without a record
    // both use set 1.
    const std::string sword = "f" + std::to_string(stat != nullptr ? stat->nSelSword : 1);
    const std::string magic = "f" + std::to_string(stat != nullptr ? stat->nSelMagic : 1);
    // These pointers do not own the figures. When the story is removed they are stale until
    // MakeBackGround calls AddParty again, so nothing may use them in between.
    m_pMan = AddFigure(parent, sword + "_man_walk_1.png", eng::Vec2(200, 180),
                       Frames(sword + "_man_walk_", {1, 2, 3, 2}));
    m_pWoman = AddFigure(parent, magic + "_woman_walk_1.png", eng::Vec2(140, 210),
                         Frames(magic + "_woman_walk_", {1, 2, 3, 2}));
    m_pSummon = AddFigure(parent, SceneArt::SummonerWalkFrames().front(), eng::Vec2(140, 150),
                          SceneArt::SummonerWalkFrames());
    m_pWorker1 = AddFigure(parent, "WWorker_1_1.png", eng::Vec2(40, 220), Frames("WWorker_1_", {1, 2, 3}));
    // The same three pictures in reverse order, so the two workers do not step in unison.
    m_pWorker2 = AddFigure(parent, "WWorker_1_1.png", eng::Vec2(40, 140), Frames("WWorker_1_", {3, 2, 1}));
    m_pWorker1->setFlippedX(true);
    m_pWorker2->setFlippedX(true);

    // The god and his cloud belong to the sky: they take its fixed depth instead of one from their
    // y, and keep their own size.
    m_pGod = SceneArt::AddSprite(parent, "God_stand01.png", eng::Vec2(290, 390), kZSky);
    SceneArt::LoopFrames(m_pGod, {"God_stand01.png", "God_stand02.png"}, kGodFrame);
    Float(m_pGod);
    m_pCloud = SceneArt::AddSprite(parent, "Bg_Sky_Godcloud.png", eng::Vec2(230, 375), kZSky);
    Float(m_pCloud);
}

eng::RefPtr<eng::MenuItemImage> Main::MakeStartButton(const std::string& caption, eng::MenuCallback callback) {
    auto item = eng::MenuItemImage::create("block_ad_Bt.png", "block_ad_Bt_t.png", callback);
    // A missing picture still leaves a working button.
    if (!item) item = eng::MenuItemImage::create("blank.png", "blank.png", callback);
    // Both start screens give y as the button's lower edge.
    item->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE_BOTTOM);
    auto label = KestuCommon::LabelSystemOrTTF(caption, KestuCommon::GetFont(), KestuCommon::GetFontSize(20),
                                               eng::Size::ZERO, eng::TextHAlignment::CENTER,
                                               eng::TextVAlignment::CENTER);
    label->enableShadow(eng::Color4B::BLACK, eng::Size(1.5f, -1.5f));
    label->setPosition(item->getContentSize().width / 2, item->getContentSize().height / 2);
    item->addChild(label);
    return item;
}

// ---------------------------------------------------------------------------
// The story of the first launch

void Main::ShowIntro() {
    auto story = eng::Node::create();
    story->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    // Needed because the texts and the start button centre themselves on this node's width; at
    // zero width they would sit on its left edge.
    story->setContentSize(getContentSize());
    // Everything in the story hangs from this tagged node, so BackGroundReal can remove it all
    // with one call.
    addChild(story, 0, kTagStory);

    SceneArt::AddSprite(story.get(), "main_intro_bg.png", eng::Vec2::ZERO, 0);
    SceneArt::AddStars(story.get(), 0);

    // Has to come before the texts are placed, since their limits are measured from the god and
    // the cloud.
    AddParty(story.get());
    // The texts keep clear of the god and his cloud wherever they float: one
    // that rises ends above them, one that stays ends below them.
    const eng::Rect god = FloatReach(m_pGod).unionWithRect(FloatReach(m_pCloud));
    // Returns the rise to use. Say the pair reaches from 340 to 450: a text must end at 334 or
    // below, or start at 456 or above. One 60 high at 300 rising 140 would stop at 440, so it gets
    // 456 - 300 = 156. One that stays, at 285, would reach 345, so it is moved down to 334 - 60 =
    // 274 at once.
    const auto clearOfGod = [&god](eng::Label* text, float rise) {
        const float bottom = text->getPositionY() + rise, top = bottom + text->getContentSize().height;
        if (top <= god.getMinY() - kStoryGodGap || bottom >= god.getMaxY() + kStoryGodGap) return rise;
        if (rise > 0) return god.getMaxY() + kStoryGodGap - text->getPositionY();
        text->setPositionY(god.getMinY() - kStoryGodGap - text->getContentSize().height);
        return rise;
    };
    eng::Label* intro1 = AddStoryText(story.get(), "intro1", 430);
    eng::Label* intro2 = AddStoryText(story.get(), "intro2", 300);
    eng::Label* intro3 = AddStoryText(story.get(), "intro3", 365);
    eng::Label* intro4 = AddStoryText(story.get(), "intro4", 285);
    // No rise is asked for, so only the correction of the position matters and the result is
    // dropped.
    clearOfGod(intro3, 0);
    clearOfGod(intro4, 0);
    // The distance is worked out now, while the scene is built, and not when the movement starts.
    const auto rise = [&](eng::Label* text) {
        return eng::MoveBy::create(0.5f, eng::Vec2(0, clearOfGod(text, kStoryTextRise)));
    };
    intro1->setOpacity(0);
    // This text fades in over 0.5 s and waits 4. The second starts after 2 s, fades in and waits
    // 2, so both begin to rise at 4.5 s and stop at 5, before the third appears at 5.5.
    intro1->runAction(eng::Sequence::create(eng::FadeIn::create(kAppear), eng::DelayTime::create(4.0f), rise(intro1)));
    intro2->setOpacity(0);
    intro2->runAction(eng::Sequence::create(eng::DelayTime::create(2.0f), eng::FadeIn::create(kAppear),
                                            eng::DelayTime::create(2.0f), rise(intro2)));
    AppearAfter(intro3, 5.5f);
    intro4->setOpacity(0);
    // The button comes from the end of the last text's fade, at 8 s, so the story cannot be
    // skipped before all of it has been shown.
    intro4->runAction(eng::Sequence::create(eng::DelayTime::create(7.5f), eng::FadeIn::create(kAppear),
                                            eng::CallFuncN::create([this](eng::Node* n) { MakeStartBtn(n); })));

    // The figures follow the texts: man and woman with the first, summoner and workers after the
    // second at 2.5 and 3 s, god and cloud after the third at 6 s.
    AppearAfter(m_pMan, 0.5f);
    AppearAfter(m_pWoman, 0.5f);
    AppearAfter(m_pSummon, 2.5f);
    AppearAfter(m_pWorker1, 3.0f);
    AppearAfter(m_pWorker2, 3.0f);
    AppearAfter(m_pGod, 6.0f);
    AppearAfter(m_pCloud, 6.0f);
}

void Main::MakeStartBtn(eng::Node* sender) {
    eng::Node* story = getChildByTag(kTagStory);
    // Does nothing when the story is already gone or has its button, so a repeated call cannot
    // stack two menus.
    if (story == nullptr || story->getChildByTag(kTagStoryStartMenu) != nullptr) return;
    auto start = MakeStartButton(Text("start", "Game Start"), [this](eng::Ref* s) { BackGroundReal(s); });
    start->setPosition(story->getContentSize().width / 2, kStoryStartY);
    m_pStoryStartBtn = start.get();
    auto menu = eng::Menu::createWithItem(start);
    menu->setPosition(eng::Vec2::ZERO);
    story->addChild(menu, kZStoryStart, kTagStoryStartMenu);
}

void Main::BackGroundReal(eng::Ref* sender) {
    // Set on the press and not when the story begins, so a story left halfway is told again at the
    // next launch.
    if (GameHelperData* data = Data()) data->bIntro = true;
    KestuCommon::getInstance()->PlayEffect("btn.wav");
    // The story goes with its button, so the title screen is built once and
    // nothing of the story stands in front of it.
    removeChildByTag(kTagStory);
    // The button was destroyed with the story.
    m_pStoryStartBtn = nullptr;
    MakeTopLayer();
    MakeBackGround();
}

// ---------------------------------------------------------------------------
// The title screen

void Main::MakeBackGround() {
    SceneArt::AddScenery(this, 0, 1);
    AddParty(this);

    auto godPortal = KestuCommon::GetSprite("god_potal.png");
    godPortal->setFlippedX(true);
    godPortal->setPosition(315, 325);
    godPortal->runAction(eng::RepeatForever::create(eng::RotateBy::create(0.2f, 360)));
    addChild(godPortal, 2);

    m_arMonster.clear();
    // Slots count from 1 and the places from 0, hence the slot - 1; the loop's limit must match
    // the number of places.
    for (int slot = 1; slot <= 5; ++slot) {
        const MonsterItem* monster = SkillManager::getInstance()->GetMonsterItem(slot);
        const std::string stem = monster != nullptr ? monster->strMonsterImg : "";
        eng::Sprite* sprite = AddFigure(this, stem + "1.png", kMonsterPlaces[slot - 1], Frames(stem, {1, 2, 3}));
        // Monsters stay hidden on the title screen and fade in when PlayGame sends them off.
        sprite->setOpacity(0);
        // Only enabled ones join the list, so an index in it is not a slot: with slots 1 and 4
        // enabled they are at 0 and 1. The others stay invisible.
        if (monster != nullptr && monster->bEnable) m_arMonster.pushBack(sprite);
    }

    const float width = getContentSize().width;
    auto start = MakeStartButton(Text("gamestart", "Game Start"), [this](eng::Ref* s) { PlayGame(s); });
    start->setPosition(width / 2, kStartY);
    m_pStartBtn = start.get();
    std::vector<eng::RefPtr<eng::MenuItem>> buttons = {start};
    if (!GameHelper::getInstance()->isSignInGooglePlus()) {
        auto login = eng::MenuItemImage::create("gamegi_bt.png", "gamegi_bt_t.png",
                                                [this](eng::Ref* s) { PlayLogin(s); });
        // No blank fallback as for the start button: without its picture the log-in is left out,
        // and the game can still be started.
        if (login) {
            login->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE_BOTTOM);
            // Start's top edge is at 60 plus its height and this button at 73 plus the same
            // height, so the gap is 13 for any start picture.
            login->setPosition(width / 2, start->getContentSize().height + kLoginAboveStart);
            login->runAction(eng::RepeatForever::create(eng::Sequence::create(
                eng::MoveBy::create(0.5f, eng::Vec2(0, 5)), eng::MoveBy::create(0.5f, eng::Vec2(0, -5)))));
            m_pLoginBtn = login.get();
            buttons.push_back(login);
        }
    }
    auto menu = eng::Menu::createWithArray(buttons);
    menu->setPosition(eng::Vec2::ZERO);
    addChild(menu, kZButtons);

    KestuCommon::getInstance()->ScreenCapture();
}

// ---------------------------------------------------------------------------
// Start

void Main::PlayGame(eng::Ref* sender) {
    GameHelper* helper = GameHelper::getInstance();
    // The flag stays set for the life of this layer, so a second tap during the walk cannot start
    // the actions or the battle twice.
    if (m_bStarted || helper->bPopupOpen || m_pStartBtn == nullptr) return;
    m_bStarted = true;
    const GameHelperData* data = Data();
    // The id is settled before the walk, ahead of GoMainReal's InsertUserData 3.5 s later. A
    // missing record takes the second way.
    if (data != nullptr && data->bIdFix) {
        helper->MakeUserId();
    } else {
        helper->GetUserIdFromOS();
    }
    KestuCommon::getInstance()->PlayEffect("btn.wav");

    m_pWorker1->runAction(IntoPortal(1.0f, kWorkerDoor));
    m_pWorker2->runAction(IntoPortal(1.5f, kWorkerDoor));
    m_pMan->runAction(IntoPortal(0.8f, kPortalDoor));
    m_pWoman->runAction(IntoPortal(1.2f, kPortalDoor));
    // This action sets the time of the scene change: 0.4 + 1.1 + 0.5 for the fade + 1.5 = 3.5 s.
    // The man, the woman and the workers are through within 2 s, and the fifth monster after 0.5 +
    // 0.5 + 1.5 + 0.5 = 3 s. A longer walk for any of them needs a longer wait here.
    m_pSummon->runAction(eng::Sequence::create(eng::DelayTime::create(0.4f), IntoPortal(1.1f, kPortalDoor),
                                               eng::DelayTime::create(1.5f),
                                               eng::CallFuncN::create([this](eng::Node* n) { GoMainReal(n); })));
    for (size_t i = 0; i < m_arMonster.size(); ++i) {
        // Each monster takes 0.1 s longer than the one before it, from 1.1 s for the first to 1.5
        // s for a fifth, so they reach the door one after another.
        const float walk = 1.0f + 0.1f * static_cast<float>(i + 1);
        m_arMonster.at(i)->runAction(eng::Sequence::create(eng::DelayTime::create(kAppear),
                                                           eng::FadeIn::create(kAppear), IntoPortal(walk, kMonsterDoor)));
    }
}

void Main::OpenBattle() {
    // Counted before the battle scene is created. A direct game comes through here too and counts
    // the same.
    if (GameHelperData* data = Data()) data->nGameCount = NextGameCount(data->nGameCount);
    eng::Director::getInstance()->replaceScene(Game::createScene());
}

void Main::GoMainReal(eng::Node* sender) {
    // These resets belong to a normal start and are done before the battle scene is built.
    // GoDirectGame leaves them out, so a direct game keeps the hit points and stage it was set up
    // with.
    SkillManager::getInstance()->MakeAllMonsterNotBattle();
    StatManager::getInstance()->ChargeHP();
    GameLogicManager::getInstance()->ResetStage();
    ServerHelper::getInstance()->InsertUserData();
    OpenBattle();
}

void Main::GoDirectGame(float dt) {
    // Cleared before leaving; otherwise the next title scene would pass straight through to a
    // battle again.
    GameHelper::getInstance()->bDirectGame = false;
    OpenBattle();
}

void Main::PlayLogin(eng::Ref* sender) {
    GameHelper* helper = GameHelper::getInstance();
    // Keeps the log-in from opening over a popup that is already up.
    if (helper->bPopupOpen) return;
    helper->GoogleLogIn(this, false);
}

// ---------------------------------------------------------------------------
// Back key

void Main::onKeyReleased(eng::KeyCode key, eng::Event* event) {
    if (key != eng::KeyCode::BACK) return;
    GameHelper* helper = GameHelper::getInstance();
    // One press handles one thing, the first found in this order. A toast is therefore closed
    // before a selection popup, and that before the cloud, settings and pause screens; a new layer
    // has to be placed here according to what it covers.
    if (getChildByTag(kTagGoogleScreen) != nullptr) {
        helper->HideScreenForGoogle();
    } else if (eng::Node* toast = getChildByTag(GameHelper::kTagToast)) {
        helper->ToastClose(toast);
    } else if (getChildByTag(GameHelper::kTagSelect) != nullptr) {
        helper->ClosePopup(this);
    } else if (GameHelper::CheckTagShowing(this, GameHelper::kTagGoogleOrCloud)) {
        helper->GoogleGameClose(this);
    } else if (GameHelper::CheckTagShowing(this, GameHelper::kTagSetting)) {
        helper->SettingClose(this);
    } else if (!GameHelper::CheckTagShowing(this, GameHelper::kTagPause)) {
        // Reached when none of the above is showing: the back key then opens the pause popup.
        helper->PausePopup(this, true);
    } else {
        // With the pause popup already up, another press goes to PauseRight instead of opening a
        // second one.
        helper->PauseRight(this);
    }
}
