/*
 * Checks when the helper counts a new day and which user id it hands out, with the host's answers
 * scripted. A test sets an answer, then starts a battle or calls the helper, and compares the
 * saved records with their values from before. Those records belong to singletons, so the cases of
 * a table run on from what the previous case left, except for the fields they set again. The day
 * tests first check one date as a baseline, so that the next date counts as a change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <string>

#include "game/economy/shop_manager.h"
#include "game/economy/stat_manager.h"
#include "game/persistence/game_logic_data.h"
#include "game/persistence/shop_data.h"
#include "game/persistence/stat_data.h"
#include "tests/popups/popup_fixture.h"

namespace {

class DayTest : public PopupTest {
protected:
    // This scripts the answer and no more. The date is taken up when a battle starts or CheckDay
    // runs.
    void Today(const std::string& mmdd) { host_.answer("getDayMMdd", mmdd); }
    static StatData* Wallet() { return StatManager::getInstance()->GetStatData(); }
    static ShopData* Shop() { return ShopManager::getInstance()->GetShopData(); }
    static GameLogicData* Logic() { return GameLogicManager::getInstance()->GetGameLogicData(); }
};

// ---------------------------------------------------------------------------
// Day rollover

TEST_F(DayTest, TheSecondDayOfPlayTurnsOnDoubleGoldOnce) {
    Today("1224");
    // The fixture's setup has already started a battle, so the scene is dropped and a new battle
    // started to have the date above read.
    director()->reset();
    StartBattle();
    EXPECT_EQ(Data()->nDay, 1224);
    // The checks below use differences from this count, so they hold whatever number of days the
    // setup had already counted.
    const int firstCount = Data()->nDayCount;
    EXPECT_FALSE(Data()->bSR);

    Today("1225");
    // This drops the recorded calls, so TextAsked counts this battle alone. The date answer set
    // above has to survive it, or the new day would go unseen.
    host_.clear();
    director()->reset();
    StartBattle();
    EXPECT_EQ(Data()->nDayCount, firstCount + 1);
    EXPECT_TRUE(Data()->bSR);
    EXPECT_EQ(TextAsked("gold2"), 1u);

    // The same day again, in a new battle and from the scene's loop: nothing.
    host_.clear();
    director()->reset();
    StartBattle();
    helper()->CheckDay();
    EXPECT_EQ(Data()->nDayCount, firstCount + 1);
    EXPECT_EQ(TextAsked("gold2"), 0u);

    // Later days say nothing more.
    Today("1226");
    helper()->CheckDay();
    EXPECT_EQ(Data()->nDayCount, firstCount + 2);
    EXPECT_EQ(TextAsked("gold2"), 0u);
}

TEST_F(DayTest, ANewDayRefillsTheFreeEntriesOfTheSpecialGames) {
    Today("0301");
    helper()->CheckDay();
    // Three different leftovers tell a refill from an addition: adding 3 would give 3, 4 and 5,
    // while the refill below gives 3 each time.
    Logic()->nRunGameFree = 0;
    Logic()->nRunGameFree2 = 1;
    Logic()->nRunGameFree3 = 2;
    helper()->CheckDay();
    EXPECT_EQ(Logic()->nRunGameFree, 0) << "same day";
    Today("0302");
    helper()->CheckDay();
    EXPECT_EQ(Logic()->nRunGameFree, 3);
    EXPECT_EQ(Logic()->nRunGameFree2, 3);
    EXPECT_EQ(Logic()->nRunGameFree3, 3);
}

TEST_F(DayTest, TheTenDayPackagePaysDaysTwoToTenOnly) {
    Today("0101");
    helper()->CheckDay();
    // Taken today: step 1 was paid with it.
    Shop()->bTenGemPackage = true;
    Shop()->nTenGemCnt = 1;
    Wallet()->nGem = 0;
    Wallet()->nDevil = 0;
    for (int day = 2; day <= 11; ++day) {
        SCOPED_TRACE(day);
        host_.clear();
        // The zero keeps the date at four digits: day 2 gives "0102", day 10 gives "0110".
        Today("01" + std::string(day < 10 ? "0" : "") + std::to_string(day));
        helper()->CheckDay();
        // Day 2 has paid once and day 10 nine times, 1107 of each currency. Day 11 gives min(11,
        // 10) - 1 = 9 again, so the wallet stands still while the step count goes on to 11.
        const int paidDays = std::min(day, 10) - 1;
        EXPECT_EQ(Shop()->nTenGemCnt, day);
        EXPECT_EQ(Wallet()->nGem, 123 * paidDays);
        EXPECT_EQ(Wallet()->nDevil, 123 * paidDays);
        EXPECT_EQ(TextAsked("day10_reward"), day <= 10 ? 1u : 0u);
    }
}

TEST_F(DayTest, OnlyARealDateThatDiffersIsANewDay) {
    struct Case {
        const char* name;
        std::optional<std::string> answer;  // none: the host cannot answer
        bool newDay;
    };
    const Case cases[] = {
        {"same month and day a year later", "0615", false},
        {"the clock set back a day", "0614", true},
        {"no answer from the host", std::nullopt, false},
        {"an answer that is no number", "today", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from 15 June. The count is read after this check, because coming back
        // from the 14th that an earlier case left is itself a new day.
        Today("0615");
        helper()->CheckDay();
        const int count = Data()->nDayCount;
        if (c.answer) {
            Today(*c.answer);
        } else {
            host_.cannotAnswer("getDayMMdd");
        }
        helper()->CheckDay();
        EXPECT_EQ(Data()->nDayCount, count + (c.newDay ? 1 : 0));
        if (!c.newDay) {
            // "0615" is kept as the number 615. An unusable answer must leave it alone, or the
            // next good answer for the same date would count as a new day.
            EXPECT_EQ(Data()->nDay, 615);
        }
    }
}

// ---------------------------------------------------------------------------
// User id

const std::regex kGeneratedId("C_brane_(4[0-9]|50)1700000000([1-9]|10)");

TEST_F(DayTest, AnEmptyIdIsReplacedByAGeneratedOne) {
    struct Case {
        bool fixed;
        const char* stored;
        bool generated;
    };
    const Case cases[] = {
        {false, "1", true}, {false, "", true}, {false, " ", true}, {false, "C_brane_4417000000002", false},
        {true, "1", true},  {true, "g-77", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixed ? "fixed " : "temp ") + "'" + c.stored + "'");
        Data()->bIdFix = c.fixed;
        // The id that is not in use holds "other", so reading or filling the wrong field shows in
        // the result.
        Data()->strUserId = c.fixed ? c.stored : "other";
        Data()->strTempUserId = c.fixed ? "other" : c.stored;
        const std::string id = helper()->GetUserId();
        if (c.generated) {
            EXPECT_TRUE(std::regex_match(id, kGeneratedId)) << id;
        } else {
            // The stored temporary id here fits the generated pattern too, so only equality proves
            // that it was kept and not made anew.
            EXPECT_EQ(id, c.stored);
        }
        EXPECT_EQ(c.fixed ? Data()->strUserId : Data()->strTempUserId, id) << "kept for next time";
        EXPECT_EQ(helper()->GetUserId(), id) << "stable once made";
    }
}

TEST_F(DayTest, TheGamesServiceIdIsAdoptedOnlyWhenThereIsOne) {
    struct Case {
        const char* name;
        std::optional<std::string> answer;
        bool adopted;
    };
    const Case cases[] = {
        {"a player id", "g-1234", true},
        {"none", "nothing_data", false},
        {"no answer", std::nullopt, false},
        {"an empty answer", "", false},
        {"the stored default", "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Data()->bIdFix = false;
        // The two fields differ, so the checks can tell which one a call returned.
        Data()->strUserId = "1";
        Data()->strTempUserId = "C_brane_4517000000003";
        host_.clear();
        if (c.answer) {
            host_.answer("GetGoogleIdFromJava", *c.answer);
        } else {
            host_.cannotAnswer("GetGoogleIdFromJava");
        }
        const std::string id = helper()->GetUserIdFromOS();
        EXPECT_EQ(Data()->bIdFix, c.adopted);
        // Without adoption this call returns the stored strUserId, "1", while GetUserId below
        // still gives the temporary id.
        EXPECT_EQ(id, c.adopted ? *c.answer : "1");
        if (c.adopted) {
            // The host learns the new id, not the temporary one.
            ASSERT_EQ(host_.count("SetUserId"), 1u);
            EXPECT_EQ(host_.lastCall("SetUserId")->args[0], *c.answer);
            EXPECT_EQ(helper()->GetUserId(), *c.answer);
        } else {
            EXPECT_EQ(host_.count("SetUserId"), 0u);
            EXPECT_EQ(helper()->GetUserId(), "C_brane_4517000000003");
        }
    }
}

TEST_F(DayTest, MakeUserIdHandsTheIdInUse) {
    Data()->strUserId = "g-9";
    Data()->strTempUserId = "C_brane_4117000000005";
    for (bool fixed : {false, true}) {
        // The flag alone picks the id, since both fields stay filled. lastCall looks at the newest
        // call, so the rounds need no clearing between them.
        Data()->bIdFix = fixed;
        helper()->MakeUserId();
        EXPECT_EQ(host_.lastCall("SetUserId")->args[0], fixed ? "g-9" : "C_brane_4117000000005");
    }
}

}  // namespace
