/*
 * Lays out two menus of corner buttons, both hidden at first, and runs a tick every second.
 * Show_TopMenu uses the menus that init builds, so init must have succeeded before it. The button
 * handlers share one gate: while GameHelper's bPopupOpen is set they return before any sound or
 * popup. The tick goes from outside services to the managers and then to the monsters' cool time,
 * returning early for a showing video or a paused game.
 */
#include "game/ui/top_layer.h"

#include <string>

#include "engine/core/director.h"
#include "game/common/battle_scene.h"
#include "game/common/kestu_common.h"
#include "game/economy/cool_time_manager.h"
#include "game/economy/quest_manager.h"
#include "game/economy/shop_manager.h"
#include "game/economy/skill_manager.h"
#include "game/economy/stat_manager.h"
#include "game/economy/treasure_manager.h"
#include "game/online/ad_manager.h"
#include "game/online/game_service_ids.h"
#include "game/persistence/stat_data.h"
#include "game/ui/game_helper.h"

namespace {

// At one tick a second the counter takes about 1157 days to get here; controll_time then restarts
// it at 1.
constexpr int kMaxTimeCount = 99999999;

// A corner button anchored at its bottom-left corner.
eng::RefPtr<eng::MenuItemImage> MakeCornerButton(const std::string& normal, const std::string& pressed,
                                                 eng::MenuCallback callback) {
    auto item = eng::MenuItemImage::create(normal, pressed, std::move(callback));
    if (item) item->setAnchorPoint(eng::Vec2(0.0f, 0.0f));
    return item;
}

// A missing button counts as 0 by 0 and Place skips it, so one that could not be created doesn't
// stop the rest of the layout.
eng::Size SizeOf(const eng::Node* node) { return node ? node->getContentSize() : eng::Size::ZERO; }

void Place(eng::Node* node, float x, float y) {
    if (node) node->setPosition(x, y);
}

eng::RefPtr<eng::Menu> MakeHiddenMenu(const std::vector<eng::RefPtr<eng::MenuItem>>& items) {
    auto menu = eng::Menu::createWithArray(items);
    menu->setPosition(eng::Vec2::ZERO);
    menu->setVisible(false);
    menu->setEnabled(false);
    return menu;
}

}  // namespace

eng::RefPtr<TopLayer> TopLayer::create() { return eng::make<TopLayer>(); }

bool TopLayer::init() {
    if (!Layer::init()) return false;
    m_pTitleMenu = nullptr;
    m_pGameMenu = nullptr;
    Make_TopMenu_Box();
    m_nTimeCount = 0;
    schedule([this](float dt) { controll_time(dt); }, 1.0f, "controll_time");
    return true;
}

void TopLayer::Make_TopMenu_Box() {
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    // A corner button `right` points in from the right edge and 3 below the top,
    // with a ranking button 3 to its left; returns the corner button's position.
    auto placeCornerPair = [&visible](eng::Node* corner, eng::Node* rank, float right) {
        // Positions are bottom-left corners, so the button's own size comes off as well as the
        // margin. In a visible area of 480 by 800, a 60 by 60 corner button with right = 3 lands
        // at (417, 737), and a ranking button 50 wide at x = 417 - 50 - 3 = 364.
        const eng::Size size = SizeOf(corner);
        const eng::Vec2 at(visible.width - size.width - right, visible.height - size.height - 3.0f);
        Place(corner, at.x, at.y);
        Place(rank, at.x - SizeOf(rank).width - 3.0f, at.y);
        return at;
    };
    // Each menu gets a ranking button of its own, because a node can have only one parent.
    auto rankButton = [this] {
        return MakeCornerButton("Rank_AOS.png", "Rank_AOS_t.png", [this](eng::Ref* s) { TouchRank(s); });
    };

    auto setting = MakeCornerButton("Setting.png", "Setting_t.png", [this](eng::Ref* s) { TouchSetting(s); });
    auto titleRank = rankButton();
    const eng::Vec2 settingAt = placeCornerPair(setting, titleRank, 3.0f);
    auto cloud = MakeCornerButton("Cloud.png", "Cloud_t.png", [this](eng::Ref* s) { TouchCloud(s); });
    Place(cloud, settingAt.x, settingAt.y - SizeOf(cloud).height - 3.0f);
    auto titleMenu = MakeHiddenMenu({setting, titleRank, cloud});
    m_pTitleMenu = titleMenu.get();
    addChild(titleMenu, 0);

    auto pause = MakeCornerButton("Pause.png", "Pause_t.png", [this](eng::Ref* s) { TouchPause(s); });
    auto gameRank = rankButton();
    placeCornerPair(pause, gameRank, 6.0f);
    auto gameMenu = MakeHiddenMenu({pause, gameRank});
    m_pGameMenu = gameMenu.get();
    addChild(gameMenu, 0);
}

// Visibility and enabling switch together, so the menu that is out of sight does not answer
// touches either.
void TopLayer::Show_TopMenu(bool bTitle) {
    m_pTitleMenu->setVisible(bTitle);
    m_pTitleMenu->setEnabled(bTitle);
    m_pGameMenu->setVisible(!bTitle);
    m_pGameMenu->setEnabled(!bTitle);
}

void TopLayer::TouchSetting(eng::Ref*) {
    GameHelper* helper = GameHelper::getInstance();
    if (helper->bPopupOpen) return;
    KestuCommon::getInstance()->PlayEffect("btn1.wav");
    helper->SettingPopup(getParent());
}

void TopLayer::TouchCloud(eng::Ref*) {
    GameHelper* helper = GameHelper::getInstance();
    if (helper->bPopupOpen) return;
    KestuCommon::getInstance()->PlayEffect("btn1.wav");
    helper->CloudPopup(getParent());
}

void TopLayer::TouchPause(eng::Ref*) {
    GameHelper* helper = GameHelper::getInstance();
    if (helper->bPopupOpen) return;
    KestuCommon::getInstance()->PlayEffect("btn1.wav");
    helper->PausePopup(getParent(), false);
}

// The kill count goes out first, signed in or not; only then does the sign-in state choose between
// the board and GoogleGamePopup. Without stat data the score sent is 0.
void TopLayer::TouchRank(eng::Ref* sender) {
    GameHelper* helper = GameHelper::getInstance();
    if (helper->bPopupOpen) return;
    const StatData* stat = StatManager::getInstance()->GetStatData();
    const long long kills = stat ? static_cast<long long>(stat->nDestroyZ) : 0;
    helper->RecordScore(std::to_string(kills), GameServiceIds::Get().leaderboardKills);
    if (helper->isSignInGooglePlus()) {
        helper->GoRank(sender);
    } else {
        helper->GoogleGamePopup(getParent());
    }
}

void TopLayer::controll_time(float dt) {
    m_nTimeCount += 1;
    // These polls stay above the video return, since a reward, a cloud load or a sign-in can still
    // be pending while a video shows.
    AdManager::getInstance()->CheckVideoReward();
    CoolTimeManager::getInstance()->ControllCoolTime(dt);
    GameHelper* helper = GameHelper::getInstance();
    helper->CheckLoadDataForCloud();
    helper->CheckGoogleLoginDoingStatus();
    if (helper->bVideoShowing) return;

    QuestManager::getInstance()->CheckBtnEnable();
    StatManager::getInstance()->CheckBtnEnable();
    TreasureManager::getInstance()->CheckBtnEnable();
    SkillManager::getInstance()->CheckBtnEnable();

    StatManager::getInstance()->ManWomanSkillCoolTimeCheck();
    StatManager::getInstance()->CheckCoolTime();
    QuestManager::getInstance()->CheckCoolTime();
    TreasureManager::getInstance()->CheckCoolTime();
    SkillManager::getInstance()->CheckCoolTime();
    ShopManager::getInstance()->CheckCoolTime();

    // A pause holds back only the monsters' cool time and the counter's wrap; the managers' checks
    // above have already run.
    if (helper->pGame->IsPaused()) return;
    SkillManager::getInstance()->AllMonsterCoolTimeDo();
    if (m_nTimeCount > kMaxTimeCount) m_nTimeCount = 1;
}
