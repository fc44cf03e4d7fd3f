/*
 * Plays out the heroes' fights in a real battle scene, advancing it frame by frame and checking
 * health, positions, animations and requested texts. Most tests start a quiet field, place their
 * own zombies, tap a hero and step the clock to just before and just after the moment something
 * should happen. Tests with several cases reset the director before each one and then build a new
 * scene. Sword, magic and treasure choices are made before the scene starts; skills are made ready
 * and zombies added once it exists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>
#include <string>

#include "tests/heroes/hero_fixture.h"

namespace {

// Where the man and the zombies meet: on the man's start, below the other heroes.
const eng::Vec2 kAtTheMan(40, 420);

// The man's current health, read afresh on each call so that a test can compare it before and
// after a blow.
double ManHP() { return StatManager::getInstance()->GetStatItem(STAT_TYPE_MAN_HP)->nNowVal; }

TEST_F(HeroTest, ADashDoublesTheMansBlowAndHeTakesNoneBack) {
    struct Case {
        bool dash;
        double zombieLoss;  // attack 10, doubled in the dash
        double manLoss;     // a blow of 50 against his defence of 4
    };
    // The same exchange without and with the dash. Walking, the zombie loses 10 and the man 50 - 4
    // = 46; dashing, the zombie loses 20 and the man nothing.
    for (const Case c : {Case{false, 10, 46}, Case{true, 20, 0}}) {
        SCOPED_TRACE(c.dash);
        director()->reset();
        StartQuiet(Mode::Normal);
        ReadySkills();
        if (c.dash) {
            // Puts up the skill icon (tag 60) first, so that the tap can be seen to remove it.
            game_->MakeSkillIconMan(false);
            ASSERT_NE(game_->GetMan()->getChildByTag(60), nullptr);
            Tap(CentreOf(game_->GetMan()));
            ASSERT_TRUE(Hero().ManSkill());
            EXPECT_EQ(Stats()->nManPastCoolTime, 0);
            EXPECT_EQ(game_->GetMan()->getChildByTag(60), nullptr);
        }
        const double before = ManHP();
        // With 1000 health the zombie survives either blow, and with no defence its loss equals
        // the man's full strike.
        ZombieItem* zombie = Hero().AddZombie(kAtTheMan, 1000, 0, 50);
        // A single frame, so that just one exchange is measured.
        Step();
        EXPECT_DOUBLE_EQ(1000 - zombie->nHP, c.zombieLoss);
        EXPECT_DOUBLE_EQ(before - ManHP(), c.manLoss);
    }
}

TEST_F(HeroTest, ADashOfMoreThanSixKillsEarnsThePraise) {
    struct Case {
        int kills;
        bool praise;
    };
    // Both sides of the limit: six kills are not enough, the seventh is.
    for (const Case c : {Case{6, false}, Case{7, true}}) {
        SCOPED_TRACE(c.kills);
        director()->reset();
        StartQuiet(Mode::Normal);
        ReadySkills();
        Tap(CentreOf(game_->GetMan()));
        // One point of health each, so a single blow fells them all in the next frame. They are
        // added after the tap so that their deaths fall within the dash.
        for (int i = 0; i < c.kills; ++i) Hero().AddZombie(kAtTheMan, 1);
        Step();
        EXPECT_EQ(Hero().LivingZombies(), 0);
        StepSeconds(0.9);  // three rounds of the dash frames
        EXPECT_FALSE(Hero().ManSkill());
        EXPECT_EQ(ChildNamed("praise") != nullptr, c.praise);
        // Either of the two praise texts may be chosen, so their requests are added up: one in
        // total with praise, none without.
        EXPECT_EQ(TextAsked("summon_wow1") + TextAsked("summon_wow2"), c.praise ? 1u : 0u);
    }
}

TEST_F(HeroTest, TheFallenManShowsHisNoticeOnceAndKeepsHisSkill) {
    StartQuiet(Mode::Normal);
    ReadySkills();
    StatManager::getInstance()->GetStatItem(STAT_TYPE_MAN_HP)->nNowVal = 0;
    // The spot is worked out once and tapped twice. The second tap comes while the toast is still
    // up and must not ask for the text again.
    const eng::Vec2 man = CentreOf(game_->GetMan());
    Tap(man);
    EXPECT_NE(game_->getChildByTag(GameHelper::kTagToast), nullptr);
    Tap(man);
    EXPECT_EQ(TextAsked("not_skill_man"), 1u);
    EXPECT_FALSE(Hero().ManSkill());
    // The refused taps must not use up the skill: its cool time still counts as complete.
    EXPECT_TRUE(StatManager::getInstance()->IsManSkillOk());
}

TEST_F(HeroTest, EachMagicLandsAndClearsOnItsOwnClock) {
    struct Case {
        int magic;
        float damageAfter;
        float clearAfter;
        const char* sound;
    };
    const Case cases[] = {
        {1, 1.0f, 2.5f, "fireball.mp3"}, {2, 1.4f, 2.0f, "wind.wav"},   {3, 1.1f, 2.0f, "thunder.wav"},
        {4, 1.5f, 2.5f, "ice.wav"},      {5, 2.0f, 2.5f, "dragon.mp3"}, {6, 1.5f, 3.0f, "fire.wav"},
        {7, 1.7f, 3.1f, "bigsword.mp3"}, {8, 1.9f, 2.5f, "blackhole.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.magic);
        director()->reset();
        // Chosen before the scene starts, so the scene is built with this magic selected.
        Stats()->nSelMagic = c.magic;
        StartQuiet(Mode::Normal);
        ReadySkills();
        // Magic attack 15 against a defence of 5.
        ZombieItem* zombie = Hero().AddZombie(eng::Vec2(300, 400), 1000, 5);
        Tap(CentreOf(game_->GetWoman()));
        ASSERT_TRUE(Hero().Magic());
        EXPECT_EQ(Stats()->nWomanPastCoolTime, 0);
        EXPECT_FALSE(Hero().MagicList().empty());
        EXPECT_EQ(TextAsked("woman_skill" + std::to_string(c.magic)), 1u);

        // Checks 0.05 s either side of each moment. For magic 1 the zombie still has 1000 at 0.95
        // s and 15 - 5 = 10 less at 1.05 s; the magic is still on at 2.45 s and gone at 2.55 s.
        StepSeconds(c.damageAfter - 0.05);
        EXPECT_DOUBLE_EQ(zombie->nHP, 1000);
        StepSeconds(0.1);
        EXPECT_DOUBLE_EQ(zombie->nHP, 990);
        StepSeconds(c.clearAfter - c.damageAfter - 0.1);
        EXPECT_TRUE(Hero().Magic());
        StepSeconds(0.1);
        EXPECT_FALSE(Hero().Magic());
        EXPECT_TRUE(Hero().MagicList().empty());
        // The node with tag 73 has to go with the magic, not stay behind in the scene.
        EXPECT_EQ(game_->getChildByTag(73), nullptr);
    }
}

TEST_F(HeroTest, WithNoZombieAliveTheWomanKeepsHerMagic) {
    StartQuiet(Mode::Normal);
    ReadySkills();
    // The zombie is still in the list but marked dead, so the magic must be refused by counting
    // living zombies and not by finding the list empty.
    Hero().AddZombie(eng::Vec2(300, 400), 10)->bDie = true;
    Tap(CentreOf(game_->GetWoman()));
    EXPECT_EQ(TextAsked("not_magic"), 1u);
    EXPECT_NE(game_->getChildByTag(GameHelper::kTagToast), nullptr);
    EXPECT_FALSE(Hero().Magic());
    EXPECT_TRUE(StatManager::getInstance()->IsWomanSkillOk());
}

TEST_F(HeroTest, AMagicOfMoreThanFourteenKillsEarnsThePraise) {
    struct Case {
        int kills;
        bool praise;
    };
    for (const Case c : {Case{14, false}, Case{15, true}}) {
        SCOPED_TRACE(c.kills);
        director()->reset();
        Stats()->nSelMagic = 1;
        StartQuiet(Mode::Normal);
        ReadySkills();
        // Spread 8 points apart, from y 395 up to 507 for the fifteenth, with one point of health
        // each so the magic kills them all at once.
        for (int i = 0; i < c.kills; ++i) Hero().AddZombie(eng::Vec2(300, 395 + 8.0f * i), 1);
        Tap(CentreOf(game_->GetWoman()));
        // One frame past the 1.0 s at which magic 1 lands. The praise is due right then, well
        // before the magic clears at 2.5 s.
        StepSeconds(1.0 + 1.0 / 60);
        EXPECT_EQ(Hero().LivingZombies(), 0);
        EXPECT_EQ(ChildNamed("praise") != nullptr, c.praise);
    }
}

TEST_F(HeroTest, TheWomanShootsOnHerCadenceButNeverDuringAMagic) {
    struct Case {
        int speed;  // "WOMAN_SPEED" per cent
        bool magic;
        size_t shots;  // in 9 s
    };
    // At 0 per cent she shoots once a second, 9 times in 9 s; at 100 per cent twice as often, 18
    // times. The last case has the full bonus but a magic under way, so no shot may appear.
    for (const Case c : {Case{0, false, 9}, Case{30, false, 10}, Case{100, false, 18}, Case{100, true, 0}}) {
        SCOPED_TRACE(c.speed);
        director()->reset();
        SetTreasure("WOMAN_SPEED", c.speed);
        // Not StartQuiet, which would also stop "MisileRoop"; only the one-second clock is stopped
        // here.
        Start(Mode::Normal);
        game_->unschedule("OneSecRoop");
        Hero().ClearZombies();
        // Sets the flag without casting. A real magic would end by itself within about three
        // seconds, while this one has to last all nine.
        Hero().SetMagic(c.magic);
        std::set<const eng::Sprite*> shot;
        std::vector<eng::RefPtr<eng::Sprite>> keep;  // so a spent missile's address is not reused
        // Three frames more than 9 s, so that a shot due right at the end is still counted.
        for (int frame = 0; frame < 9 * 60 + 3; ++frame) {
            Step();
            for (const auto& misile : game_->GetMisileList()) {
                // The list is read after each frame, and a missile seen before is not inserted
                // again, so each one counts once however long it flies.
                if (shot.insert(misile.get()).second) keep.push_back(misile);
            }
        }
        EXPECT_EQ(shot.size(), c.shots);
    }
}

TEST_F(HeroTest, TheManCrosses200PointsFasterWithTheSpeedTreasure) {
    struct Case {
        int speed;  // "MAN_MONSTER_SPEED" per cent
        double seconds;
    };
    // 200 points at 100 a second take 2 s; a bonus of 100 per cent doubles the speed and halves
    // the time.
    for (const Case c : {Case{0, 2.0}, Case{100, 1.0}}) {
        SCOPED_TRACE(c.speed);
        director()->reset();
        SetTreasure("MAN_MONSTER_SPEED", c.speed);
        StartQuiet(Mode::Normal);
        // Same height as the tap, so the whole walk is along x and the distance is exactly 200.
        game_->GetMan()->setPosition(100, 430);
        Tap(eng::Vec2(300, 430));
        StepSeconds(c.seconds - 0.1);
        EXPECT_LT(game_->GetMan()->getPositionX(), 299.0f);
        StepSeconds(0.1);
        EXPECT_NEAR(game_->GetMan()->getPositionX(), 300.0f, 0.01f);
    }
}

// The tap that fires the dash still sends him to the tap, but only once the dash is over.
TEST_F(HeroTest, TheDashCarriesTheManItsFullHundredPoints) {
    StartQuiet(Mode::Normal);
    ReadySkills();
    game_->MakeSkillIconMan(false);
    eng::Sprite* man = game_->GetMan();
    // Ends the walk he makes at the start of a scene, which would otherwise shift him from the
    // starting point.
    man->stopAllActions();
    man->setPosition(100, 430);
    Step();
    const eng::Vec2 tap = CentreOf(man);
    Tap(tap);
    ASSERT_TRUE(Hero().ManSkill());
    // The destination is noted at the tap, though the dash moves him first.
    EXPECT_TRUE(Hero().DestFlag());
    // An even 100 points in one second, sampled each quarter: from 100 he should be at 125, 150,
    // 175 and 200.
    const struct {
        double at;
        float x;
    } path[] = {{0.25, 125}, {0.5, 150}, {0.75, 175}, {1.0, 200}};
    double now = 0;
    for (const auto& p : path) {
        // The table holds times since the tap, so only the difference to the last one is stepped.
        StepSeconds(p.at - now);
        now = p.at;
        EXPECT_NEAR(man->getPositionX(), p.x, 2.0f) << p.at << " s into the dash";
    }
    EXPECT_FALSE(Hero().ManSkill());
    bool reached = false;
    for (int frame = 0; frame < 60 && !reached; ++frame) {
        Step();
        reached = std::fabs(man->getPositionX() - tap.x) < 0.5f;
    }
    EXPECT_TRUE(reached) << "then he walks to the tap";
}

// At the start of a scene the man makes one walk at his stated speed: 100 points a second.
TEST_F(HeroTest, TheFirstWalkOfASceneRunsAtItsStatedSpeed) {
    Start(Mode::Normal);
    Hero().StopClocks();
    eng::Sprite* man = game_->GetMan();
    // Long enough for the opening walk to be under way; it also has to last through the half
    // second measured next.
    StepSeconds(2.1);
    const eng::Vec2 from = man->getPosition();
    StepSeconds(0.5);
    const eng::Vec2 to = man->getPosition();
    // Takes the larger of the two axes, so the check holds whether he walks across or up and down:
    // half a second at 100 a second is 50 points.
    EXPECT_NEAR(std::max(std::fabs(to.x - from.x), std::fabs(to.y - from.y)), 50.0f, 2.0f);
}

// A crowd's blows push him back one after another; he never leaves the field on the left.
TEST_F(HeroTest, RecoilsNeverPushTheManOffTheLeftEdge) {
    StartQuiet(Mode::Normal);
    eng::Sprite* man = game_->GetMan();
    man->stopAllActions();
    man->setPosition(10, 430);
    float leftmost = man->getPositionX();
    for (int frame = 0; frame < 3 * 60; ++frame) {
        // A new zombie every 12 frames makes 15 over the three seconds. Their huge health keeps
        // them all standing, so blows keep coming at his current position.
        if (frame % 12 == 0) Hero().AddZombie(man->getPosition(), 1e9, 0, 1);  // one more of the crowd reaches him
        Step();
        leftmost = std::min(leftmost, man->getPositionX());
    }
    // The lowest position of the whole run is checked, not the last one, so a brief slip past the
    // edge would show. From a start at 10 it must fall below 5 but not below 0.
    EXPECT_GE(leftmost, 0.0f);
    EXPECT_LT(leftmost, 5.0f) << "the crowd did push him back";
}

TEST_F(HeroTest, TheStrikeAnimationHasThreeFramesUpToSwordFiveAndTwoAfter) {
    struct Case {
        int sword;
        double seconds;  // 0.2 s a frame
    };
    // Three frames of 0.2 s last 0.6 s for sword 5, two last 0.4 s for sword 6. The picture is
    // checked 0.05 s before and after that end.
    for (const Case c : {Case{5, 0.6}, Case{6, 0.4}}) {
        SCOPED_TRACE(c.sword);
        director()->reset();
        Stats()->nSelSword = c.sword;
        StartQuiet(Mode::Normal);
        game_->ManCrashAni();
        const eng::Sprite* man = game_->GetMan();
        StepSeconds(c.seconds - 0.05);
        EXPECT_NE(man->getPictureName().find("_man_crash_"), std::string::npos);
        StepSeconds(0.1);
        EXPECT_NE(man->getPictureName().find("_man_walk_"), std::string::npos);

        // A sword change in mid-strike restarts the walk; the next exchange strikes again.
        game_->ManCrashAni();
        Step();
        game_->ManRunAni();
        game_->ManCrashAni();
        Step();
        EXPECT_NE(man->getPictureName().find("_man_crash_"), std::string::npos);
    }
}

}  // namespace

// His skill-ready icon bobs over his head, where his speech rests: the words draw
// over the icon.
TEST_F(HeroTest, HisWordsDrawOverHisSkillIcon) {
    StartQuiet(Mode::Normal);
    ReadySkills();
    game_->MakeSkillIconMan(false);
    game_->ShowMent("words", TALK_TYPE_MAN);
    Step();
    const auto& drawn = game_->GetMan()->getChildren();
    // Finds a child's place in the drawing order by its tag, where a later child is drawn over an
    // earlier one. Answers -1 when there is none.
    auto at = [&drawn](int tag) {
        for (size_t i = 0; i < drawn.size(); ++i) {
            if (drawn[i] && drawn[i]->getTag() == tag) return static_cast<long>(i);
        }
        return -1L;
    };
    // Both must exist before they are compared: with the icon missing, its -1 would let the last
    // check pass for nothing.
    ASSERT_GE(at(60), 0);
    ASSERT_GE(at(74), 0);
    EXPECT_GT(at(74), at(60));
}
