#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <limits>

#include "game/common/kestu_common.h"

namespace {

struct PostfixCase {
    double value;
    const char* text;
};

std::ostream& operator<<(std::ostream& out, const PostfixCase& c) { return out << c.value << " -> " << c.text; }

class TransNumberPostfixTest : public testing::TestWithParam<PostfixCase> {};

TEST_P(TransNumberPostfixTest, PrintsSuffixNotation) {
    EXPECT_EQ(KestuCommon::TransNumberPostfix(GetParam().value), GetParam().text);
}

const double kInf = std::numeric_limits<double>::infinity();
double Thousands(int power, double times = 1.0) { return times * std::pow(1000.0, power); }

INSTANTIATE_TEST_SUITE_P(Table, TransNumberPostfixTest, testing::Values(
    // Below a thousand: whole, one or two decimals.
    PostfixCase{0, "0"}, PostfixCase{12, "12"}, PostfixCase{2.5, "2.5"}, PostfixCase{2.04, "2.04"},
    PostfixCase{2.001, "2.00"}, PostfixCase{0.001, "0.00"}, PostfixCase{999, "999"},
    // Rounds up to a thousand without taking a suffix.
    PostfixCase{999.995, "1000.00"},
    PostfixCase{1000, "1.00A"}, PostfixCase{1500, "1.50A"}, PostfixCase{123456, "123.46A"},
    PostfixCase{999999, "1000.00A"}, PostfixCase{1000000, "1.00B"}, PostfixCase{2e9, "2.00C"},
    PostfixCase{1e27, "1.00I"},
    // Single letters end at Z, the doubled run skips WW, the triple run ends at eee.
    PostfixCase{Thousands(26, 2), "2.00Z"}, PostfixCase{Thousands(27, 2), "2.00AA"},
    PostfixCase{Thousands(48), "1.00VV"}, PostfixCase{Thousands(49), "1.00XX"},
    PostfixCase{Thousands(51), "1.00ZZ"}, PostfixCase{Thousands(52), "1.00aaa"},
    PostfixCase{Thousands(56, 1.5), "1.50eee"},
    // The last suffix's values print as they always have, up to the rounding to 1000.00;
    // past its end the largest amount the notation writes stands in, never "??".
    PostfixCase{1e168, "1.00eee"}, PostfixCase{999.99e168, "999.99eee"},
    PostfixCase{KestuCommon::kLargestShownAmount, "999.99eee"}, PostfixCase{999.994e168, "999.99eee"},
    PostfixCase{999.996e168, "1000.00eee"}, PostfixCase{std::nextafter(1e171, 0), "1000.00eee"},
    PostfixCase{1e171, "999.99eee"}, PostfixCase{Thousands(57), "999.99eee"}, PostfixCase{1e172, "999.99eee"},
    PostfixCase{1e300, "999.99eee"}, PostfixCase{1e308, "999.99eee"}, PostfixCase{DBL_MAX, "999.99eee"},
    // Powers that repeated division by 1000 leaves just under 1 still take their own suffix.
    PostfixCase{Thousands(27), "1.00AA"}, PostfixCase{1e33, "1.00K"},
    PostfixCase{std::nextafter(1e33, 0), "1000.00J"},
    // Negative values never take a suffix.
    PostfixCase{-1500, "-1500"}, PostfixCase{-2.5, "-2.5"}, PostfixCase{-0.5, "-0.5"},
    PostfixCase{-1e20, "-100000000000000000000"},
    // Not finite: shown, not looped on.
    PostfixCase{std::nan(""), "0"}, PostfixCase{kInf, "inf"}, PostfixCase{-kInf, "-inf"}));

// Every power of a thousand from 1000 to 1000^56, as the nearest double, shows 1.00 and its suffix.
TEST(TransNumberPostfixPowersTest, EveryPowerTakesItsOwnSuffix) {
    const char* const suffixes[] = {
        "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N",
        "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
        "AA", "BB", "CC", "DD", "EE", "FF", "GG", "HH", "II", "JJ", "KK", "LL",
        "MM", "NN", "OO", "PP", "QQ", "RR", "SS", "TT", "UU", "VV", "XX", "YY", "ZZ",
        "aaa", "bbb", "ccc", "ddd", "eee"};
    int power = 1;
    for (const char* suffix : suffixes) {
        const std::string literal = "1e" + std::to_string(3 * power);
        const double value = std::strtod(literal.c_str(), nullptr);
        EXPECT_EQ(KestuCommon::TransNumberPostfix(value), std::string("1.00") + suffix) << literal;
        EXPECT_EQ(KestuCommon::TransNumberPostfix(value * 2.5), std::string("2.50") + suffix) << literal;
        ++power;
    }
}

TEST(IntToStringTest, PrintsPlainDecimal) {
    EXPECT_EQ(KestuCommon::IntToString(0), "0");
    EXPECT_EQ(KestuCommon::IntToString(-42), "-42");
    EXPECT_EQ(KestuCommon::IntToString(INT_MIN), "-2147483648");
}

TEST(StringToNumberTest, ReadsTheLeadingNumberOnly) {
    struct Case {
        const char* text;
        int asInt;
        double asDouble;
    };
    const Case cases[] = {
        {"", 0, 0.0},
        {"abc", 0, 0.0},
        {"  42", 42, 42.0},
        {"\t-17xyz", -17, -17.0},
        {"+8", 8, 8.0},
        {"3.75", 3, 3.75},
        {"-.5", 0, -0.5},
        {"1e3", 1, 1000.0},
        {"2.5E-1 rest", 2, 0.25},
        {"7e", 7, 7.0},      // an exponent without digits is not part of the number
        {"7e+x", 7, 7.0},
        {"- 5", 0, 0.0},
        {".", 0, 0.0},
        {"0x1A", 0, 0.0},    // decimal only
        {"inf", 0, 0.0},
        {"nan", 0, 0.0},
        {"99999999999", INT_MAX, 99999999999.0},
        {"-99999999999", INT_MIN, -99999999999.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KestuCommon::StringToInt(c.text), c.asInt);
        EXPECT_DOUBLE_EQ(KestuCommon::StringToDouble(c.text), c.asDouble);
    }
}

}  // namespace
