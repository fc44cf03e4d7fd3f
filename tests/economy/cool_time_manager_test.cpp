/*
 * Follows cooldown timers through ticks, restarts, server replies and changes of the device clock.
 * A timer counts seconds up towards its length, either one per tick or in a lump when
 * AdjustCoolTime credits the time since its stamp. Ticks do not move the test clock, so the two
 * routes can be tested apart. A restart loads the saved records before adjusting, which is why
 * tests save first and then advance the clock. Several adjustments may follow one absence, and it
 * must be credited once.
 */
#include "game/economy/cool_time_manager.h"

#include <climits>

#include "game/app/application.h"
#include "game/persistence/cool_time_data.h"
#include "tests/persistence/store_fixture.h"

namespace {

class CoolTimeTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        Application::InitSetting();
        mgr_ = CoolTimeManager::getInstance();
    }

    // Returns a reference into the manager's own record, so tests can set up a state by writing to
    // it. After a Restart they look the timer up again, since the records have been reloaded. The
    // name must exist: the check reports a null but does not stop the dereference.
    CoolTimeItem& Item(const std::string& name) {
        CoolTimeItem* item = mgr_->GetCoolTimeItem(name);
        EXPECT_NE(item, nullptr) << name;
        return *item;
    }

    // What a launch does with the timers: load (and adjust) every record, then
    // adjust once more; the server's reply adjusts again later.
    void Restart() {
        Application::InitSetting();
        mgr_->AdjustCoolTime();
    }
    // Sends the device's own time as the server's, so the gap is zero and the adjustment is what
    // matters.
    void ServerReply() {
        mgr_->SetTimeServerGap(static_cast<long>(eng::Clock::now()));
        mgr_->AdjustCoolTime();
    }

    void Tick(int seconds = 1) {
        for (int i = 0; i < seconds; ++i) mgr_->ControllCoolTime(1.0f);
    }

    CoolTimeManager* mgr_ = nullptr;
};

TEST_F(CoolTimeTest, NewGameStartsWithTheDefaultTimers) {
    EXPECT_EQ(Item("MAN_COOL").nNowCoolTimeSec, 60);
    EXPECT_FALSE(mgr_->CheckCoolTimeDone("MAN_COOL"));
    EXPECT_TRUE(mgr_->CheckCoolTimeDone("TREA_COOL1"));
    EXPECT_EQ(mgr_->GetRemainCoolTimeGap("WOMAN_COOL"), 75);
    EXPECT_EQ(mgr_->GetCoolTimeItem("NO_SUCH_COOL"), nullptr);
    EXPECT_FALSE(mgr_->CheckCoolTimeDone("NO_SUCH_COOL"));
}

TEST_F(CoolTimeTest, TickRunsOutAtTheLengthAndThenSkipsTheTimer) {
    CoolTimeItem& man = Item("MAN_COOL");
    man.nNowCoolTimeSec = 119;
    Tick();
    EXPECT_TRUE(man.bCoolTimeDone);
    EXPECT_EQ(man.nNowCoolTimeSec, 120);
    Tick();
    EXPECT_EQ(man.nNowCoolTimeSec, 120);
    EXPECT_TRUE(man.bCoolTimeDone);
}

// A count equal to the length is not enough to be done; the flag decides. From 120 the tick wraps
// to 1, 118 more reach 119, and one more finishes at 120.
TEST_F(CoolTimeTest, TickAtTheFullLengthWithoutDoneStartsOverFromOne) {
    CoolTimeItem& man = Item("MAN_COOL");
    man.nNowCoolTimeSec = 120;
    Tick();
    EXPECT_EQ(man.nNowCoolTimeSec, 1);
    EXPECT_FALSE(man.bCoolTimeDone);
    Tick(118);
    EXPECT_FALSE(man.bCoolTimeDone);
    Tick();
    EXPECT_TRUE(man.bCoolTimeDone);
}

TEST_F(CoolTimeTest, StoppedTimersNeitherTickNorAdjust) {
    CoolTimeItem& dungeon = Item("TREA_COOL2");
    dungeon.bCoolTimeDone = false;  // stopped: both flags clear
    Tick(5);
    eng::Clock::advance(100);
    // A stopped timer must ignore elapsed time too: the 100 seconds that passed are not added, and
    // the count stays at 0.
    mgr_->AdjustCoolTime();
    EXPECT_EQ(dungeon.nNowCoolTimeSec, 0);
    EXPECT_FALSE(dungeon.bCoolTimeDone);
}

TEST_F(CoolTimeTest, StartCoolTimeRestartsFromZero) {
    CoolTimeItem& man = Item("MAN_COOL");
    // Leftovers from an earlier run and an earlier clock correction are planted so that the
    // restart has something to clear. The stamp must move to the present, or the 42 seconds before
    // the start would be credited later.
    man.bCoolTimeDone = true;
    man.bAdjustCoolTime = true;
    man.nLastPrevCoolTimeSec = 33;
    eng::Clock::advance(42);
    mgr_->StartCoolTime("MAN_COOL");
    EXPECT_EQ(man.nNowCoolTimeSec, 0);
    EXPECT_TRUE(man.bEnableCoolTime);
    EXPECT_FALSE(man.bCoolTimeDone);
    EXPECT_FALSE(man.bAdjustCoolTime);
    EXPECT_EQ(man.nLastPrevCoolTimeSec, 0);
    EXPECT_EQ(man.nLastPrevCoolTime, static_cast<double>(kNow + 42));
}

// The time the app was closed counts once, however many adjustments follow.
TEST_F(CoolTimeTest, ClosedTimeIsCreditedOnceAcrossStartUpAndServerReply) {
    Item("MAN_COOL").nNowCoolTimeSec = 10;
    mgr_->GetCoolTimeData()->SaveData();
    eng::Clock::advance(100);
    Restart();
    // The saved 10 plus 100 seconds away gives 110. The server reply adds nothing because the
    // clock has not moved since the last adjustment.
    EXPECT_EQ(Item("MAN_COOL").nNowCoolTimeSec, 110);
    ServerReply();
    EXPECT_EQ(Item("MAN_COOL").nNowCoolTimeSec, 110);
    EXPECT_FALSE(mgr_->CheckCoolTimeDone("MAN_COOL"));
    EXPECT_EQ(mgr_->GetRemainCoolTimeGap("MAN_COOL"), 10);
}

TEST_F(CoolTimeTest, ClosedLongerThanTheLengthRunsOutKeepingTheRemainder) {
    Item("MAN_COOL").nNowCoolTimeSec = 10;
    mgr_->GetCoolTimeData()->SaveData();
    eng::Clock::advance(200);
    Restart();
    ServerReply();
    EXPECT_TRUE(mgr_->CheckCoolTimeDone("MAN_COOL"));
    // 10 + 200 = 210 passes the length of 120, so the timer is done and keeps 210 - 120 = 90 as
    // its count.
    EXPECT_EQ(Item("MAN_COOL").nNowCoolTimeSec, 90);
}

TEST_F(CoolTimeTest, LeavingAndReturningCreditsTheTimeAwayOnce) {
    Item("MAN_COOL").nNowCoolTimeSec = 10;
    // The app stays in memory here, with no Restart, so the leaving time is stamped by hand and
    // the return is the server reply alone.
    mgr_->SaveLastPrevTime();
    mgr_->GetCoolTimeData()->SaveData();
    EXPECT_EQ(mgr_->GetCoolTimeData()->nLastPrevTime, static_cast<double>(kNow));
    eng::Clock::advance(100);
    ServerReply();
    EXPECT_EQ(Item("MAN_COOL").nNowCoolTimeSec, 110);
    eng::Clock::advance(5);
    ServerReply();  // a second foreground: only the new 5 s
    EXPECT_EQ(Item("MAN_COOL").nNowCoolTimeSec, 115);
}

TEST_F(CoolTimeTest, ClockSetBackWaitsForTheAmountItWentBack) {
    Item("MAN_COOL").nNowCoolTimeSec = 10;
    mgr_->GetCoolTimeData()->SaveData();
    eng::Clock::advance(-500);
    Restart();
    ServerReply();
    CoolTimeItem& man = Item("MAN_COOL");
    EXPECT_EQ(man.nNowCoolTimeSec, 10);
    EXPECT_TRUE(man.bAdjustCoolTime);
    // The clock is 500 seconds behind the stamp, so the timer now runs to 500 instead of 120. The
    // count of 10 is kept, leaving 490, and the repeated adjustments must not add the delay again.
    EXPECT_EQ(man.nAdjustDelayCoolTime, 500);
    EXPECT_EQ(mgr_->GetRemainCoolTimeGap("MAN_COOL"), 490);
    Tick(489);
    EXPECT_FALSE(man.bCoolTimeDone);
    Tick();
    EXPECT_TRUE(man.bCoolTimeDone);
    EXPECT_EQ(man.nNowCoolTimeSec, 500);
    EXPECT_FALSE(man.bAdjustCoolTime);
    // Once the long wait is over the target returns to the normal 120, so the next run is not
    // stretched as well.
    EXPECT_EQ(man.nAdjustDelayCoolTime, 120);
}

// A stamp no clock can give (a damaged store or a foreign cloud bundle) is
// judged like any other: far ahead waits, far behind runs out.
TEST_F(CoolTimeTest, StampsBeyondAnyClockAdjustWithoutOverflow) {
    struct Case {
        double stamp;
        bool done;
        bool adjusted;
    };
    // The values around 9.3e18 lie just outside the signed 64-bit range, near 9.22e18, where
    // converting a double to an integer is undefined. The 1e300 pair lies far beyond it.
    const Case cases[] = {{1e300, false, true}, {-1e300, true, false}, {9.3e18, false, true}, {-9.3e18, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        // Starting again clears the flags set by the previous row, so each stamp is judged from a
        // running timer.
        mgr_->StartCoolTime("MAN_COOL");
        CoolTimeItem& man = Item("MAN_COOL");
        man.nNowCoolTimeSec = 10;
        man.nLastPrevCoolTime = c.stamp;
        mgr_->AdjustCoolTime();
        EXPECT_EQ(man.bCoolTimeDone, c.done);
        EXPECT_EQ(man.bAdjustCoolTime, c.adjusted);
        EXPECT_GE(man.nNowCoolTimeSec, 0);
        EXPECT_LT(man.nNowCoolTimeSec, 120);
        if (c.adjusted) {
            // The wait is too long for an int and must stop at INT_MAX, not wrap to a negative
            // target.
            EXPECT_EQ(man.nAdjustDelayCoolTime, INT_MAX);
        }
    }
}

TEST_F(CoolTimeTest, RemainTimeText) {
    struct Case {
        int length;
        int count;
        const char* text;
    };
    // Hours appear from one hour up and are not cut to two digits: 3599 seconds print as 59:59,
    // 3725 as 01:02:05 and 360000 as 100:00:00. A count equal to the length shows the full length,
    // 02:00, not zero.
    const Case cases[] = {
        {120, 61, "00:59"},        {3600, 1, "59:59"},       {3725, 0, "01:02:05"},
        {360000, 0, "100:00:00"},  {120, 120, "02:00"},      {28800, 0, "08:00:00"},
        {120, 110, "00:10"},
    };
    CoolTimeItem& man = Item("MAN_COOL");
    for (const Case& c : cases) {
        man.nCoolTime = c.length;
        man.nNowCoolTimeSec = c.count;
        EXPECT_EQ(mgr_->GetRemainCoolTimeStr("MAN_COOL"), c.text) << c.length << " " << c.count;
    }
}

TEST_F(CoolTimeTest, LocalPushGap) {
    EXPECT_EQ(mgr_->GetRemainCoolTimeGapForLocalPush(), 0) << "stopped in a new game";

    mgr_->StartCoolTime("TREA_COOL2");
    EXPECT_EQ(mgr_->GetRemainCoolTimeGapForLocalPush(), 28800);
    Item("TREA_COOL2").nNowCoolTimeSec = 28799;
    Tick();
    EXPECT_TRUE(mgr_->CheckCoolTimeDone("TREA_COOL2"));
    EXPECT_EQ(mgr_->GetRemainCoolTimeGapForLocalPush(), 0) << "run out on a tick";

    mgr_->StartCoolTime("TREA_COOL2");
    // 28850 seconds exceed the length of 28800 by 50. The timer is done, yet the count of 50
    // remains and the gap is 28800 - 50 = 28750, unlike the 0 after finishing on a tick.
    eng::Clock::advance(28850);
    mgr_->AdjustCoolTime();
    EXPECT_TRUE(mgr_->CheckCoolTimeDone("TREA_COOL2"));
    EXPECT_EQ(mgr_->GetRemainCoolTimeGapForLocalPush(), 28750) << "run out through an adjustment";
}

TEST_F(CoolTimeTest, ServerGapAndLeavingStamp) {
    eng::Clock::advance(30);
    mgr_->SetTimeServerGap(static_cast<long>(kNow));
    // The gap is device time minus server time: 30 when the device is ahead by 30, and 30 - 100 =
    // -70 when the server is ahead.
    EXPECT_EQ(mgr_->GetCoolTimeData()->nGap, 30.0);
    mgr_->SetTimeServerGap(static_cast<long>(kNow + 100));
    EXPECT_EQ(mgr_->GetCoolTimeData()->nGap, -70.0);
    mgr_->SetTimeServerGap(LONG_MIN);  // a reply no server clock gives
    // Both sides become doubles before the subtraction, because with a 64-bit long the integer
    // difference would overflow.
    EXPECT_EQ(mgr_->GetCoolTimeData()->nGap, static_cast<double>(kNow + 30) - static_cast<double>(LONG_MIN));
    mgr_->SaveLastPrevTime();
    // The leaving stamp follows the device clock and is not shifted by the gap just stored.
    EXPECT_EQ(mgr_->GetCoolTimeData()->nLastPrevTime, static_cast<double>(kNow + 30));
}

TEST_F(CoolTimeTest, TimersSurviveASaveAndReload) {
    Tick(3);
    mgr_->GetCoolTimeData()->SaveData();
    Restart();
    // Three ticks take 60 to 63 and 90 to 93. The clock has stood still, so the restart has no
    // time away to add and the saved counts return unchanged.
    EXPECT_EQ(Item("MAN_COOL").nNowCoolTimeSec, 63);
    EXPECT_EQ(Item("SUMMON_COOL").nNowCoolTimeSec, 93);
}

}  // namespace
