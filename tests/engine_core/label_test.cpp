/*
 * Checks the sizes, line layout and font files of labels against FontRegistry, and how the
 * registry turns font names into files and measures text. Label sizes are mostly compared with
 * what the registry measures for the same file, size and text, not with fixed numbers, so the
 * checks hold for whichever version of the font is installed. The registry is one shared object
 * and the asset root comes from the environment, so the settings tests save both settings before
 * changing them. Those tests switch the root or the fallback font between two identical queries
 * and expect the second answer to follow.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/font_registry.h"
#include "engine_fixture.h"
#include "tests/engine_services/temp_dir.h"

using namespace eng;

namespace {
// A bare file name, which resolveTTF has to turn into a path before it can be passed to the
// measuring calls.
const char* kFont = "NotoSans-Bold.ttf";
}

class EngineCoreLabelTest : public EngineCoreTest {
protected:
    void SetUp() override {
        EngineCoreTest::SetUp();
        // An empty path is the registry's answer for a font it cannot find. The skip returns from
        // this function only, so a derived SetUp goes on running and has to ask IsSkipped itself.
        if (FontRegistry::getInstance().resolveTTF(kFont).empty()) GTEST_SKIP() << kFont << " is not installed";
    }
};

TEST_F(EngineCoreLabelTest, SizeComesFromTheFontFileAndIsStable) {
    auto a = Label::createWithTTF("Game Start", kFont, 20);
    ASSERT_TRUE(a);
    auto b = Label::createWithTTF("Game Start", kFont, 20);
    FontRegistry& fonts = FontRegistry::getInstance();
    std::string path = fonts.resolveTTF(kFont);
    EXPECT_EQ(a->getContentSize(), b->getContentSize());
    EXPECT_FLOAT_EQ(a->getContentSize().width, fonts.measureLine(path, 20, "Game Start"));
    EXPECT_FLOAT_EQ(a->getContentSize().height, fonts.lineHeight(path, 20));
    // A real font is not a fixed-width estimate: "i" is narrower than "W".
    EXPECT_LT(fonts.measureLine(path, 20, "iiii"), fonts.measureLine(path, 20, "WWWW"));

    // Longer text must be measured again, and going back to the old text must give exactly the old
    // size, with nothing left over from the longer one.
    a->setString("Game Start!");
    EXPECT_GT(a->getContentSize().width, b->getContentSize().width);
    a->setString("Game Start");
    EXPECT_EQ(a->getContentSize(), b->getContentSize());
}

TEST_F(EngineCoreLabelTest, BoxWrapsAtSpacesAndAligns) {
    // Width 100 is the wrapping limit, while height 0 leaves the height open, so it grows with the
    // number of lines.
    auto label = Label::createWithTTF("one two three four five six", kFont, 14, Size(100, 0),
                                      TextHAlignment::CENTER);
    ASSERT_TRUE(label);
    const auto& lines = label->getLines();
    ASSERT_GT(lines.size(), 1u);
    float lh = label->getLineHeight();
    EXPECT_FLOAT_EQ(label->getContentSize().width, 100);
    EXPECT_NEAR(label->getContentSize().height, lines.size() * lh, 1e-3);
    for (const auto& l : lines) {
        EXPECT_LE(l.width, 100.0f) << l.text;
        EXPECT_NEAR(l.origin.x, (100 - l.width) / 2, 1e-3) << l.text;
    }
    // y grows upwards, so the first line has the larger origin, exactly one line height above the
    // second.
    EXPECT_GT(lines[0].origin.y, lines[1].origin.y);
    EXPECT_NEAR(lines[0].origin.y - lines[1].origin.y, lh, 1e-3);

    // The extra spacing goes between lines and not after the last: three lines gain 2 * 5 = 10.
    label->setLineSpacing(5);
    EXPECT_NEAR(label->getContentSize().height, lines.size() * lh + (lines.size() - 1) * 5, 1e-3);
}

TEST_F(EngineCoreLabelTest, FixedBoxCentresTextVertically) {
    auto label = Label::createWithTTF("x", kFont, 12, Size(254, 120), TextHAlignment::CENTER, TextVAlignment::CENTER);
    EXPECT_EQ(label->getContentSize(), Size(254, 120));
    float lh = label->getLineHeight();
    float asc = FontRegistry::getInstance().ascender(label->getFontFilePath(), 12);
    // The origin is on the baseline. One line centred in the box has its top at (120 + lh) / 2,
    // and the baseline lies one ascender below that: with lh = 16 and an ascender of 12, the top
    // is at 68 and the origin at 56.
    EXPECT_NEAR(label->getLines()[0].origin.y, (120 + lh) / 2 - asc, 1e-3);
}

TEST_F(EngineCoreLabelTest, OutlineWidensTheSize) {
    auto plain = Label::createWithTTF("99", kFont, 15);
    auto outlined = Label::createWithTTF("99", kFont, 15);
    outlined->enableOutline(Color4B::BLACK, 1);
    // An outline of 1 is added on both sides, left and right as well as top and bottom, hence 2 in
    // each direction.
    EXPECT_FLOAT_EQ(outlined->getContentSize().width, plain->getContentSize().width + 2);
    EXPECT_FLOAT_EQ(outlined->getContentSize().height, plain->getContentSize().height + 2);
}

TEST_F(EngineCoreLabelTest, MissingTtfIsNullButThePlatformFontAlwaysWorks) {
    EXPECT_FALSE(Label::createWithTTF("x", "NoSuchFont.ttf", 12));
    // The last part is the name of an installed font, so it is the directory part that must make
    // this fail.
    EXPECT_FALSE(Label::createWithTTF("x", "../fonts/NotoSans-Bold.ttf", 12));
    auto sys = Label::createWithSystemFont("Hello", "Thonburi", 12);
    ASSERT_TRUE(sys);
    EXPECT_FALSE(sys->getFontFilePath().empty());
    EXPECT_GT(sys->getContentSize().width, 0);
}

TEST_F(EngineCoreLabelTest, HangulIsMeasuredWithTheFallbackFont) {
    FontRegistry& fonts = FontRegistry::getInstance();
    std::string path = fonts.resolveTTF(kFont);
    float hangul = fonts.measureLine(path, 14, "\xea\xb2\x8c\xec\x9e\x84");  // two syllables
    // Two syllables of at most about one em each: at size 14 the sum must lie between 14 and 29.
    EXPECT_GT(hangul, 14.0f);
    EXPECT_LT(hangul, 2 * 14.0f + 1);
}

TEST(EngineCoreFontEstimate, WithoutAFontFileSizesAreEstimated) {
    FontRegistry& fonts = FontRegistry::getInstance();
    // With no font file the width is a share of the size: 0.55 for each of the four letters, so 4
    // * 5.5 = 22. The line height is 1.2 times the size. A Hangul syllable counts as a full em, so
    // the last case is 5.5 + 10 = 15.5.
    EXPECT_FLOAT_EQ(fonts.measureLine("", 10, "abcd"), 22.0f);
    EXPECT_FLOAT_EQ(fonts.lineHeight("", 10), 12.0f);
    EXPECT_FLOAT_EQ(fonts.measureLine("", 10, "a\xea\xb2\x8c"), 15.5f);
}

// Resolved font names and measured glyphs are kept; a new font map (another asset
// root, as a language's assets may bring) or a changed setting must show at once.
class EngineCoreFontSettingsTest : public EngineCoreLabelTest {
protected:
    // The two files must be different faces, since ANewFontMapIsFollowed needs them to give
    // different widths for the same text.
    static constexpr const char* kNoto = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf";
    static constexpr const char* kNanum = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
    void SetUp() override {
        EngineCoreLabelTest::SetUp();
        if (IsSkipped()) return;
        if (const char* env = std::getenv("ZD_ASSETS")) savedEnv = env;
        savedFallback = FontRegistry::getInstance().getFallbackFont();
    }
    void TearDown() override {
        // An empty saved value is taken to mean that the variable was not set, so it is removed
        // instead of being set to an empty string.
        if (savedEnv.empty()) unsetenv("ZD_ASSETS");
        else setenv("ZD_ASSETS", savedEnv.c_str(), 1);
        FontRegistry::getInstance().setFallbackFont(savedFallback);
        EngineCoreLabelTest::TearDown();
    }
    // An asset root whose fonts.json maps both test names to one file.
    std::string rootMapping(const std::string& name, const std::string& file) const {
        const std::string root = dir_.path(name);
        std::filesystem::create_directories(root + "/fonts");
        // The stream is a temporary that is closed at the end of this statement, so the map is
        // complete on disk before the root is returned. The file value goes into the JSON
        // unescaped and must hold no quotes or backslashes.
        std::ofstream(root + "/fonts/fonts.json")
            << "{\"MapTest\": \"" << file << "\", \"MapTest.ttf\": \"" << file << "\"}";
        return root;
    }
    zdtest::TempDir dir_;  // CTest runs these side by side
    std::string savedEnv;
    std::string savedFallback;
};

TEST_F(EngineCoreFontSettingsTest, ANewFontMapIsFollowed) {
    FontRegistry& fonts = FontRegistry::getInstance();
    setenv("ZD_ASSETS", rootMapping("noto", kNoto).c_str(), 1);
    EXPECT_EQ(fonts.resolveSystem("MapTest"), kNoto);
    EXPECT_EQ(fonts.resolveTTF("MapTest.ttf"), kNoto);
    // Only the variable changes here and the registry is not told, so the names resolved under the
    // first root must not be answered from what was kept.
    setenv("ZD_ASSETS", rootMapping("nanum", kNanum).c_str(), 1);
    EXPECT_EQ(fonts.resolveSystem("MapTest"), kNanum);
    EXPECT_EQ(fonts.resolveTTF("MapTest.ttf"), kNanum);
    auto label = Label::createWithTTF("Game Start", "MapTest.ttf", 20);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getFontFilePath(), kNanum);
    EXPECT_FLOAT_EQ(label->getContentSize().width, fonts.measureLine(kNanum, 20, "Game Start"));
    // Shows that the width check above can tell the fonts apart; with equal widths it would pass
    // for the wrong file too.
    EXPECT_NE(fonts.measureLine(kNanum, 20, "Game Start"), fonts.measureLine(kNoto, 20, "Game Start"));
}

// The browser page ships its fonts inside the asset tree, so its map names them
// relative to the root; a path that climbs out of the tree is not followed.
TEST_F(EngineCoreFontSettingsTest, AMappedPathInsideTheAssetTreeIsFollowedFromItsRoot) {
    FontRegistry& fonts = FontRegistry::getInstance();
    const std::string inside = rootMapping("inside", "packed/Face.ttf");
    std::filesystem::create_directories(inside + "/packed");
    // A copy of a known font: the resolved path must be the one in the tree, while the measured
    // width must equal that of the source file.
    std::filesystem::copy_file(kNanum, inside + "/packed/Face.ttf");
    setenv("ZD_ASSETS", inside.c_str(), 1);
    EXPECT_EQ(fonts.resolveSystem("MapTest"), inside + "/packed/Face.ttf");
    EXPECT_EQ(fonts.resolveTTF("MapTest.ttf"), inside + "/packed/Face.ttf");
    EXPECT_FLOAT_EQ(fonts.measureLine(fonts.resolveTTF("MapTest.ttf"), 20, "Game Start"),
                    fonts.measureLine(kNanum, 20, "Game Start"));

    // The file this path leads to was created above, so a refusal comes from climbing out of the
    // root and not from a missing file.
    const std::string escape = rootMapping("escape", "../inside/packed/Face.ttf");
    setenv("ZD_ASSETS", escape.c_str(), 1);
    EXPECT_EQ(fonts.resolveTTF("MapTest.ttf"), "");
    // A system font name always gets some font, so a refused entry ends at the same default as an
    // unknown name, whereas resolveTTF answers with an empty path.
    EXPECT_EQ(fonts.resolveSystem("MapTest"), fonts.resolveSystem("NoSuchPlatformFont")) << "the default";
    EXPECT_NE(fonts.resolveSystem("MapTest"), inside + "/packed/Face.ttf");
}

// A family in the map is found through fontconfig, but only that family: for one
// that is not installed fontconfig answers with another, which must not be taken.
TEST_F(EngineCoreFontSettingsTest, AMappedFamilyIsFoundThroughFontconfig) {
#ifndef ZD_HAVE_FONTCONFIG
    GTEST_SKIP() << "this build has no fontconfig";
#else
    FontRegistry& fonts = FontRegistry::getInstance();
    const std::string bold = "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf";
    if (!std::filesystem::exists(bold)) GTEST_SKIP() << "NanumGothic is not installed";
    // The map value is a fontconfig pattern here, a family followed by a style, and not a path.
    setenv("ZD_ASSETS", rootMapping("family", "NanumGothic:style=Bold").c_str(), 1);
    EXPECT_EQ(fonts.resolveSystem("MapTest"), bold);
    EXPECT_EQ(fonts.resolveTTF("MapTest.ttf"), bold);
    setenv("ZD_ASSETS", rootMapping("missing", "No Such Family:style=Bold").c_str(), 1);
    EXPECT_EQ(fonts.resolveSystem("MapTest"), fonts.resolveSystem("NoSuchPlatformFont")) << "the default";
    EXPECT_EQ(fonts.resolveTTF("MapTest.ttf"), "");
#endif
}

TEST_F(EngineCoreFontSettingsTest, ChangedSettingsAreFollowed) {
    FontRegistry& fonts = FontRegistry::getInstance();
    setenv("ZD_ASSETS", rootMapping("noto", kNoto).c_str(), 1);
    // Asked before registering on purpose: the default found for this name may now be kept, and
    // the registration below must replace it.
    EXPECT_EQ(fonts.resolveSystem("Registered"), fonts.resolveSystem("NoSuchPlatformFont")) << "the default";
    fonts.registerSystemFont("Registered", kNanum);
    EXPECT_EQ(fonts.resolveSystem("Registered"), kNanum);

    // Hangul in a Latin font is measured with the fallback: another fallback, another width.
    const std::string hangul = "\xea\xb2\x8c\xec\x9e\x84";
    const float withFallback = fonts.measureLine(kNoto, 14, hangul);
    // Font, size and text stay the same, so only dropping the glyph widths kept for the old
    // fallback can change the result. Setting the old fallback again must bring back the first
    // width.
    fonts.setFallbackFont("");
    EXPECT_NE(fonts.measureLine(kNoto, 14, hangul), withFallback);
    fonts.setFallbackFont(savedFallback);
    EXPECT_FLOAT_EQ(fonts.measureLine(kNoto, 14, hangul), withFallback);
}
