// The contrast measure itself, on small scenes whose answer is known.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/director.h"
#include "engine/core/label.h"
#include "engine/core/node.h"
#include "engine/platform/sdl/sdl_renderer.h"
#include "tests/legibility/label_contrast.h"

namespace {

// White on black is (1 + 0.05) / (0 + 0.05) = 21, the top of the scale, and equal colours give 1,
// the bottom. The last check swaps the two colours, since the order must not matter.
TEST(ContrastRatioTest, FollowsTheWcagFormula) {
    EXPECT_NEAR(ContrastRatio(255, 255, 255, 0, 0, 0), 21.0f, 0.01f);
    EXPECT_NEAR(ContrastRatio(10, 20, 30, 10, 20, 30), 1.0f, 0.001f);
    EXPECT_NEAR(ContrastRatio(118, 118, 118, 255, 255, 255), 4.54f, 0.02f);  // the lightest grey passing on white
    EXPECT_FLOAT_EQ(ContrastRatio(0, 0, 255, 255, 255, 0), ContrastRatio(255, 255, 0, 0, 0, 255));
}

// The frame has two pixels per design unit, and an opaque panel fills the design area, so the
// colour behind the labels is known. The director is a singleton, hence the reset before and after
// each test.
class ContrastCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director* d = eng::Director::getInstance();
        d->reset();
        d->setFrameSize(788, 1400);
        d->setDesignResolutionSize(394, 700, eng::ResolutionPolicy::SHOW_ALL);
        renderer_ = eng::sdl::SdlRenderer::createOffscreen(788, 1400);
        // A fatal failure here ends SetUp and keeps the test body from running without a renderer.
        ASSERT_TRUE(renderer_);
        scene_ = eng::Scene::create();
        // A slate panel, as the popups have.
        scene_->addChild(eng::LayerColor::create(eng::Color4B(52, 60, 76, 255), 394, 700));
    }
    void TearDown() override {
        renderer_.reset();
        eng::Director::getInstance()->reset();
    }
    // Places the label at x 197, the middle of the 394 wide design. The raw pointer returned stays
    // usable because the scene holds the label.
    eng::Label* AddLabel(const std::string& text, float size, const eng::Color4B& colour, float y) {
        auto label = eng::Label::createWithSystemFont(text, "Thonburi", size);
        EXPECT_TRUE(label);
        label->setTextColor(colour);
        label->setPosition(197, y);
        scene_->addChild(label);
        return label.get();
    }
    std::unique_ptr<eng::sdl::SdlRenderer> renderer_;
    eng::RefPtr<eng::Scene> scene_;
};

TEST_F(ContrastCheckTest, ADarkLabelOnADarkPanelFailsAndLightOrOutlinedOnesPass) {
    struct Case {
        const char* text;
        float size;
        eng::Color4B colour;
        bool outline;
        bool passes;
        bool dimmed;
    };
    const Case cases[] = {
        {"Dark on dark", 14, eng::Color4B(135, 65, 8, 255), false, false, false},  // brown on slate
        {"Faint on dark", 14, eng::Color4B(90, 95, 110, 255), false, false, false},
        {"White on dark", 14, eng::Color4B::WHITE, false, true, false},
        {"Big yellow", 24, eng::Color4B(200, 170, 40, 255), false, true, false},  // 3:1 is enough at 18 points
        {"Rimmed black", 14, eng::Color4B::BLACK, true, true, false},             // a white rim carries it
        {"Half faded", 14, eng::Color4B(255, 255, 255, 255), false, true, true},  // not held to a ratio
    };
    // The six labels sit at 650, 570 and so on down to 250. The gap of 80 keeps their boxes apart,
    // since a pixel is counted for one label only.
    float y = 650;
    for (const Case& c : cases) {
        eng::Label* label = AddLabel(c.text, c.size, c.colour, y);
        if (c.outline) label->enableOutline(eng::Color4B::WHITE, 2);
        // 40 of 255 is about 16% opacity.
        if (std::string(c.text) == "Half faded") label->setOpacity(40);
        y -= 80;
    }
    // A label under an opaque box shows nothing and is not listed.
    AddLabel("Covered", 14, eng::Color4B::BLACK, 100);
    // The box spans x 97 to 297 and y 70 to 130, around the label's position at (197, 100). Its
    // z-order of 10 draws it after the labels.
    auto cover = eng::LayerColor::create(eng::Color4B::WHITE, 200, 60);
    cover->setPosition(97, 70);
    scene_->addChild(cover, 10);

    const auto measured = MeasureLabelContrast(*renderer_, scene_.get());
    // The loop and the fixed indices below need exactly one result per case. Results come in draw
    // order, which here is the order of adding, so index i is the same label in both lists.
    ASSERT_EQ(measured.size(), std::size(cases));
    for (size_t i = 0; i < measured.size(); ++i) {
        SCOPED_TRACE(measured[i].describe());
        EXPECT_EQ(measured[i].text, cases[i].text);
        EXPECT_EQ(measured[i].passes(), cases[i].passes);
        EXPECT_EQ(measured[i].dimmed(), cases[i].dimmed);
    }
    // Index 3 is the 24 point label, index 0 a 14 point one that is not bold.
    EXPECT_FLOAT_EQ(measured[3].required, 3.0f);
    EXPECT_FLOAT_EQ(measured[0].required, 4.5f);
    // The frame is what it was: colours and effects are put back.
    const auto again = MeasureLabelContrast(*renderer_, scene_.get());
    ASSERT_EQ(again.size(), measured.size());
    for (size_t i = 0; i < again.size(); ++i) EXPECT_FLOAT_EQ(again[i].ratio, measured[i].ratio);
}

}  // namespace
