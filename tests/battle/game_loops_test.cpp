/*
 * Runs a real battle scene and checks what it builds for each game mode, how its missile clock
 * counts, where a frame puts each unit, and how popups and a restart are handled. Modes, bonuses
 * and saved values are set on the managers first, since StartBattle builds the scene from them.
 * After that a test either calls a scene method such as MisileRoop directly, which isolates that
 * one clock, or uses Step and StepSeconds to let whole frames run. Tests that loop over cases on
 * fresh scenes reset the director before each one, and Access() reaches the scene's private state.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/event_dispatcher.h"
#include "game/economy/stat_manager.h"
#include "game/economy/treasure_manager.h"
#include "game/persistence/data_interface.h"
#include "game/ui/top_layer.h"
#include "tests/battle/battle_fixture.h"

namespace {

enum class Mode { Normal, Run, Summon, Raid };

// Clears every mode flag before setting one, so two modes are never on together; Normal is simply
// the state with no flag set. Call it before StartBattle, because the scene reads the mode while
// it is being built.
void SetMode(Mode mode) {
    GameLogicManager* logic = GameLogicManager::getInstance();
    logic->ClearGameModes();
    if (mode == Mode::Run) logic->SetRunGame(true);
    if (mode == Mode::Summon) logic->SetSummonGame(true);
    if (mode == Mode::Raid) logic->SetRaidGame(true);
}

// The "WOMAN_SPEED" treasure found at a value.
void SetWomanSpeed(int value) {
    // The loop does not stop at the first match, so every entry of this type gets the value; with
    // no match nothing changes.
    for (const auto& t : TreasureManager::getInstance()->GetTreasureData()->arTreasureList) {
        if (t->strTreasure_type == "WOMAN_SPEED") {
            t->bEnable = true;
            t->nVal = value;
        }
    }
}

TEST_F(BattleTest, EachModeBuildsItsHeroesTabAndClocks) {
    struct Case {
        Mode mode;
        // `man` stands for the man and the woman together, and `clocks` covers only MisileRoop,
        // because OneSecRoop is expected in all four modes.
        bool man, summon, circle, clocks, runHere, summonHere;
        MAIN_BOTTUN_BTN_TYPE tab;
    };
    const Case cases[] = {
        {Mode::Normal, true, true, true, true, false, false, MAIN_BOTTUN_BTN_TYPE_STAT},
        {Mode::Run, true, false, false, false, true, false, MAIN_BOTTUN_BTN_TYPE_STAT},
        {Mode::Summon, false, true, false, false, false, true, MAIN_BOTTUN_BTN_TYPE_MONSTER},
        {Mode::Raid, true, true, true, true, false, false, MAIN_BOTTUN_BTN_TYPE_TREASURE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        director()->reset();
        SetMode(c.mode);
        Game* game = StartBattle();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->GetMan() != nullptr, c.man);
        EXPECT_EQ(game->GetWoman() != nullptr, c.man);
        EXPECT_EQ(game->GetSummon() != nullptr, c.summon);
        EXPECT_EQ(game->GetCircle() != nullptr, c.circle);
        EXPECT_TRUE(game->isScheduled("OneSecRoop"));  // the run and summon games: from the first banner
        EXPECT_EQ(game->isScheduled("MisileRoop"), c.clocks);
        EXPECT_EQ(game->IsRunGameHere(), c.runHere);
        EXPECT_EQ(game->IsSummonGameHere(), c.summonHere);
        EXPECT_EQ(Access().SelectedTab(), c.tab);

        EXPECT_TRUE(helper()->bBattleActive);
        EXPECT_FALSE(helper()->bTitleActive);
        ASSERT_NE(helper()->pTopLayer, nullptr);
        EXPECT_EQ(helper()->pTopLayer->getParent(), game);
        // The popups added in the tests further down use order 9000, which keeps them above this
        // layer.
        EXPECT_EQ(helper()->pTopLayer->getLocalZOrder(), 7000);
    }
}

TEST_F(BattleTest, ARaidStartsAtTheBestRaidLevel) {
    struct Case {
        int bestRun3;
        int level;
    };
    // The level is taken from the saved best when the scene is built, so nBestRun3 has to be set
    // before StartBattle. A best of 0 still starts at level 1, and that 1 is written back as the
    // new best; a best of 7 starts at 7 and stays 7.
    for (const Case c : {Case{0, 1}, Case{7, 7}}) {
        director()->reset();
        logic()->GetGameLogicData()->nBestRun3 = c.bestRun3;
        SetMode(Mode::Raid);
        StartBattle();
        EXPECT_EQ(Access().ModeLevel(), c.level);
        EXPECT_EQ(logic()->GetGameLogicData()->nBestRun3, c.level);
    }
}

TEST_F(BattleTest, ComingBackToAListOpensItsTabOnce) {
    // Without this flag a normal battle opens on the STAT tab, as the mode table above shows.
    // Building the scene uses the flag up, so a later battle does not open on the monster tab
    // again.
    helper()->bBackToMonsterList = true;
    StartBattle();
    EXPECT_EQ(Access().SelectedTab(), MAIN_BOTTUN_BTN_TYPE_MONSTER);
    EXPECT_FALSE(helper()->bBackToMonsterList);
}

TEST_F(BattleTest, TheWomanShootsOnTheWomanSpeedCadence) {
    struct Case {
        int bonus;
        size_t shotsIn90Ticks;  // 9 seconds
    };
    // With no bonus a missile leaves every 10 ticks, so 90 ticks give 9. A bonus of 30 gives 10
    // shots, which fits a gap of 9 ticks, and 100 halves the gap to 5 ticks for 18 shots. 250
    // gives 18 as well, so the gap gets no shorter than that.
    const Case cases[] = {{0, 9}, {30, 10}, {100, 18}, {250, 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bonus);
        director()->reset();
        Application::InitSetting();
        // Set after InitSetting, so that call cannot overwrite the bonus, and before the first
        // tick that depends on it.
        SetWomanSpeed(c.bonus);
        Game* game = StartBattle();
        for (int i = 0; i < 90; ++i) game->MisileRoop(0.1f);
        EXPECT_EQ(game->GetMisileList().size(), c.shotsIn90Ticks);
    }
}

TEST_F(BattleTest, AMissileLeavesFromTheWomansHand) {
    Game* game = StartBattle();
    // The call below raises the count from 9 to 10, the first tick on which a missile is due
    // without a speed bonus.
    Access().SetMisileTickCount(9);
    game->MisileRoop(0.1f);
    ASSERT_EQ(game->GetMisileList().size(), 1u);
    eng::Sprite* misile = game->GetMisileList().front();
    EXPECT_EQ(misile->getTag(), Game::kTagLive);
    EXPECT_EQ(misile->getPosition(), game->GetWoman()->getPosition() + eng::Vec2(25, 41));

    // During a magic no missile leaves, even when one is due.
    Access().SetMagic(true);
    // 19 becomes 20, the next multiple of 10, so only the magic can be what holds this missile
    // back.
    Access().SetMisileTickCount(19);
    game->MisileRoop(0.1f);
    EXPECT_EQ(game->GetMisileList().size(), 1u);
}

TEST_F(BattleTest, TheMissileTickCountWrapsAfter999999998) {
    Game* game = StartBattle();
    // Each call adds one: 999999997 becomes 999999998, and the next call starts again at 0 instead
    // of reaching 999999999. This keeps the count far below the limit of an int.
    Access().SetMisileTickCount(999999997);
    game->MisileRoop(0.1f);
    EXPECT_EQ(game->GetMisileTickCount(), 999999998);
    game->MisileRoop(0.1f);
    EXPECT_EQ(game->GetMisileTickCount(), 0);
}

TEST_F(BattleTest, APausedSceneStandsStill) {
    Game* game = StartBattle();
    StepSeconds(3);  // the man has started his first walk
    game->GamePause();
    const int misileTicks = game->GetMisileTickCount();
    const eng::Vec2 man = game->GetMan()->getPosition();
    const eng::Vec2 woman = game->GetWoman()->getPosition();
    const size_t misiles = game->GetMisileList().size();

    // Two seconds would be about twenty missile ticks in a running scene, enough to change the
    // count and launch missiles if the pause let anything through.
    StepSeconds(2);
    EXPECT_TRUE(game->IsPaused());
    EXPECT_EQ(game->GetMisileTickCount(), misileTicks);
    EXPECT_EQ(game->GetMan()->getPosition(), man);
    EXPECT_EQ(game->GetWoman()->getPosition(), woman);
    EXPECT_EQ(game->GetMisileList().size(), misiles);

    game->GameResume();
    StepSeconds(1);
    EXPECT_GT(game->GetMisileTickCount(), misileTicks);
    EXPECT_NE(game->GetWoman()->getPosition(), woman);
}

TEST_F(BattleTest, TheStageOverFlagSilencesTheMissileClock) {
    Game* game = StartBattle();
    Access().SetStageOver(true);
    game->MisileRoop(0.1f);
    game->MisileRoop(0.1f);
    // The count itself stays at 0, so the flag stops the counting and not just the shot.
    EXPECT_EQ(game->GetMisileTickCount(), 0);
}

TEST_F(BattleTest, MonstersAreKeptOnTheirPartOfTheRoadInTheSameFrame) {
    struct Case {
        eng::Vec2 at;
        eng::Vec2 after;
    };
    // The limits are x 300 and y 390 to 513. A monster past a limit is put one point inside it, so
    // 350 becomes 299, 600 becomes 512 and 300 becomes 391. Both axes are corrected in the same
    // frame, as the second case shows.
    const Case cases[] = {
        {{350, 450}, {299, 450}},
        {{301, 600}, {299, 512}},
        {{350, 300}, {299, 391}},
        {{300, 513}, {300, 513}},  // both limits themselves are allowed
        {{300, 390}, {300, 390}},
    };
    for (bool stageOver : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << stageOver << " " << c.at.x << "," << c.at.y);
            director()->reset();
            Game* game = StartBattle();
            Access().SetStageOver(stageOver);
            // Already walking, so this frame only corrects it.
            SkillManager::getInstance()->GetMonsterItem(1)->bMoving = true;
            eng::Sprite* monster = Access().AddBattleMonster(1, c.at);
            Step();
            EXPECT_EQ(monster->getPosition(), c.after);
            // Depth follows y: a monster at y 391 gets order 609 and one at y 512 gets 488, so
            // units lower on the screen are drawn in front.
            EXPECT_EQ(monster->getLocalZOrder(), 1000 - static_cast<int>(c.after.y));
            (void)game;
        }
    }
}

TEST_F(BattleTest, AMonsterShadowAndAuraFollowIt) {
    Game* game = StartBattle();
    SkillManager::getInstance()->GetMonsterItem(1)->bMoving = true;
    eng::Sprite* monster = Access().AddBattleMonster(1, {200, 450});
    auto shadow = KestuCommon::GetSprite("Shadow_Couple.png");
    auto aura = KestuCommon::GetSprite("monster_effect.png");
    // Nothing but the tag links these sprites to the monster: for slot 1 the frame step looks for
    // the shadow under 101 and the aura under 111.
    game->addChild(shadow, 0, 101);
    game->addChild(aura, 0, 111);
    Step();
    EXPECT_EQ(shadow->getPosition(), eng::Vec2(200, 450 - shadow->getContentSize().height / 3));
    EXPECT_EQ(shadow->getLocalZOrder(), 1000 - 450 - 30);
    const eng::Size m = monster->getContentSize();
    EXPECT_EQ(aura->getPosition(), eng::Vec2(200 + m.width / 2, 450 + m.height / 2));
    // The scale makes the aura twice as tall as the monster, whatever the size of either image.
    // With the monster at order 550, the aura at 540 and the shadow at 520, both stay behind it.
    EXPECT_FLOAT_EQ(aura->getScale(), 2 * m.height / aura->getContentSize().height);
    EXPECT_EQ(aura->getLocalZOrder(), 1000 - 450 - 10);
}

TEST_F(BattleTest, AnIdleMonsterHeadsForARandomPointWhenNoZombieIsOut) {
    Game* game = StartBattle();
    // The points are random, so many draws are checked against the allowed range instead of one
    // exact value.
    for (int i = 0; i < 200; ++i) {
        const eng::Vec2 p = game->GetZombieRandomPosition();
        EXPECT_GE(p.x, 197);
        EXPECT_LE(p.x, 370);
        EXPECT_GE(p.y, 391);
        EXPECT_LE(p.y, 513);
    }
    MonsterItem* item = SkillManager::getInstance()->GetMonsterItem(1);
    item->bMoving = false;
    Access().AddBattleMonster(1, {200, 450});
    Step();
    EXPECT_TRUE(item->bMoving);
}

TEST_F(BattleTest, ARoamingMonsterTargetsALiveZombieOnScreen) {
    Game* game = StartBattle();
    // A zombie left from the wave could be picked as the target too, and the fixed answer below
    // would no longer hold.
    game->DestroyAllUnit(0);         // without the first wave
    Access().AddZombie({500, 450});  // beyond the visible width: 120 to its left
    for (int i = 0; i < 20; ++i) EXPECT_EQ(game->GetZombieRandomPosition(), eng::Vec2(380, 450));
}

TEST_F(BattleTest, TheManIsKeptOnTheField) {
    struct Case {
        eng::Vec2 at;
        eng::Vec2 after;
        bool destKept;
    };
    // 394 points wide: he stays two widths inside the right edge, which does not
    // cancel his walk; a correction of his y does.
    const Case cases[] = {
        {{380, 450}, {394 - 2 * 46, 450}, true},
        {{200, 300}, {200, 391}, false},
        {{200, 600}, {200, 512}, false},
        {{200, 450}, {200, 450}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        director()->reset();
        Game* game = StartBattle();
        eng::Sprite* man = game->GetMan();
        // The expected x of 302 in the first case is 394 - 2 * 46, so it only holds for a sprite
        // of this width.
        ASSERT_EQ(man->getContentSize().width, 46);
        // A walk still in progress would move him during the step and blur the corrected position.
        man->stopAllActions();
        man->setPosition(c.at);
        // SetDest also raises the destination flag, so finding it cleared after the step proves
        // that the correction cancelled the walk.
        Access().SetDest({300, 500});
        Step();
        EXPECT_EQ(man->getPosition(), c.after);
        EXPECT_EQ(Access().DestFlag(), c.destKept);
        EXPECT_EQ(man->getLocalZOrder(), 1000 - static_cast<int>(c.after.y));
    }
}

TEST_F(BattleTest, StageOverKeepsUnitsOnTheRoadAtTheirDepth) {
    Game* game = StartBattle();
    ZombieItem* zombie = Access().AddZombie({250, 600});
    Access().SetStageOver(true);
    game->GetMan()->stopAllActions();
    game->GetMan()->setPosition(100, 300);
    game->GetWoman()->stopAllActions();
    Step();
    // From 600 the zombie is brought back to 512, which gives order 1000 - 512 = 488; the man goes
    // from 300 up to 391 and gets 609.
    EXPECT_EQ(zombie->pSprite->getPositionY(), 512);
    EXPECT_EQ(zombie->pSprite->getLocalZOrder(), 488);
    EXPECT_EQ(game->GetMan()->getPositionY(), 391);
    EXPECT_EQ(game->GetMan()->getLocalZOrder(), 609);
    // The summoner stands beside the woman and the circle around him.
    const eng::Sprite* woman = game->GetWoman();
    const eng::Sprite* summon = game->GetSummon();
    EXPECT_EQ(summon->getPosition(), eng::Vec2(woman->getPositionX() - summon->getContentSize().width - 10,
                                               woman->getPositionY() - 5));
    EXPECT_EQ(game->GetCircle()->getLocalZOrder(), 1000 - static_cast<int>(game->GetCircle()->getPositionY()));
}

TEST_F(BattleTest, TheManFallsBesideTheWomanInDieMode) {
    Game* game = StartBattle();
    EXPECT_FALSE(game->IsManDieMode());
    // Die mode follows from the man's current HP, so it is true at once, while his move beside the
    // woman waits for the next frame.
    StatManager::getInstance()->GetStatItem(STAT_TYPE_MAN_HP)->nNowVal = 0;
    EXPECT_TRUE(game->IsManDieMode());
    game->GetWoman()->stopAllActions();
    Step();
    const eng::Sprite* woman = game->GetWoman();
    EXPECT_EQ(game->GetMan()->getPosition(),
              eng::Vec2(woman->getPositionX() + woman->getContentSize().width, woman->getPositionY()));
}

TEST_F(BattleTest, TheKillCountShowsDigitsUpToSevenPlaces) {
    Game* game = StartBattle();
    auto label = eng::Label::create();
    game->addChild(label);
    Access().SetKillLabel(label);
    StatData* stat = StatManager::getInstance()->GetStatData();
    // The largest number with seven digits is still written out in full; one more makes eight
    // digits and switches to the postfix form.
    stat->nDestroyZ = 9999999;
    game->UpdateZombieCnt();
    EXPECT_EQ(label->getString(), "9999999");
    stat->nDestroyZ = 10000000;
    game->UpdateZombieCnt();
    EXPECT_EQ(label->getString(), KestuCommon::TransNumberPostfix(10000000));
}

// Starts the battle in SetUp, so each test works on one scene through game_. The popups are bare
// nodes carrying the tag and name of real ones, which means any flag a real popup would raise must
// be set by the test.
class BackKeyTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        StartBattle();
    }
    void AddPopup(int tag, bool visible = true) {
        auto node = eng::Node::create();
        node->setVisible(visible);
        node->setName(GameHelper::kPopupName);
        game_->addChild(node, 9000, tag);
    }
    std::set<int> PopupTags() const {
        std::set<int> tags;
        for (int tag : {3, 4, 5, 6, 7, 10}) {
            if (game_->getChildByTag(tag) != nullptr) tags.insert(tag);
        }
        return tags;
    }
};

TEST_F(BackKeyTest, TheFirstMatchingPopupIsClosed) {
    struct Case {
        const char* name;
        std::vector<int> open;
        bool pauseHidden;
        std::set<int> left;
    };
    // One press closes at most one popup. The cases fix the order as 7, then 6, then 3, then 5,
    // where 5 counts only while visible; a lone 10 stays open.
    const Case cases[] = {
        {"toast first", {7, 6, 5}, false, {6, 5}},
        {"select before games service", {6, 3}, false, {3}},
        {"games service", {3, 5}, false, {5}},
        {"pause popup resumes", {5}, false, {}},
        {"a hidden pause popup is not showing", {5}, true, {5}},
        {"notice counts as a toast", {10}, false, {10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one scene, so what the last case left open must go first. The first
        // case, for example, leaves 6 and 5, which would change the result of the second.
        for (int tag : {3, 4, 5, 6, 7, 10}) game_->removeChildByTag(tag);
        for (int tag : c.open) AddPopup(tag, !(tag == 5 && c.pauseHidden));
        director()->getEventDispatcher()->dispatchKeyReleased(eng::KeyCode::BACK);
        EXPECT_EQ(PopupTags(), c.left);
    }
}

TEST_F(BackKeyTest, OtherKeysAreIgnored) {
    AddPopup(7);
    // ESCAPE and BACK are separate key codes, and popup 7 is one that BACK would close.
    director()->getEventDispatcher()->dispatchKeyReleased(eng::KeyCode::ESCAPE);
    director()->getEventDispatcher()->dispatchKeyReleased(eng::KeyCode::ENTER);
    EXPECT_EQ(PopupTags(), (std::set<int>{7}));
}

TEST_F(BackKeyTest, ClosingThePopupsClearsTheirFlags) {
    AddPopup(6);
    helper()->bPopupOpen = true;
    director()->getEventDispatcher()->dispatchKeyReleased(eng::KeyCode::BACK);
    EXPECT_FALSE(helper()->bPopupOpen);

    // Popup 6 must be gone by now, because it comes before 5 and would take this press. The press
    // also has to work while the director is paused, since it is what resumes play.
    AddPopup(5);
    helper()->bPausePopup = true;
    director()->pause();
    director()->getEventDispatcher()->dispatchKeyReleased(eng::KeyCode::BACK);
    EXPECT_FALSE(helper()->bPausePopup);
    EXPECT_FALSE(director()->isPaused());
}

TEST_F(BattleTest, ANoticeCloseResumesAndClearsThePopupFlags) {
    Game* game = StartBattle();
    // Tag 10 is added twice on purpose: getChildByTag returns a single node, so the null result
    // below shows that closing removed both.
    for (int tag : {6, 10, 10}) game->addChild(eng::Node::create(), 9000, tag);
    helper()->bPopupOpen = true;
    helper()->bPopupShown = true;
    director()->pause();
    game->ClosePopupG(nullptr);
    EXPECT_EQ(game->getChildByTag(6), nullptr);
    EXPECT_EQ(game->getChildByTag(10), nullptr);
    EXPECT_FALSE(helper()->bPopupOpen);
    EXPECT_FALSE(helper()->bPopupShown);
    EXPECT_FALSE(director()->isPaused());
}

TEST_F(BattleTest, RestartBuildsAFreshBattleInNormalPlay) {
    SetMode(Mode::Run);
    Game* game = StartBattle();
    ZombieItem* zombie = Access().AddZombie({250, 450});
    // This reference keeps the sprite alive after the scene drops it, so its parent can still be
    // asked for.
    eng::RefPtr<eng::Sprite> sprite = zombie->pSprite;
    // The units and the run mode are cleared during this call, but the new scene only takes over
    // in the next Step.
    game->RestartGameScene(0);
    EXPECT_EQ(sprite->getParent(), nullptr);
    EXPECT_TRUE(game->GetZombieList().empty());
    EXPECT_TRUE(logic()->IsNormalGame());
    Step();
    ASSERT_NE(Game::Current(), nullptr);
    // The old pointer is only compared here, not followed, because its scene may already have been
    // released.
    EXPECT_NE(Game::Current(), game);
    EXPECT_FALSE(Game::Current()->IsRunGameHere());
    // A run game has no summoner, so finding one confirms that the new scene was built for normal
    // play.
    EXPECT_NE(Game::Current()->GetSummon(), nullptr);
}

}  // namespace
