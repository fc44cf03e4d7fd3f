/*
 * Sends taps and single touches into a running battle and checks who reacts: the man, the woman,
 * the summoner or the paused scene. Where a test has several cases, it resets the director and
 * starts a new game for each, so no destination or zombie carries over. Skills are made ready
 * before the taps on heroes, so a skill that stays unused was held back by the rule under test.
 * Results are read from the hero state, the stat manager and the helper data.
 */
#include <gtest/gtest.h>

#include "game/persistence/data_interface.h"
#include "tests/heroes/hero_fixture.h"

namespace {

// The cases lie on both sides of two edges. A tap at 357 does nothing and one at 358 moves the
// man; the mark still shows at 528.5 but not at 529, where he walks all the same.
TEST_F(HeroTest, ATapOnTheFieldSendsTheManThere) {
    struct Case {
        float y;
        bool moves;
        bool mark;
    };
    for (const Case c : {Case{357.0f, false, false}, Case{358.0f, true, true}, Case{528.5f, true, true},
                         Case{529.0f, true, false}}) {
        SCOPED_TRACE(c.y);
        director()->reset();
        StartQuiet(Mode::Normal);
        const eng::Vec2 at(300, c.y);
        Tap(at);
        EXPECT_EQ(Hero().DestFlag(), c.moves);
        if (c.moves) {
            EXPECT_EQ(Hero().Dest(), at);
        }
        EXPECT_EQ(ChildNamed("tap_mark") != nullptr, c.mark);
        // Read after the tap but before any frame, so the six steps below account for the whole
        // change in x.
        const eng::Vec2 start = game_->GetMan()->getPosition();
        Step(6);
        EXPECT_EQ(game_->GetMan()->getPositionX() > start.x, c.moves);
    }
}

TEST_F(HeroTest, AnOpenTutorialWindowBlocksTaps) {
    StartQuiet(Mode::Normal);
    ReadySkills();
    // The skills are ready and both taps would count in an open field, so the popup flag alone has
    // to stop them.
    helper()->bPopupOpen = true;
    Tap(CentreOf(game_->GetMan()));
    Tap(eng::Vec2(300, 450));
    EXPECT_FALSE(Hero().ManSkill());
    EXPECT_FALSE(Hero().DestFlag());
}

// The edge here is not that of walking: 357.0 already resumes the scene, though a tap at that
// height does not send the man off.
TEST_F(HeroTest, ATouchThatBeginsOnTheFieldResumesAPausedScene) {
    struct Case {
        float y;
        bool resumes;
    };
    for (const Case c : {Case{356.5f, false}, Case{357.0f, true}}) {
        SCOPED_TRACE(c.y);
        director()->reset();
        StartQuiet(Mode::Normal);
        game_->GamePause();
        // Only the first half of a touch is sent before the check, because resuming must not wait
        // for the finger to lift. The end follows so that touch 0 does not stay down.
        director()->getEventDispatcher()->dispatchTouchBegan(0, eng::Vec2(300, c.y));
        EXPECT_EQ(game_->IsPaused(), !c.resumes);
        director()->getEventDispatcher()->dispatchTouchEnded(0, eng::Vec2(300, c.y));
    }
}

TEST_F(HeroTest, ATapOnTheSummonerCallsAZombieUntilTheStageGoal) {
    struct Case {
        bool goalReached;
        int guideBefore;
        int guideAfter;
    };
    for (const Case c : {Case{false, 1, 2}, Case{true, 1, 1}}) {
        SCOPED_TRACE(c.goalReached);
        director()->reset();
        StartQuiet(Mode::Normal);
        GameLogicData* stage = logic()->GetGameLogicData();
        // At the goal the tap adds no zombie, leaves the guide at 1 and schedules no guide step.
        // Below it, a zombie comes and the guide goes from 1 to 2.
        stage->nStageZombieNum = c.goalReached ? logic()->GetGoalStageZombieNum() : 0;
        helper()->GetGameHelperData()->nSummonGuide = c.guideBefore;
        Tap(CentreOf(game_->GetSummon()));
        EXPECT_EQ(!game_->GetZombieList().empty(), !c.goalReached);
        EXPECT_EQ(helper()->GetGameHelperData()->nSummonGuide, c.guideAfter);
        EXPECT_EQ(game_->isScheduled("GuideSummon"), !c.goalReached);
        EXPECT_FALSE(Hero().DestFlag());  // the man stays either way
    }
}

TEST_F(HeroTest, InTheRunGameATapOnAHeroOnlyMovesTheMan) {
    StartQuiet(Mode::Run);
    ReadySkills();
    Tap(CentreOf(game_->GetMan()));
    Tap(CentreOf(game_->GetWoman()));
    EXPECT_FALSE(Hero().ManSkill());
    EXPECT_FALSE(Hero().Magic());
    // Both skills must still be ready: the taps may not use them up without firing.
    EXPECT_TRUE(StatManager::getInstance()->IsManSkillOk());
    EXPECT_TRUE(StatManager::getInstance()->IsWomanSkillOk());
    EXPECT_TRUE(Hero().DestFlag());
}

TEST_F(HeroTest, ATapWhereTheHeroesOverlapFiresBothSkills) {
    StartQuiet(Mode::Normal);
    ReadySkills();
    Hero().AddZombie(eng::Vec2(300, 400), 1000);
    eng::Sprite* man = game_->GetMan();
    // He stands 20 to the side of the woman, so the tap at (30, 20) from her is (10, 20) from him
    // and falls on both.
    man->setPosition(game_->GetWoman()->getPosition() + eng::Vec2(20, 0));
    Tap(game_->GetWoman()->getPosition() + eng::Vec2(30, 20));
    EXPECT_TRUE(Hero().ManSkill());
    EXPECT_TRUE(Hero().Magic());
    EXPECT_TRUE(Hero().DestFlag());  // and he still walks to the tap
}

}  // namespace
