/*
 * Pins down how raw 32-bit draws become a number between two bounds, then checks seeded sequences
 * for repeatability and range. The scripted test feeds chosen draws through the shared KestuCommon
 * instance and compares both the result and the number of draws used. That count matters because
 * an extra draw would shift the values that follow in a seeded sequence.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "game/common/kestu_common.h"

namespace {

class GetRandomTest : public testing::Test {
protected:
    void TearDown() override { KestuCommon::getInstance()->SetRandomSource(nullptr); }

    // Runs one GetRandom on exactly these raw draws; reports how many it took.
    int Draw(int low, int high, std::vector<uint32_t> draws, size_t* taken) {
        auto script = std::make_unique<ScriptedRandomSource>();
        for (uint32_t d : draws) script->Push(d);
        // Ownership of the script moves into the singleton on the next line. This plain pointer
        // stays usable for counting because the source is not replaced before the count is read.
        ScriptedRandomSource* raw = script.get();
        KestuCommon::getInstance()->SetRandomSource(std::move(script));
        int value = KestuCommon::getInstance()->GetRandom(low, high);
        *taken = raw->Taken();
        return value;
    }
};

TEST_F(GetRandomTest, FollowsEachCaseOnScriptedDraws) {
    const uint32_t kMax = UINT32_MAX;
    struct Case {
        const char* name;
        int low, high;
        std::vector<uint32_t> draws;
        int expected;
        size_t taken;
    };
    // Ranges on one side of zero take one draw modulo their width, unsigned: for 1 to 6,
    // UINT32_MAX % 6 is 3, giving 4. Ranges across zero take three. The first modulo 4 picks the
    // side, 0 or 1 negative and 2 or 3 positive, and the other two add up to the distance: 2, 4, 1
    // gives 4 + 1 = 5, and 0, 2, 1 gives -3.
    const Case cases[] = {
        {"reversed bounds give low, no draw", 7, 3, {}, 7, 0},
        {"single value", 5, 5, {kMax}, 5, 1},
        {"non-negative, smallest", 1, 6, {0}, 1, 1},
        {"non-negative, largest", 1, 6, {5}, 6, 1},
        {"non-negative wraps", 1, 6, {6}, 1, 1},
        {"non-negative, unsigned modulo", 1, 6, {kMax}, 4, 1},
        {"non-negative, full int range", 0, INT_MAX, {kMax}, INT_MAX, 1},
        {"non-positive counts down from high", -6, -1, {0}, -1, 1},
        {"non-positive, lowest", -6, -1, {5}, -6, 1},
        {"non-positive, full int range", INT_MIN, 0, {0x80000000u}, INT_MIN, 1},
        {"non-positive, unsigned modulo", INT_MIN, 0, {kMax}, -2147483646, 1},
        {"across zero, positive side top", -3, 5, {2, 4, 1}, 5, 3},
        {"across zero, positive side zero", -3, 5, {3, 0, 0}, 0, 3},
        {"across zero, negative side bottom", -3, 5, {0, 2, 1}, -3, 3},
        {"across zero, negative side zero", -3, 5, {1, 0, 0}, 0, 3},
        {"across zero, side from r mod 4", -3, 5, {6, 1, 0}, 1, 3},
        {"across zero, widest top", INT_MIN, INT_MAX, {2, INT_MAX - 1, 1}, INT_MAX, 3},
        {"across zero, widest bottom", INT_MIN, INT_MAX, {0, INT_MAX, 1}, INT_MIN, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t taken = 0;
        EXPECT_EQ(Draw(c.low, c.high, c.draws, &taken), c.expected);
        EXPECT_EQ(taken, c.taken);
    }
}

TEST_F(GetRandomTest, SeededDrawsRepeatAndStayInBounds) {
    KestuCommon* common = KestuCommon::getInstance();
    std::vector<int> first, second;
    std::set<int> seen;
    for (auto* run : {&first, &second}) {
        // Seeding again inside the loop restarts the sequence, which is what makes the two runs
        // comparable.
        common->SetRandomSeed(1234);
        for (int i = 0; i < 600; ++i) run->push_back(common->GetRandom(1, 6));
    }
    EXPECT_EQ(first, second);
    for (int v : first) {
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 6u);

    // Bounds of both signs exercise the three-draw path with generated values, which the 1 to 6
    // runs above do not reach.
    common->SetRandomSeed(99);
    for (int i = 0; i < 1000; ++i) {
        int v = common->GetRandom(-4, 4);
        ASSERT_GE(v, -4);
        ASSERT_LE(v, 4);
    }
}

}  // namespace
