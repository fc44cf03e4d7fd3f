// Growth that stops at its kind's limit instead of wrapping.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>

#include "game/common/capped.h"

namespace {

TEST(CappedTest, IntsStopAtTheirLimits) {
    struct Case {
        int value;
        long long add;
        int sum;
    };
    // The addend is a long long so that a huge one arrives intact. Cut down to an int, LLONG_MAX /
    // 2 would become -1 and the sum -1, where INT_MAX is expected.
    const Case cases[] = {
        {INT_MAX - 2, 1, INT_MAX - 1}, {INT_MAX - 1, 1, INT_MAX}, {INT_MAX, 1, INT_MAX},
        {INT_MAX, 500, INT_MAX},       {INT_MAX, -1, INT_MAX - 1}, {INT_MIN + 1, -1, INT_MIN},
        {INT_MIN, -1, INT_MIN},        {0, LLONG_MAX / 2, INT_MAX}, {5, -7, -2},
    };
    for (const Case& c : cases) EXPECT_EQ(AddCapped(c.value, c.add), c.sum) << c.value << " + " << c.add;

    EXPECT_EQ(MulCapped(INT_MAX, 2), INT_MAX);
    // INT_MAX is odd, so halving drops the remainder and doubling gives INT_MAX - 1. That product
    // still fits and must come back exact, not capped.
    EXPECT_EQ(MulCapped(INT_MAX / 2, 2), INT_MAX - 1);
    EXPECT_EQ(MulCapped(INT_MIN, 2), INT_MIN);
    EXPECT_EQ(MulCapped(-3, 4), -12);
}

TEST(CappedTest, DoublesStayFinite) {
    struct Case {
        double value;
        double result;
    };
    const Case cases[] = {
        {DBL_MAX, DBL_MAX}, {INFINITY, DBL_MAX}, {-INFINITY, -DBL_MAX}, {NAN, 0.0}, {-2.5, -2.5},
    };
    // NaN has to turn into an ordinary number here: NaN compares unequal even to itself, so
    // EXPECT_EQ could not match it.
    for (const Case& c : cases) EXPECT_EQ(CapFinite(c.value), c.result) << c.value;
    EXPECT_EQ(AddCapped(DBL_MAX, DBL_MAX), DBL_MAX);
    EXPECT_EQ(AddCapped(-DBL_MAX, -DBL_MAX), -DBL_MAX);
    EXPECT_EQ(MulCapped(DBL_MAX, 1.15), DBL_MAX);
    EXPECT_EQ(MulCapped(DBL_MAX / 2, 3.0), DBL_MAX);
    EXPECT_EQ(AddCapped(1.5, 2.0), 3.5);
}

}  // namespace
