/*
 * Checks the KestuCommon helpers that turn a request for text or a picture into something to draw:
 * the font size, the label with its fallback font, the shrinking of a label to its box and the
 * sprite look-up. The font size depends on two process-wide inputs, the installed host and the
 * Director's resolution, so those tests share a fixture that sets both and puts them back. The
 * other tests call the helpers directly, and the sprite test swaps the shared picture registry's
 * manifest, then loads the real assets again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/label.h"
#include "engine/core/picture_registry.h"
#include "game/common/kestu_common.h"
#include "host/test_host.h"

namespace {

class FontSizeTest : public testing::Test {
protected:
    void SetUp() override {
        host::install(&testHost);
        eng::Director::getInstance()->reset();
        eng::Director::getInstance()->setDesignResolutionSize(394, 700, eng::ResolutionPolicy::SHOW_ALL);
    }
    void TearDown() override {
        // The host has to be uninstalled here, since testHost is destroyed with the fixture right
        // after and the global pointer would outlive it.
        host::install(nullptr);
        eng::Director::getInstance()->reset();
    }
    host::TestHost testHost;
};

TEST_F(FontSizeTest, AddsTheLanguageAdjustmentInWholePoints) {
    struct Case {
        const char* adjust;  // null: the host cannot answer
        float expected;
    };
    // The fraction is cut, not rounded: "3.7" adds 3 to 12 and gives 15. Text without a number
    // counts as 0, and so does a host that cannot answer.
    const Case cases[] = {{"2", 14}, {"-1", 11}, {"0", 12}, {"3.7", 15}, {"big", 12}, {nullptr, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adjust ? c.adjust : "(no answer)");
        if (c.adjust) testHost.answer("getStringFromKey", c.adjust);
        else testHost.cannotAnswer("getStringFromKey");
        EXPECT_FLOAT_EQ(KestuCommon::GetFontSize(12), c.expected);
    }
    // Pins the request itself: the key, then "0", the adjustment that leaves a size alone.
    EXPECT_EQ(testHost.lastCall("getStringFromKey")->args, (std::vector<std::string>{"font_adjust", "0"}));
}

TEST_F(FontSizeTest, ScalesToTheVisibleHeight) {
    // Twice as wide as tall as the design: filling the width shows half the height.
    eng::Director::getInstance()->setFrameSize(788, 700);
    // NO_BORDER takes the larger of the two scales, 788/394 = 2 against 700/700 = 1, so 700/2 =
    // 350 points of height stay visible.
    eng::Director::getInstance()->setDesignResolutionSize(394, 700, eng::ResolutionPolicy::NO_BORDER);
    ASSERT_FLOAT_EQ(eng::Director::getInstance()->getVisibleSize().height, 350);
    // The size grows by design height over visible height: 12 * 700 / 350 = 24.
    EXPECT_FLOAT_EQ(KestuCommon::GetFontSize(12), 24);
}

TEST(LabelSystemOrTTFTest, FallsBackToThePlatformFontOfTheSameName) {
    const eng::Size box(120, 30);
    auto ttf = KestuCommon::LabelSystemOrTTF("Go", "NotoSans-Bold.ttf", 14, box, eng::TextHAlignment::CENTER,
                                             eng::TextVAlignment::BOTTOM);
    ASSERT_TRUE(ttf);
    EXPECT_FALSE(ttf->isSystemFont());

    // A font file that cannot be found must not lose anything the caller asked for: name, text,
    // size, box and alignment all carry over to the system label.
    auto fallback = KestuCommon::LabelSystemOrTTF("Go", "NoSuchFont.ttf", 14, box, eng::TextHAlignment::CENTER,
                                                  eng::TextVAlignment::BOTTOM);
    ASSERT_TRUE(fallback);
    EXPECT_TRUE(fallback->isSystemFont());
    EXPECT_EQ(fallback->getFontName(), "NoSuchFont.ttf");
    EXPECT_EQ(fallback->getString(), "Go");
    EXPECT_FLOAT_EQ(fallback->getFontSize(), 14);
    EXPECT_EQ(fallback->getDimensions().width, 120);
    EXPECT_EQ(fallback->getHorizontalAlignment(), eng::TextHAlignment::CENTER);
    EXPECT_EQ(fallback->getVerticalAlignment(), eng::TextVAlignment::BOTTOM);
}

// A boxed label steps down a point at a time just until its lines fit the
// box's height, never below the smallest size it is given; an unboxed one stays.
TEST(FitLabelToBoxTest, StepsDownUntilTheLinesFitButNotBelowTheSmallest) {
    const std::string longer = "Opens the fifth monster and gives seven hundred gems to the player";
    struct Case {
        const char* name;
        std::string text;
        float boxHeight;
        bool shrinks;
        bool fits;
    };
    const Case cases[] = {
        {"fits as it is", "Go", 30, false, true},
        {"two lines a point too tall", longer, 30, true, true},
        {"too long for any size it may take", longer + " " + longer + " " + longer, 30, true, false},
        {"a box without a height grows instead", longer, 0, false, true},
    };
    // The labels start at 12, so a fitting label can take only the sizes 12, 11 and 10.
    constexpr float kSmallest = 10;
    // Height of n lines with the n - 1 gaps between them; it needs at least one line, as n - 1 is
    // unsigned.
    const auto needed = [](const eng::Label& l) {
        const size_t n = l.getLines().size();
        return n * l.getLineHeight() + (n - 1) * l.getLineSpacing();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = KestuCommon::LabelSystemOrTTF(c.text, "NotoSans-Bold.ttf", 12, eng::Size(235, c.boxHeight),
                                                   eng::TextHAlignment::LEFT, eng::TextVAlignment::CENTER);
        ASSERT_TRUE(label);
        KestuCommon::FitLabelToBox(label.get(), kSmallest);
        const float size = label->getFontSize();
        EXPECT_EQ(size < 12, c.shrinks) << size;
        // A box height of 0 sets no limit, so such a label counts as fitting at its full size.
        EXPECT_EQ(c.boxHeight <= 0 || needed(*label) <= c.boxHeight, c.fits) << size;
        if (!c.fits) {
            EXPECT_FLOAT_EQ(size, kSmallest);
        }
        // Shows that the shrinking stopped at the first size that fits: one point larger must
        // overflow again. A label that ended at the smallest size without fitting is left out,
        // because there the limit stopped it.
        if (c.shrinks && c.fits) {
            label->setFontSize(size + 1);
            EXPECT_GT(needed(*label), c.boxHeight) << "a point more would not have fitted";
        }
    }
}

TEST(GetSpriteTest, MissingPicturesShowBlankAndNeverNull) {
    auto& pictures = eng::PictureRegistry::getInstance();
    ASSERT_TRUE(pictures.loadManifestText(
        R"({"kinds": {}, "pictures": {"blank.png": {"size": [2, 2]}, "man_1.png": {"size": [38, 58]}}})"));
    EXPECT_EQ(KestuCommon::GetSprite("man_1.png")->getPictureName(), "man_1.png");
    auto blank = KestuCommon::GetSprite("no_such_picture.png");
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->getPictureName(), "blank.png");

    // With even blank.png gone, the caller still gets a sprite, only one of zero width.
    ASSERT_TRUE(pictures.loadManifestText(R"({"kinds": {}, "pictures": {}})"));
    auto empty = KestuCommon::GetSprite("no_such_picture.png");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getContentSize().width, 0);
    // The registry is a singleton, so later tests in this process would otherwise find it empty.
    pictures.load(std::string(ZD_SOURCE_DIR) + "/assets");
}

}  // namespace
