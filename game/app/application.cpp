/*
 * Drives the game through its life on the device: launch, going to the background, coming back.
 * Launch wires the common services to switches kept in the records, sizes the view, loads every
 * manager through InitSetting and then runs the intro scene. Going to the background saves all
 * records and schedules one reminder before pausing, and coming back undoes the pause except where
 * a popup still holds a battle. InitSetting and SaveDataAll are static and work without an
 * Application object; InitSetting also registers the object through which lower folders reload,
 * save or change scene.
 */
#include "game/app/application.h"

#include <algorithm>

#include "engine/services/audio.h"
#include "engine/services/log.h"
#include "engine/services/message_box.h"
#include "game/app/intro.h"
#include "game/app/main_scene.h"
#include "game/common/kestu_common.h"
#include "game/common/whole_game.h"
#include "game/economy/cool_time_manager.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/money_manager.h"
#include "game/economy/quest_manager.h"
#include "game/economy/score_manager.h"
#include "game/economy/shop_manager.h"
#include "game/economy/skill_manager.h"
#include "game/economy/stat_manager.h"
#include "game/economy/treasure_manager.h"
#include "game/online/ad_manager.h"
#include "game/online/server_helper.h"
#include "game/persistence/data_interface.h"
#include "game/ui/game_helper.h"

namespace {

// The Application constructed last, not owned here. Null before the first is built and after that
// one is destroyed, so users inside this code test it first.
Application* g_application = nullptr;

// The whole-game operations as the folders below the application reach them.
class ApplicationWholeGame final : public WholeGame {
public:
    // The Application:: prefix matters in these overrides: without it the call would find the
    // override of the same name and recurse without end.
    void InitSetting() override { Application::InitSetting(); }
    void SaveDataAll() override { Application::SaveDataAll(); }
    std::string DataForClude() override { return Application::DataForClude(); }
    bool LoadDataByCloud(const std::string& bundle) override { return Application::LoadDataByCloud(bundle); }
    void ReplaceWithIntro() override { eng::Director::getInstance()->replaceScene(Intro::createScene()); }
    void ReplaceWithTitle() override { eng::Director::getInstance()->replaceScene(Main::createScene()); }
};
// Registered by address in InitSetting, so it has static storage and stays valid for as long as
// the game runs.
ApplicationWholeGame g_wholeGame;

// The reminder when every timer has run out: a day and ten minutes later.
constexpr int kIdleReminderSeconds = 87000;
constexpr int kTimerReminderTag = 1;
constexpr int kIdleReminderTag = 90;

}  // namespace

Application::Application() { g_application = this; }

Application::~Application() {
    // Cleared only by the object it points to; destroying an older Application leaves a newer one
    // registered.
    if (g_application == this) g_application = nullptr;
}

Application* Application::getInstance() {
    return g_application;
}

void Application::initSurfaceAttributes() {
    eng::SurfaceAttributes attrs;
    attrs.red = 8;
    attrs.green = 8;
    attrs.blue = 8;
    attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    eng::Application::setSurfaceAttributes(attrs);
}

// Chooses by height over width. 768x1024 gives 1.33 and 640x960 exactly 1.5, both SHOW_ALL;
// 1080x1920 gives 1.78, so EXACT_FIT. A width of zero or less answers SHOW_ALL before the
// division.
eng::ResolutionPolicy Application::FitPolicyFor(const eng::Size& visibleSize) {
    if (visibleSize.width <= 0.0f) return eng::ResolutionPolicy::SHOW_ALL;
    const float ratio = visibleSize.height / visibleSize.width;
    return ratio <= 1.5f ? eng::ResolutionPolicy::SHOW_ALL : eng::ResolutionPolicy::EXACT_FIT;
}

bool Application::applicationDidFinishLaunching() {
    eng::Director* director = eng::Director::getInstance();
    KestuCommon* common = KestuCommon::getInstance();

    // The switches the common services read live in records loaded below; they
    // are read at every call, so wiring them first is safe.
    common->SetSoundOnSource([] {
        // Until the helper record exists, sound counts as on; InitSound below runs before
        // InitSetting, so the lambda has to cope with null.
        const GameHelperData* d = GameHelper::getInstance()->GetGameHelperData();
        return d == nullptr || d->bSound;
    });
    common->SetPushOffSource([] {
        // The opposite default to sound: with no record yet, push is not off.
        const GameHelperData* d = GameHelper::getInstance()->GetGameHelperData();
        return d != nullptr && d->bPush;
    });
    common->SetVideoShowingSource([] { return GameHelper::getInstance()->bVideoShowing; });

    // A view that already exists is kept, not replaced.
    if (!director->hasView()) director->createView("My Game");
    director->setSearchPaths({"hd"});
    director->setAnimationInterval(1.0 / 60.0);
    common->SetScreenShotFileName("cp_screenshot_1.jpg");
    common->InitSound();

    // Measured before the design resolution changes what "visible" means.
    const eng::Size visible = director->getVisibleSize();
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight, FitPolicyFor(visible));
    // The smaller of the two ratios is used, so height and width share one scale.
    director->setContentScaleFactor(std::min(kResourceHeight / kDesignHeight, kResourceWidth / kDesignWidth));

    InitSetting();
    const std::string damaged = GameData::DamagedStoreCopy();
    if (!damaged.empty()) {
        eng::messageBox(KestuCommon::FormatText(KestuCommon::GetStringFromKey(
                                                    "store_damaged",
                                                    "The saved game was damaged. Everything that could be read was "
                                                    "kept; the damaged file is kept as %s."),
                                                damaged),
                        "Error");
    }
    GameData::WatchSaves();
    GameHelper::getInstance()->MakeUserId();
    // Works on the cool time record, so it has to follow InitSetting, and it runs before the first
    // scene can show a timer.
    CoolTimeManager::getInstance()->AdjustCoolTime();

    director->runWithScene(Intro::createScene());
    return true;
}

void Application::applicationDidEnterBackground() {
    CoolTimeManager* coolTime = CoolTimeManager::getInstance();
    // Comes before SaveDataAll so that whatever it changes in the record goes out with this save.
    // Saving precedes the pausing below because the system may end a background app without
    // another call.
    coolTime->SaveLastPrevTime();
    SaveDataAll();
    ServerHelper::getInstance()->InsertUserData();

    eng::Director* director = eng::Director::getInstance();
    director->stopAnimation();

    KestuCommon* common = KestuCommon::getInstance();
    const int gap = coolTime->GetRemainCoolTimeGapForLocalPush();
    // A gap of 600 schedules the timer reminder 600 seconds from now; zero or less means no timer
    // is running, and the idle reminder is set instead. Exactly one of the two is scheduled per
    // call.
    if (gap > 0) {
        common->SetLocalPush(gap, KestuCommon::GetStringFromKey("push_ment", "push_ment"), kTimerReminderTag);
    } else {
        common->SetLocalPush(kIdleReminderSeconds, KestuCommon::GetStringFromKey("push_ment2", "push_ment2"),
                             kIdleReminderTag);
    }

    director->pause();
    eng::Audio::instance().pauseAllEffects();
    eng::Audio::instance().pauseBackgroundMusic();
}

void Application::applicationWillEnterForeground() {
    eng::Director* director = eng::Director::getInstance();
    director->startAnimation();

    // A return to the foreground before the records are loaded skips the server request, whose
    // reply acts on them.
    if (m_bSettingsLoaded) ServerHelper::getInstance()->GetCurrentServerTime();

    GameHelper* helper = GameHelper::getInstance();
    // Behind the pause popup, or a window that stopped it, the battle stays
    // paused until the player closes them.
    if (!(helper->bBattleActive && helper->HoldsGame())) director->resume();

    const GameHelperData* d = helper->GetGameHelperData();
    // With the sound switch off, or no record, what was paused on the way out stays paused.
    if (d != nullptr && d->bSound) {
        eng::Audio::instance().resumeAllEffects();
        eng::Audio::instance().resumeBackgroundMusic();
    }

    // A stale flag is dropped; the one of a popup still on screen stays, or the
    // next return would run the battle behind it.
    if (!helper->bGoogleScreen && !helper->bVideoShowing && helper->bPausePopup && !helper->PausePopupShown())
        helper->bPausePopup = false;
}

// Can run again to reload every record, for example after a cloud bundle was applied. SaveDataAll
// lists the same eleven owners, so a new record needs a line in both.
void Application::InitSetting() {
    // From the first load on, the managers' saves and scene changes reach the application.
    WholeGame::Live().Set(&g_wholeGame);
    GameHelper::getInstance()->InitData();
    CoolTimeManager::getInstance()->InitData();
    MoneyManager::getInstance()->InitData();
    AdManager::getInstance()->InitData();
    ScoreManager::getInstance()->InitData();
    QuestManager::getInstance()->InitData();
    StatManager::getInstance()->InitData();
    TreasureManager::getInstance()->InitData();
    SkillManager::getInstance()->InitData();
    ShopManager::getInstance()->InitData();
    GameLogicManager::getInstance()->InitData();
    // Set last, once every manager has loaded. The null test is for callers that load the game
    // without an Application object.
    if (g_application != nullptr) g_application->m_bSettingsLoaded = true;
}

void Application::SaveDataAll() {
    // Save-all order; a record not created yet (before InitSetting) is skipped
    // so nothing overwrites a stored record with an empty one.
    DataInterface* records[] = {
        GameHelper::getInstance()->GetGameHelperData(),
        CoolTimeManager::getInstance()->GetCoolTimeData(),
        MoneyManager::getInstance()->GetMoneyData(),
        AdManager::getInstance()->GetAdData(),
        ScoreManager::getInstance()->GetScoreData(),
        QuestManager::getInstance()->GetQuestData(),
        StatManager::getInstance()->GetStatData(),
        TreasureManager::getInstance()->GetTreasureData(),
        SkillManager::getInstance()->GetSkillData(),
        ShopManager::getInstance()->GetShopData(),
        GameLogicManager::getInstance()->GetGameLogicData(),
    };
    // The saves between BeginSaveAll and EndSaveAll count as one, so the records cannot end up
    // from different moments. Keep the loop free of early exits, or the pair is left open.
    GameData::BeginSaveAll();
    for (DataInterface* record : records) {
        if (record != nullptr) record->SaveData();
    }
    // A failure is only logged; callers get no result and carry on.
    if (!GameData::EndSaveAll()) eng::logLine("SaveDataAll: the store did not commit; the previous save stays");
}
