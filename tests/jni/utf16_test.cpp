// Texts for Java: UTF-8 <-> UTF-16, with ill-formed input replaced, never dropped.
#include <gtest/gtest.h>

#include "host/jni/utf16.h"
#include "tests/engine_core/utf8_cases.h"

namespace {

struct Case {
    const char* what;
    // A string literal converts only up to its first NUL, so the row with a NUL inside passes its
    // length, 3, to keep "a", the NUL and "b".
    std::string utf8;
    std::u16string utf16;
};

// Well-formed texts convert exactly, both ways.
const Case kWellFormed[] = {
    {"empty", "", u""},
    {"ascii", "Gold 100", u"Gold 100"},
    {"nul inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    {"hangul", "좀비 디펜스", u"좀비 디펜스"},
    {"emoji outside the BMP", "🧟", u"\U0001F9DF"},
    {"zwj sequence", "🧟‍♀️", u"\U0001F9DF\u200D\u2640\uFE0F"},
    {"edges of each length", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
     u"\u007F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF"},
};

TEST(Utf16, WellFormedTextsConvertBothWays) {
    for (const Case& c : kWellFormed) {
        EXPECT_EQ(host::Utf8ToUtf16(c.utf8), c.utf16) << c.what;
        EXPECT_EQ(host::Utf16ToUtf8(c.utf16), c.utf8) << c.what;
    }
}

// Each bad sequence reads as one U+FFFD; the text around it stays.
const Case kBadUtf8[] = {
    {"stray continuation", "a\x80z", u"a\uFFFDz"},
    {"lead that never starts a sequence", "a\xC0\xAFz", u"a\uFFFD\uFFFDz"},
    {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
    {"surrogate as modified UTF-8 writes it", "\xED\xA0\xBD\xED\xB8\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"cut short at the end", "ok\xF0\x9F\xA7", u"ok\uFFFD"},
    {"cut short before ascii", "\xE2\x82z", u"\uFFFDz"},
};

// One direction only, since a replacement character no longer tells which bytes it stood for. The
// counts follow from which bytes can still open a sequence: E2 82 before "z" is a valid start cut
// short and gives one U+FFFD, while 80 can't follow E0, so E0 80 AF gives three.
TEST(Utf16, IllFormedUtf8BecomesReplacementCharacters) {
    for (const Case& c : kBadUtf8) EXPECT_EQ(host::Utf8ToUtf16(c.utf8), c.utf16) << c.what;
}

// The engine's table of UTF-8 texts: Java gets the code points a label reads.
TEST(Utf16, TextsReadAsTheEnginesTableSays) {
    for (const zdtest::Utf8Case& c : zdtest::kUtf8Cases) {
        std::u16string units;
        for (char32_t cp : c.codepoints) {
            if (cp < 0x10000) {
                units += static_cast<char16_t>(cp);
            } else {
                // Code points past the BMP take two units, ten bits in each. U+1F9DF less 0x10000
                // is 0xF9DF: its high bits 0x3E give 0xD83E, its low ten bits 0x1DF give 0xDDDF.
                units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
                units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
            }
        }
        EXPECT_EQ(host::Utf8ToUtf16(c.bytes), units) << c.name;
    }
}

TEST(Utf16, UnpairedSurrogatesBecomeReplacementCharacters) {
    EXPECT_EQ(host::Utf16ToUtf8(u"a\xD83D"), "a\xEF\xBF\xBD");
    EXPECT_EQ(host::Utf16ToUtf8(u"\xDE00z"), "\xEF\xBF\xBDz");
    // Both halves are here but in the wrong order, low before high, so they form no pair and each
    // is replaced on its own.
    EXPECT_EQ(host::Utf16ToUtf8(std::u16string{0xDC00, 0xD800}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
