// The one UTF-8 reader: strict, and the same answer wherever text is read.
#include <string_view>

#include "engine/core/font_registry.h"
#include "engine/core/utf8.h"
#include "engine_fixture.h"
#include "utf8_cases.h"

using namespace eng;
using zdtest::kUtf8Cases;
using zdtest::Utf8Case;

TEST(EngineCoreUtf8, EachTextReadsAsTheTableSays) {
    for (const Utf8Case& c : kUtf8Cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeUtf8(c.bytes), c.codepoints);
        // Step by step: every step moves on, and the last ends exactly at the end.
        std::u32string read;
        for (size_t i = 0; i < c.bytes.size();) {
            const size_t before = i;
            read += nextCodepoint(c.bytes, i);
            ASSERT_GT(i, before);
            ASSERT_LE(i, c.bytes.size());
        }
        EXPECT_EQ(read, c.codepoints);
    }
}

TEST(EngineCoreUtf8, AByteRangeIsReadNoFurtherThanItsEnd) {
    const std::string euro = "\xe2\x82\xac";
    size_t i = 0;
    EXPECT_EQ(nextCodepoint(std::string_view(euro).substr(0, 2), i), kReplacementCharacter);
    EXPECT_EQ(i, 2u);
    // Starting inside a sequence: its continuation bytes are strays.
    i = 1;
    EXPECT_EQ(nextCodepoint(euro, i), kReplacementCharacter);
    EXPECT_EQ(i, 2u);
    EXPECT_EQ(decodeUtf8(""), U"");
}

// A label reads its text with the same reader: the width it measures is the sum
// of the table's code points' advances, and a box too narrow for any two
// characters puts each of them, as the table counts them, on a line of its own.
class EngineCoreUtf8LabelTest : public EngineCoreTest {
protected:
    static constexpr const char* kFont = "NotoSans-Bold.ttf";
    static constexpr float kSize = 20.0f;
    void SetUp() override {
        EngineCoreTest::SetUp();
        path = FontRegistry::getInstance().resolveTTF(kFont);
        if (path.empty()) GTEST_SKIP() << kFont << " is not installed";
    }
    float advance(char32_t cp) const { return FontRegistry::getInstance().advance(path, kSize, cp); }
    std::string path;
};

TEST_F(EngineCoreUtf8LabelTest, ALabelMeasuresAndWrapsTheTablesCodePoints) {
    for (const Utf8Case& c : kUtf8Cases) {
        SCOPED_TRACE(c.name);
        float width = 0.0f;
        for (char32_t cp : c.codepoints) width += advance(cp);
        auto line = Label::createWithTTF(c.bytes, kFont, kSize);
        ASSERT_TRUE(line);
        ASSERT_EQ(line->getLines().size(), 1u);
        EXPECT_FLOAT_EQ(line->getLines()[0].width, width);

        auto column = Label::createWithTTF(c.bytes, kFont, kSize, Size(1, 0));
        const auto& lines = column->getLines();
        ASSERT_EQ(lines.size(), c.codepoints.size());
        std::string joined;
        for (size_t k = 0; k < lines.size(); ++k) {
            EXPECT_FLOAT_EQ(lines[k].width, advance(c.codepoints[k])) << "character " << k;
            joined += lines[k].text;
        }
        EXPECT_EQ(joined, c.bytes) << "wrapping drops no byte";
    }
}
