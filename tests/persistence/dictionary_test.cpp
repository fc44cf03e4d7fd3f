// The record dictionary, its accessors and its JSON text.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "engine/services/log.h"
#include "game/common/kestu_common.h"
#include "game/persistence/dictionary.h"

namespace {

// Stored numbers have one text form each, chosen by value: plain digits for whole numbers below
// 1e60, otherwise a form that reads back to the same double.
TEST(JsonNumberText, FormsOfStoredNumbers) {
    struct Case {
        double value;
        const char* text;
    };
    // The switch to an exponent lies at 1e60: 5e59 is still written with all its 60 digits, 1e60
    // as "1e+60". Minus zero loses its sign. The infinities become the largest finite double,
    // which has a JSON form, and NaN becomes null.
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {42, "42"},
        {-7, "-7"},
        {2147483647, "2147483647"},
        {-2147483648.0, "-2147483648"},
        // Whole numbers beyond 32 bits keep every digit.
        {2147483648.0, "2147483648"},
        {2345678901, "2345678901"},
        {-5e15, "-5000000000000000"},
        {1e20, "100000000000000000000"},
        // Everything else: the shortest text that reads back exactly.
        {0.5, "0.5"},
        {2.7, "2.7"},
        {-2.7, "-2.7"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {2345678901.5, "2345678901.5"},
        {1e-7, "1e-07"},
        {1e60, "1e+60"},
        {5e59, "499999999999999974693567648537009433481822505506705036541952"},
        {1e100, "1e+100"},
        {5e-324, "4.94065645841247e-324"},
        // No JSON form for these: the nearest finite value, or null.
        {HUGE_VAL, "1.7976931348623157e+308"},
        {-HUGE_VAL, "-1.7976931348623157e+308"},
        {NAN, "null"},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonNumberText(c.value), c.text) << c.value;
}

// Doubles of every size, plus random bit patterns, come back from text exactly.
TEST(JsonNumberText, EveryFiniteDoubleReadsBackExactly) {
    // Picked for the awkward spots: both ends of the range, 9.999999999999999e59 just below the
    // switch to exponents, and values such as 0.30000000000000004 that need 17 digits.
    std::vector<double> values = {2345678901.5, 1e-300, 5e-324, DBL_MAX, -DBL_MAX, DBL_MIN, 1e60, 9.999999999999999e59,
                                  123456789012345678.0, 0.30000000000000004, 1.0000000000000002, 4503599627370495.5};
    // A fixed seed gives the same values in each run, so a failure can be repeated.
    std::mt19937_64 bits(12345);
    while (values.size() < 20000) {
        uint64_t raw = bits();
        double v;
        // Copying the bytes turns a random bit pattern into a double without breaking the aliasing
        // rules. Random bits reach very large and very small exponents that a uniform range would
        // hardly ever hit.
        std::memcpy(&v, &raw, sizeof v);
        // Infinities and NaN are dropped because they have no JSON text that reads back as
        // themselves.
        if (std::isfinite(v)) values.push_back(v);
    }
    for (double v : values) {
        // Wrapped in an object because the parser accepts nothing else at the top level.
        const std::string text = "{\"n\":" + JsonNumberText(v) + "}";
        eng::RefPtr<Dictionary> dic = DictionaryFromJson(text);
        ASSERT_TRUE(dic) << text;
        // Compared exactly, without a tolerance: a difference in the last bit would let a stored
        // value drift with each save and load.
        EXPECT_EQ(KestuCommon::GetDoubleFromDictionary("n", dic.get()), v) << text;
    }
}

TEST(DictionaryJson, TextsThatAreNotOneObjectGiveNoDictionary) {
    // The parser must use up the whole text: "{}x", a second object or a stray control byte after
    // the brace all give no dictionary. White space around the object is the one thing allowed, as
    // the last check shows.
    const char* texts[] = {"", "NODATA", "[]", "[{}]", "1", "\"s\"", "null", "{", "{\"a\":}", "{}x", "{}{}", "{\"a\":1",
                           "{\"a\":1}\x01"};
    for (const char* text : texts) EXPECT_FALSE(DictionaryFromJson(text)) << text;
    EXPECT_TRUE(DictionaryFromJson(" {} \n"));
}

TEST(DictionaryJson, EveryKindRoundTripsWithoutWhiteSpace) {
    const std::string text =
        "{\"n\":2.5,\"i\":-3,\"t\":true,\"f\":false,\"s\":\"a b\\\"\\n\",\"z\":null,"
        "\"a\":[1,\"x\",[],{}],\"d\":{\"k\":{\"deep\":[null]}}}";
    eng::RefPtr<Dictionary> dic = DictionaryFromJson(text);
    ASSERT_TRUE(dic);
    // A null member stays in the dictionary as a value of its own kind; it is not treated as
    // absent.
    EXPECT_EQ(dic->find("z")->kind(), DicValue::Kind::Null);
    EXPECT_EQ(dic->find("a")->arrayValue()->size(), 4u);
    // Members keep their order, so the printed text is the parsed one.
    EXPECT_EQ(DictionaryToJson(*dic), text);
}

TEST(DictionaryJson, DuplicateMembersKeepTheLast) {
    eng::RefPtr<Dictionary> dic = DictionaryFromJson("{\"a\":1,\"b\":2,\"a\":3}");
    ASSERT_TRUE(dic);
    // The second "a" takes the place of the first instead of adding a third member.
    EXPECT_EQ(dic->size(), 2u);
    EXPECT_EQ(KestuCommon::GetIntFromDictionary("a", dic.get()), 3);
}

TEST(DictionaryJson, DictionaryHoldingItselfPrintsWithoutEndlessRecursion) {
    eng::RefPtr<Dictionary> dic = Dictionary::create();
    KestuCommon::SetIntForDictionary("n", 1, dic.get());
    // The dictionary becomes a member of itself, so printing needs a limit of its own to come to
    // an end.
    KestuCommon::SetDicForDictionary("self", dic.get(), dic.get());
    const std::string text = DictionaryToJson(*dic);
    // Only the first two levels are compared, which leaves the depth of the cut open.
    EXPECT_EQ(text.rfind("{\"n\":1,\"self\":{\"n\":1,", 0), 0u);
    // A reference count held by the dictionary itself would never reach zero, so the memory would
    // not be released.
    KestuCommon::SetDicForDictionary("self", nullptr, dic.get());  // break the cycle
}

class AccessorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink captures this fixture, so TearDown has to put the previous one back before the
        // fixture is destroyed.
        previous_ = eng::setLogSink([this](const std::string& line) { logs_.push_back(line); });
        // One member of each kind, plus two numbers outside the int range, so a single dictionary
        // serves both right and wrong lookups.
        dic_ = DictionaryFromJson("{\"num\":2.7,\"neg\":-2.7,\"big\":2147483648,\"low\":-3e12,\"str\":\"7\","
                                  "\"flag\":true,\"arr\":[1],\"obj\":{\"k\":1},\"nul\":null}");
        ASSERT_TRUE(dic_);
    }
    void TearDown() override { eng::setLogSink(previous_); }

    eng::RefPtr<Dictionary> dic_;
    std::vector<std::string> logs_;
    eng::LogSink previous_;
};

TEST_F(AccessorTest, NumbersReadAsTruncatedSaturatingInts) {
    struct Case {
        const char* key;
        int asInt;
        double asDouble;
    };
    // Fractions are cut towards zero, so -2.7 reads as -2 and not -3. 2147483648 is one above
    // INT_MAX and stops there; -3e12 stops at INT_MIN. The double accessor returns the stored
    // value unchanged.
    const Case cases[] = {
        {"num", 2, 2.7}, {"neg", -2, -2.7}, {"big", INT_MAX, 2147483648.0}, {"low", INT_MIN, -3e12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KestuCommon::GetIntFromDictionary(c.key, dic_.get()), c.asInt) << c.key;
        EXPECT_EQ(KestuCommon::GetDoubleFromDictionary(c.key, dic_.get()), c.asDouble) << c.key;
    }
}

// A member that is missing, or of another kind than asked, gives the fixed
// missing result; a missing array also logs "return 0".
TEST_F(AccessorTest, MissingOrMistypedMembersGiveTheMissingResults) {
    // "str" holds "7" but is not converted. A missing int gives -1 while a missing double gives 0,
    // so a caller of the int accessor can't tell absence from a stored -1.
    for (const char* key : {"absent", "str", "flag", "arr", "obj", "nul"}) {
        EXPECT_EQ(KestuCommon::GetIntFromDictionary(key, dic_.get()), -1) << key;
        EXPECT_EQ(KestuCommon::GetDoubleFromDictionary(key, dic_.get()), 0.0) << key;
    }
    for (const char* key : {"absent", "num", "str", "arr"}) {
        EXPECT_FALSE(KestuCommon::GetBoolFromDictionary(key, dic_.get())) << key;
    }
    for (const char* key : {"absent", "num", "flag", "obj"}) {
        EXPECT_EQ(KestuCommon::GetStringFromDictionary(key, dic_.get()), "") << key;
    }
    for (const char* key : {"absent", "obj", "num", "nul"}) {
        // Cleared for each key, so that exactly one line is expected per failed lookup.
        logs_.clear();
        EXPECT_EQ(KestuCommon::GetArrayFromDictionary(key, dic_.get()), nullptr) << key;
        EXPECT_EQ(logs_, std::vector<std::string>{"return 0"}) << key;
    }
    for (const char* key : {"absent", "arr", "str"}) {
        EXPECT_EQ(KestuCommon::GetDicFromDictionary(key, dic_.get()), nullptr) << key;
    }
    // A null dictionary counts as a missing member and is not dereferenced.
    EXPECT_EQ(KestuCommon::GetIntFromDictionary("num", nullptr), -1);
}

TEST_F(AccessorTest, SettersReplaceInPlaceAndShareArraysAndDictionaries) {
    KestuCommon::SetStringForDictionary("num", "now a string", dic_.get());
    EXPECT_EQ(KestuCommon::GetStringFromDictionary("num", dic_.get()), "now a string");
    // "num" was the first member and stays first although its kind changed, so printed text keeps
    // its order after an update.
    EXPECT_EQ(dic_->members().front().first, "num");

    // Stored as a double, so the value is cut to INT_MIN only when read as an int.
    KestuCommon::SetDoubleForDictionary("d", -1e10 - 0.5, dic_.get());
    EXPECT_EQ(KestuCommon::GetIntFromDictionary("d", dic_.get()), INT_MIN);
    KestuCommon::SetIntForDictionary("i", 5, dic_.get());
    EXPECT_EQ(KestuCommon::GetDoubleFromDictionary("i", dic_.get()), 5.0);
    KestuCommon::SetBoolForDictionary("b", true, dic_.get());
    EXPECT_TRUE(KestuCommon::GetBoolFromDictionary("b", dic_.get()));

    eng::RefPtr<DicArray> array = DicArray::create();
    KestuCommon::SetArrayForDictionary("list", array.get(), dic_.get());
    // Pushed after the array was set: the new element is visible through the dictionary because
    // both hold the same array, not a copy.
    array->push(DicValue::Int(9));
    EXPECT_EQ(KestuCommon::GetArrayFromDictionary("list", dic_.get()), array.get());
    EXPECT_EQ(KestuCommon::GetArrayFromDictionary("list", dic_.get())->size(), 1u);

    eng::RefPtr<Dictionary> inner = Dictionary::create();
    KestuCommon::SetDicForDictionary("inner", inner.get(), dic_.get());
    // The same pointer comes back, so later changes to the inner dictionary show in the outer one
    // too.
    EXPECT_EQ(KestuCommon::GetDicFromDictionary("inner", dic_.get()), inner.get());
}

}  // namespace
