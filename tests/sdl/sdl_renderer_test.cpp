#include "engine/platform/sdl/sdl_renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <unistd.h>

#include "engine/core/director.h"
#include "engine/core/file_utils.h"
#include "engine/core/label.h"
#include "engine/core/node.h"
#include "engine/core/particle_system.h"
#include "engine/core/picture_registry.h"
#include "engine/core/scroll_view.h"
#include "engine/core/sprite.h"

namespace fs = std::filesystem;
using eng::Color4B;
using eng::Vec2;

namespace {

const Color4B kBlack(0, 0, 0, 255);
const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kWhite(255, 255, 255, 255);

std::string Str(const Color4B& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

bool Near(const Color4B& a, const Color4B& b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

bool Close(const Color4B& a, const Color4B& b) { return Near(a, b); }

// A PNG of w x h whose pixels come from fn(x, y) (y down, as in the file).
void WritePng(const fs::path& path, int w, int h, const std::function<Color4B(int, int)>& fn) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Color4B c = fn(x, y);
            static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] =
                (uint32_t(c.a) << 24) | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
        }
    }
    ASSERT_EQ(IMG_SavePNG(s, path.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

// Builds scenes in a 394 x 700 design space drawn by an off-screen renderer, with
// a small asset tree: real PNGs and a manifest of placeholders.
class SdlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("zd_sdl_renderer_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        // 20 x 10: left half red, right half green.
        WritePng(root_ / "halves.png", 20, 10, [](int x, int) { return x < 10 ? kRed : kGreen; });
        WritePng(root_ / "white.png", 10, 10, [](int, int) { return kWhite; });
        // 30 x 30: 10-point red corners around a green cross.
        WritePng(root_ / "nine.png", 30, 30, [](int x, int y) {
            bool cornerX = x < 10 || x >= 20, cornerY = y < 10 || y >= 20;
            return cornerX && cornerY ? kRed : kGreen;
        });
        std::ofstream(root_ / "pictures.json")
            << R"({"kinds": {"hero": "#3b82f6", "zombie_normal": "#16a34a"},
                   "pictures": {"hero_box.png": {"size": [120, 60], "kind": "hero", "label": "Man"},
                                "plain.png": {"size": [40, 40], "kind": "zombie_normal", "label": ""}}})";
        eng::Director::getInstance()->reset();
        eng::FileUtils::getInstance()->setAssetRoot(root_.string());
        ASSERT_TRUE(eng::PictureRegistry::getInstance().load(root_.string()));
        UseFrame(394, 700, eng::ResolutionPolicy::EXACT_FIT);
    }
    void TearDown() override {
        renderer_.reset();
        eng::Director::getInstance()->reset();
        eng::FileUtils::getInstance()->reset();
        fs::remove_all(root_);
    }

    void UseFrame(int w, int h, eng::ResolutionPolicy policy) {
        eng::Director* d = eng::Director::getInstance();
        d->setFrameSize(static_cast<float>(w), static_cast<float>(h));
        d->setDesignResolutionSize(394, 700, policy);
        renderer_ = eng::sdl::SdlRenderer::createOffscreen(w, h);
        ASSERT_TRUE(renderer_);
        scene_ = eng::Scene::create();
    }

    eng::LayerColor* AddColor(const Color4B& c, float x, float y, float w, float h, int z = 0) {
        auto layer = eng::LayerColor::create(c, w, h);
        layer->setPosition(x, y);
        eng::LayerColor* raw = layer.get();
        scene_->addChild(layer, z);
        return raw;
    }
    eng::Sprite* AddSprite(const std::string& picture, float x, float y, eng::Node* parent = nullptr) {
        auto sprite = eng::Sprite::create(picture);
        EXPECT_TRUE(sprite) << picture;
        sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        sprite->setPosition(x, y);
        eng::Sprite* raw = sprite.get();
        (parent ? parent : scene_.get())->addChild(sprite);
        return raw;
    }

    void Draw() {
        renderer_->draw(scene_.get());
        if (frame_) SDL_FreeSurface(frame_);
        frame_ = renderer_->readFrame();
        ASSERT_NE(frame_, nullptr);
    }
    // The pixel at a frame position (y down).
    Color4B Pixel(int x, int y) const {
        uint32_t p = static_cast<const uint32_t*>(frame_->pixels)[y * (frame_->pitch / 4) + x];
        return Color4B(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24));
    }
    // The pixel under a design point (y up), at scale 1 in the default frame.
    Color4B At(float x, float y) const {
        eng::Director* d = eng::Director::getInstance();
        eng::Rect vp = d->getViewportRect();
        return Pixel(static_cast<int>(vp.getMinX() + x * d->getScaleX()),
                     static_cast<int>(vp.getMaxY() - y * d->getScaleY()));
    }
    int CountPixels(const eng::Rect& design, const std::function<bool(const Color4B&)>& pred) const {
        int n = 0;
        for (int y = static_cast<int>(design.getMinY()); y < static_cast<int>(design.getMaxY()); ++y) {
            for (int x = static_cast<int>(design.getMinX()); x < static_cast<int>(design.getMaxX()); ++x) {
                n += pred(At(x + 0.5f, y + 0.5f));
            }
        }
        return n;
    }

    ~SdlRendererTest() override {
        if (frame_) SDL_FreeSurface(frame_);
    }

    fs::path root_;
    std::unique_ptr<eng::sdl::SdlRenderer> renderer_;
    eng::RefPtr<eng::Scene> scene_;
    SDL_Surface* frame_ = nullptr;
};

TEST_F(SdlRendererTest, DrawsInZOrderThenInsertionOrderWithYUp) {
    AddColor(kBlue, 50, 50, 100, 100, 2);
    AddColor(kRed, 0, 0, 100, 100, 1);
    AddColor(kGreen, 120, 120, 60, 60, 2);  // same z as blue, added later: in front
    Draw();
    EXPECT_PRED2(Close, At(25, 25), kRed);
    EXPECT_PRED2(Close, At(75, 75), kBlue);    // z 2 over z 1
    EXPECT_PRED2(Close, At(130, 130), kGreen);  // later sibling over earlier one
    EXPECT_PRED2(Close, At(300, 600), kBlack);
    // Design y grows upwards: the red square sits in the bottom rows of the frame.
    EXPECT_PRED2(Close, Pixel(10, 690), kRed);
    EXPECT_PRED2(Close, Pixel(10, 10), kBlack);
}

TEST_F(SdlRendererTest, FitPoliciesPlaceTheDesignArea) {
    struct Case {
        const char* name;
        int w, h;
        eng::ResolutionPolicy policy;
        int px, py;  // a frame pixel
        Color4B expected;
    };
    const Case cases[] = {
        // Twice as wide as the design ratio: SHOW_ALL keeps the ratio with side bars.
        {"show-all bar", 788, 700, eng::ResolutionPolicy::SHOW_ALL, 100, 350, kBlack},
        {"show-all inside", 788, 700, eng::ResolutionPolicy::SHOW_ALL, 394, 350, kRed},
        {"exact-fit left edge", 788, 700, eng::ResolutionPolicy::EXACT_FIT, 2, 350, kRed},
        {"exact-fit right edge", 788, 700, eng::ResolutionPolicy::EXACT_FIT, 785, 350, kRed},
        // A marker at design (0..20, 0..20) lands in the bottom-left of the area.
        {"show-all marker", 788, 700, eng::ResolutionPolicy::SHOW_ALL, 197 + 5, 700 - 5, kGreen},
        {"exact-fit marker", 788, 700, eng::ResolutionPolicy::EXACT_FIT, 30, 695, kGreen},
        {"exact-fit past marker", 788, 700, eng::ResolutionPolicy::EXACT_FIT, 45, 695, kRed},
    };
    for (const Case& c : cases) {
        UseFrame(c.w, c.h, c.policy);
        AddColor(kRed, 0, 0, 394, 700);
        // Content outside the design area never paints the bars.
        AddColor(kBlue, -200, 300, 150, 50);
        AddColor(kGreen, 0, 0, 20, 20);
        Draw();
        EXPECT_PRED2(Close, Pixel(c.px, c.py), c.expected) << c.name << " got " << Str(Pixel(c.px, c.py));
    }
}

TEST_F(SdlRendererTest, SpritesFollowAnchorFlipRotationScaleOpacityAndTint) {
    struct Case {
        const char* name;
        std::function<void(eng::Sprite*)> setup;
        Vec2 probe;  // design point
        Color4B expected;
    };
    // halves.png is 20 x 10 points at (100, 100): red on the left, green on the right.
    const Case cases[] = {
        {"plain left", [](eng::Sprite*) {}, {104, 105}, kRed},
        {"plain right", [](eng::Sprite*) {}, {116, 105}, kGreen},
        {"flipped x", [](eng::Sprite* s) { s->setFlippedX(true); }, {104, 105}, kGreen},
        {"middle anchor", [](eng::Sprite* s) { s->setAnchorPoint(Vec2::ANCHOR_MIDDLE); }, {94, 100}, kRed},
        {"scaled twice", [](eng::Sprite* s) { s->setScale(2.0f); }, {130, 115}, kGreen},
        {"half turn", [](eng::Sprite* s) {
             s->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
             s->setPosition(110, 105);
             s->setRotation(180);
         }, {104, 105}, kGreen},
        {"quarter turn clockwise", [](eng::Sprite* s) {
             s->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
             s->setPosition(110, 105);
             s->setRotation(90);
         }, {110, 111}, kRed},  // the left (red) end now points up
        {"half opacity", [](eng::Sprite* s) { s->setOpacity(128); }, {104, 105}, Color4B(128, 0, 0, 255)},
        {"tint", [](eng::Sprite* s) { s->setColor(eng::Color3B(0, 0, 255)); }, {116, 105}, kBlack},
        {"hidden", [](eng::Sprite* s) { s->setVisible(false); }, {104, 105}, kBlack},
    };
    for (const Case& c : cases) {
        scene_ = eng::Scene::create();
        eng::Sprite* s = AddSprite("halves.png", 100, 100);
        c.setup(s);
        Draw();
        EXPECT_PRED2(Close, At(c.probe.x, c.probe.y), c.expected) << c.name << " got " << Str(At(c.probe.x, c.probe.y));
    }
    // A tint multiplies: blue on white is blue; the parent's transform carries over.
    scene_ = eng::Scene::create();
    auto parent = eng::Node::create();
    parent->setPosition(200, 300);
    parent->setScale(3.0f);
    eng::Sprite* white = AddSprite("white.png", 0, 0, parent.get());
    white->setColor(eng::Color3B(0, 0, 255));
    scene_->addChild(parent);
    Draw();
    EXPECT_PRED2(Close, At(225, 325), kBlue);
    EXPECT_PRED2(Close, At(235, 335), kBlack);
}

// An opaque picture is copied rather than blended when drawn opaque; over white,
// in any order of draws, it still shows through when faded, upright or turned.
TEST_F(SdlRendererTest, OpaquePicturesCopyOnlyWhileDrawnOpaque) {
    const struct {
        uint8_t opacity;
        float rotation;
        Color4B expected;  // at the picture's red half
    } draws[] = {{255, 0, kRed}, {128, 0, Color4B(255, 127, 127, 255)}, {255, 0, kRed},
                 {128, 180, Color4B(255, 127, 127, 255)}, {255, 180, kRed}, {128, 0, Color4B(255, 127, 127, 255)}};
    for (const auto& d : draws) {
        scene_ = eng::Scene::create();
        AddColor(kWhite, 0, 0, 394, 700);
        eng::Sprite* s = AddSprite("halves.png", 100, 100);
        s->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        s->setPosition(110, 105);
        s->setRotation(d.rotation);
        s->setOpacity(d.opacity);
        Draw();
        const Vec2 red = d.rotation == 0 ? Vec2(104, 105) : Vec2(116, 105);
        EXPECT_PRED2(Close, At(red.x, red.y), d.expected)
            << "opacity " << int(d.opacity) << ", turned " << d.rotation << ": " << Str(At(red.x, red.y));
    }
}

// What an opaque picture across the whole frame hides is left out (or cut short
// at its top), and the frame looks as if everything had been drawn.
TEST_F(SdlRendererTest, PicturesUnderAnOpaquePictureAcrossTheFrameAreLeftOut) {
    WritePng(root_ / "band.png", 394, 100, [](int, int) { return kBlue; });
    const struct {
        const char* name;
        uint8_t opacity;
        float scaleX;
        unsigned long long covered;  // pictures left out or cut short
        Color4B under, straddling, above;  // at a picture under the band, at one half under it, above its top
    } cases[] = {
        {"opaque across", 255, 1.0f, 3, kBlue, kBlue, kRed},
        {"faded", 128, 1.0f, 0, Color4B(128, 0, 127, 255), Color4B(128, 0, 127, 255), kRed},
        {"half the width", 255, 0.5f, 0, kRed, kRed, kRed},
    };
    for (const auto& c : cases) {
        scene_ = eng::Scene::create();
        AddSprite("halves.png", 300, 140);            // under the band (its right half when narrowed)
        AddSprite("halves.png", 300, 195);            // its bottom half under the band's top
        AddSprite("halves.png", 100, 140);            // under the band
        eng::Sprite* band = AddSprite("band.png", 0, 100);  // design rows 100..200
        band->setOpacity(c.opacity);
        band->setScaleX(c.scaleX);
        const unsigned long long before = renderer_->picturesCovered();
        Draw();
        EXPECT_EQ(renderer_->picturesCovered() - before, c.covered) << c.name;
        EXPECT_PRED2(Close, At(304, 145), c.under) << c.name << ": " << Str(At(304, 145));
        EXPECT_PRED2(Close, At(304, 197), c.straddling) << c.name << ": " << Str(At(304, 197));
        EXPECT_PRED2(Close, At(304, 203), c.above) << c.name << ": " << Str(At(304, 203));
    }
}

// Name labels are for content work: off in the player, on with ZD_PICTURE_LABELS=1.
TEST_F(SdlRendererTest, PlaceholdersShowTheKindColourARimAndTheLabelOnlyWhenAsked) {
    AddSprite("hero_box.png", 50, 50);
    AddSprite("plain.png", 250, 50);
    auto captionInk = [&] {
        return CountPixels(eng::Rect(90, 65, 40, 30), [](const Color4B& c) { return c.r > 200 && c.g > 200; });
    };
    renderer_->setPictureLabels(false);
    Draw();
    EXPECT_EQ(captionInk(), 0) << "a player sees no file-like names";
    renderer_->setPictureLabels(true);
    Draw();
    const Color4B hero(0x3b, 0x82, 0xf6, 255);
    EXPECT_PRED3(Near, At(60, 80), hero, 2);  // left of the caption
    EXPECT_PRED3(Near, At(270, 70), Color4B(0x16, 0xa3, 0x4a, 255), 2);
    // The rim is darker than the fill, and the corner is rounded off.
    Color4B rim = At(110, 50.5f);
    EXPECT_LT(rim.b, hero.b - 40) << Str(rim);
    EXPECT_PRED2(Close, At(50.5f, 50.5f), kBlack);
    // The caption is drawn in the middle (white on a dark kind).
    EXPECT_GT(captionInk(), 10);
    // A picture without a caption has none.
    EXPECT_EQ(CountPixels(eng::Rect(252, 52, 36, 36), [](const Color4B& c) { return c.r > 200; }), 0);
}

TEST_F(SdlRendererTest, LabelsDrawTheirTextWithOutlineAndShadowInsideTheirBox) {
    auto plain = eng::Label::createWithSystemFont("WWWW", "Thonburi", 24);
    ASSERT_TRUE(plain);
    ASSERT_FALSE(plain->getFontFilePath().empty()) << "no font file for Thonburi";
    plain->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    plain->setPosition(20, 400);
    eng::Size plainSize = plain->getContentSize();
    scene_->addChild(plain);

    auto outlined = eng::Label::createWithSystemFont("WWWW", "Thonburi", 24, eng::Size(200, 60),
                                                     eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
    outlined->enableOutline(kRed, 2);
    outlined->enableShadow(Color4B(0, 0, 255, 255), eng::Size(3, -3));
    outlined->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    outlined->setPosition(20, 200);
    eng::Size boxSize = outlined->getContentSize();
    scene_->addChild(outlined);
    Draw();

    auto white = [](const Color4B& c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    auto anything = [](const Color4B& c) { return c.r + c.g + c.b > 60; };
    eng::Rect plainBox(20, 400, plainSize.width, plainSize.height);
    EXPECT_GT(CountPixels(plainBox, white), 100);
    // Nothing spills out of the measured box.
    EXPECT_EQ(CountPixels(eng::Rect(20 + plainSize.width + 1, 395, 60, plainSize.height + 10), anything), 0);
    EXPECT_EQ(CountPixels(eng::Rect(20, 400 + plainSize.height + 1, plainSize.width, 20), anything), 0);

    eng::Rect box(20, 200, boxSize.width, boxSize.height);
    EXPECT_GT(CountPixels(box, white), 100);
    EXPECT_GT(CountPixels(box, [](const Color4B& c) { return c.r > 200 && c.g < 60 && c.b < 60; }), 50);
    EXPECT_GT(CountPixels(box, [](const Color4B& c) { return c.b > 200 && c.r < 60; }), 20);
    // Centred in the box: the left and right margins are empty.
    EXPECT_EQ(CountPixels(eng::Rect(20, 200, 20, boxSize.height), anything), 0);
    EXPECT_EQ(CountPixels(eng::Rect(20 + boxSize.width - 20, 200, 20, boxSize.height), anything), 0);
}

// Glyphs go where the layout measured them at every pixel scale: wrapped lines
// end where their measured width ends, and the rim of an outlined label that
// mixes Latin and Hangul (two fonts) keeps the same margin at both ends.
TEST_F(SdlRendererTest, TextFillsItsMeasuredLinesAndTheRimFollowsAtEveryScale) {
    for (float scale : {0.75f, 1.0f, 2.0f, 3.0f}) {
        SCOPED_TRACE(scale);
        UseFrame(static_cast<int>(394 * scale), static_cast<int>(700 * scale), eng::ResolutionPolicy::EXACT_FIT);
        auto wrapped = eng::Label::createWithSystemFont(
            "Long ago a summoner drew a magic circle to hold back the dead. https://sounds.kestu.example.com/credits",
            "Thonburi", 14, eng::Size(300, 0), eng::TextHAlignment::LEFT, eng::TextVAlignment::TOP);
        wrapped->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        wrapped->setPosition(40, 450);
        scene_->addChild(wrapped);
        auto mixed = eng::Label::createWithSystemFont("\xec\x86\x8c\xed\x99\x98 Last \xeb\xb0\xa9\xec\x96\xb4 Stand 1000",
                                                      "Thonburi", 20);
        mixed->enableOutline(kRed, 2);
        mixed->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        mixed->setPosition(40, 300);
        scene_->addChild(mixed);
        Draw();

        // The leftmost and rightmost pixel columns, in design points, matching pred in a design band.
        auto extent = [&](float x0, float x1, float y0, float y1, const std::function<bool(const Color4B&)>& pred) {
            eng::Director* d = eng::Director::getInstance();
            const eng::Rect vp = d->getViewportRect();
            float lo = 1e9f, hi = -1e9f;
            const int py0 = static_cast<int>(vp.getMaxY() - y1 * d->getScaleY());
            const int py1 = static_cast<int>(vp.getMaxY() - y0 * d->getScaleY());
            for (int py = std::max(0, py0); py < std::min(frame_->h, py1); ++py) {
                for (int px = std::max(0, static_cast<int>(x0 * d->getScaleX()));
                     px < std::min(frame_->w, static_cast<int>(x1 * d->getScaleX())); ++px) {
                    if (!pred(Pixel(px, py))) continue;
                    lo = std::min(lo, px / d->getScaleX());
                    hi = std::max(hi, (px + 1) / d->getScaleX());
                }
            }
            return std::make_pair(lo, hi);
        };
        // Any ink at all: small sizes draw thin strokes in grey.
        auto white = [](const Color4B& c) { return c.r > 60 && c.g > 60 && c.b > 60; };
        auto red = [](const Color4B& c) { return c.r > 60 && c.g < c.r / 2 && c.b < c.r / 2; };

        ASSERT_GE(wrapped->getLines().size(), 3u);
        for (const auto& line : wrapped->getLines()) {
            SCOPED_TRACE(line.text);
            const float base = 450 + line.origin.y;
            const auto [lo, hi] = extent(0, 394, base - 3, base + 10, white);
            EXPECT_NEAR(lo, 40 + line.origin.x, 2.0f);
            EXPECT_NEAR(hi, 40 + line.origin.x + line.width, 2.0f);
        }
        const eng::Size box = mixed->getContentSize();
        const auto letters = extent(0, 394, 300, 300 + box.height, white);
        const auto rim = extent(0, 394, 300, 300 + box.height, red);
        EXPECT_NEAR(letters.first - rim.first, 2.0f, 1.5f);
        EXPECT_NEAR(rim.second - letters.second, 2.0f, 1.5f);
    }
}

TEST_F(SdlRendererTest, ScrollViewClipsItsContainerToTheView) {
    auto view = eng::ScrollView::create(eng::Size(100, 80));
    view->setPosition(50, 50);
    auto content = eng::LayerColor::create(kGreen, 300, 300);
    content->setPosition(-100, -100);
    view->getContainer()->addChild(content);
    scene_->addChild(view);
    Draw();
    EXPECT_PRED2(Close, At(55, 55), kGreen);
    EXPECT_PRED2(Close, At(145, 125), kGreen);
    EXPECT_PRED2(Close, At(45, 55), kBlack);
    EXPECT_PRED2(Close, At(155, 55), kBlack);
    EXPECT_PRED2(Close, At(100, 135), kBlack);
    // Drawn after the view: no longer clipped.
    AddColor(kBlue, 0, 200, 30, 30);
    Draw();
    EXPECT_PRED2(Close, At(10, 210), kBlue);
}

TEST_F(SdlRendererTest, NineSliceKeepsCornersAndStretchesTheRest) {
    auto nine = eng::Scale9Sprite::create("nine.png");
    ASSERT_TRUE(nine);
    nine->setPreferredSize(eng::Size(150, 90));
    nine->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    nine->setPosition(100, 100);
    scene_->addChild(nine);
    Draw();
    struct Probe {
        Vec2 p;
        Color4B c;
    };
    for (const Probe& pr : {Probe{{105, 105}, kRed}, Probe{{245, 185}, kRed}, Probe{{105, 185}, kRed},
                            Probe{{245, 105}, kRed}, Probe{{115, 105}, kGreen}, Probe{{175, 145}, kGreen},
                            Probe{{235, 185}, kGreen}, Probe{{105, 115}, kGreen}}) {
        EXPECT_PRED2(Close, At(pr.p.x, pr.p.y), pr.c) << pr.p.x << "," << pr.p.y;
    }
}

TEST_F(SdlRendererTest, ParticlesAndSnowDrawWhileTheyRun) {
    eng::Director* d = eng::Director::getInstance();
    d->setRenderer(std::move(renderer_));
    auto* r = static_cast<eng::sdl::SdlRenderer*>(d->getRenderer());
    auto snow = eng::ParticleSnow::create();
    ASSERT_TRUE(snow);
    scene_->addChild(snow);
    auto burst = eng::ParticleSystem::create("missing_effect.plist");
    ASSERT_TRUE(burst);
    burst->setPosition(200, 200);
    burst->setDuration(eng::ParticleSystem::DURATION_INFINITY);
    scene_->addChild(burst);
    d->runWithScene(scene_);
    for (int i = 0; i < 120; ++i) d->step(1.0 / 60.0);
    ASSERT_FALSE(snow->getParticles().empty());
    ASSERT_FALSE(burst->getParticles().empty());
    frame_ = r->readFrame();
    ASSERT_NE(frame_, nullptr);
    auto lit = [](const Color4B& c) { return c.r + c.g + c.b > 90; };
    EXPECT_GT(CountPixels(eng::Rect(150, 150, 100, 100), lit), 20);
    EXPECT_GT(CountPixels(eng::Rect(0, 0, 394, 700), lit), CountPixels(eng::Rect(150, 150, 100, 100), lit));
    d->setRenderer(nullptr);
}

TEST_F(SdlRendererTest, TexturesAreMadeOnceAndLabelsOnlyWhenTheyChange) {
    AddSprite("halves.png", 10, 10);
    AddSprite("halves.png", 40, 10);
    AddSprite("hero_box.png", 100, 100);
    auto label = eng::Label::createWithSystemFont("123", "Thonburi", 14);
    scene_->addChild(label);
    label->setPosition(200, 600);
    Draw();
    const auto made = renderer_->texturesCreated();
    EXPECT_EQ(made, 3u);  // two pictures and one label
    for (int i = 0; i < 5; ++i) Draw();
    EXPECT_EQ(renderer_->texturesCreated(), made);
    label->setString("124");
    Draw();
    EXPECT_EQ(renderer_->texturesCreated(), made + 1);
    renderer_->purgeCaches();
    Draw();
    EXPECT_EQ(renderer_->texturesCreated(), made + 4);
}

TEST_F(SdlRendererTest, CaptureWritesTheFrameAsPngOrJpeg) {
    AddColor(kRed, 0, 0, 394, 350);
    AddColor(kBlue, 0, 350, 394, 350);
    Draw();
    for (const char* name : {"frame.png", "frame.jpg"}) {
        fs::path path = root_ / name;
        ASSERT_TRUE(renderer_->capture(path.string())) << name;
        SDL_Surface* img = IMG_Load(path.string().c_str());
        ASSERT_NE(img, nullptr) << name;
        EXPECT_EQ(img->w, 394);
        EXPECT_EQ(img->h, 700);
        SDL_FreeSurface(img);
    }
    EXPECT_FALSE(renderer_->capture((root_ / "no_such_dir" / "x.png").string()));
}

}  // namespace
