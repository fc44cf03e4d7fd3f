// Off-screen pictures of the intro (logo, data guide, both consent panels,
// title card) and of the title scene (story, title screen, the start), for
// people to look at: build/<dir>/screenshots/scene_*.png.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/core/director.h"
#include "engine/core/label.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "game/app/intro.h"
#include "game/app/main_scene.h"
#include "game/common/kestu_common.h"
#include "game/persistence/game_helper_data.h"
#include "game/ui/game_helper.h"
#include "host/desktop_host.h"
#include "tests/sdl/offscreen_session.h"

namespace {

// Touches are given in design points while the saved pictures are 788 x 1400 pixels, so one point
// covers two pixels each way.
class SceneScreenshotTest : public OffscreenSessionTest {
protected:
    // Twice the design size, as the art is drawn.
    explicit SceneScreenshotTest(const char* lang = "en") : OffscreenSessionTest(788, 1400, lang) {}

    // Touches the node's centre, converted to world space because the session takes its touches
    // there. A null node fails the test but returns only from this helper, so the caller's test
    // body carries on.
    void Tap(const eng::Node* node) {
        ASSERT_NE(node, nullptr);
        const eng::Size& size = node->getContentSize();
        const eng::Vec2 at = node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
        session_->touchBegan(at.x, at.y);
        session_->touchEnded(at.x, at.y);
    }
    // The 0.05 s make three frames (0.05 * 60), which let the replaced scene become the running
    // one before the caller goes on.
    void RestartIntro() {
        eng::Director::getInstance()->replaceScene(Intro::createScene());
        Run(0.05);
    }
    // The cast is unchecked, so pMain must hold a Main or null; callers assert on null before
    // using it.
    static Main* Title() { return static_cast<Main*>(GameHelper::getInstance()->pMain); }
    // The consent panel's button with that picture.
    static eng::Node* FindButton(const std::string& picture) {
        // Walks from the running scene to its first child, taken to be the intro, and from there
        // to the panel by tag. A missing link gives null, which Tap then reports as a failure.
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        eng::Node* intro =
            scene != nullptr && !scene->getChildren().empty() ? scene->getChildren().front().get() : nullptr;
        eng::Node* panel = intro != nullptr ? intro->getChildByTag(Intro::kTagConsentPanel) : nullptr;
        if (panel == nullptr) return nullptr;
        // The buttons lie two levels down, panel to menu to item. Children of another type fail
        // the cast and are passed over.
        for (const auto& menu : panel->getChildren()) {
            for (const auto& item : menu->getChildren()) {
                auto* button = dynamic_cast<eng::MenuItemImage*>(item.get());
                if (button != nullptr && button->getNormalImage()->getPictureName() == picture) return button;
            }
        }
        return nullptr;
    }
};

TEST_F(SceneScreenshotTest, IntroAndTitle) {
    Run(1.2);
    Shoot("scene_intro_logo");
    Run(3.0);
    Shoot("scene_intro_title_card");
    // The first 2.5 s lead from the title card into the title scene. The other 8.3 s outlast the 8
    // s the story takes to show its start button, which the second assertion needs.
    Run(2.5 + 8.3);
    ASSERT_NE(Title(), nullptr);
    ASSERT_NE(Title()->GetStoryStartButton(), nullptr);
    Shoot("scene_title_story");
    Tap(Title()->GetStoryStartButton());
    Run(1.0);
    Shoot("scene_title_screen");
    Tap(Title()->GetStartButton());
    // The battle replaces the title about 3.5 s after this tap, so 0.9 s still shows the title
    // scene with the start under way.
    Run(0.9);
    Shoot("scene_title_start");

    // Set before RestartIntro, so that the new intro is created with this count already in the
    // record.
    GameHelper::getInstance()->GetGameHelperData()->nDayCount = 3;
    RestartIntro();
    Run(2.5);
    Shoot("scene_intro_guide");
    GameHelper::getInstance()->GetGameHelperData()->nDayCount = 4;

    // The country is changed before the intro is created again. The session stays the same
    // throughout, so records changed by earlier steps are still in force here.
    session_->desktopHost()->setCountry("DE");
    RestartIntro();
    Run(3.3);
    Shoot("scene_intro_consent_eu");
    // Answered: the title card, not the consent backdrop, fills the screen.
    Tap(FindButton("Agree_Btn.png"));
    Run(1.6);
    Shoot("scene_intro_consent_eu_answered");

    session_->desktopHost()->setCountry("KR");
    RestartIntro();
    Run(3.3);
    Shoot("scene_intro_consent_kr");
}

class KoreanSceneScreenshotTest : public SceneScreenshotTest {
protected:
    KoreanSceneScreenshotTest() : SceneScreenshotTest("ko") {}
};

// The first label in draw order showing `text`.
eng::Label* FindLabel(const std::string& text) {
    // The visitor has no way to end the walk early, so the test on `found` keeps the first match
    // while later nodes go by. Holding `text` by reference is fine, as the finder dies before the
    // caller's string.
    struct Finder : eng::NodeVisitor {
        const std::string& text;
        eng::Label* found = nullptr;
        explicit Finder(const std::string& t) : text(t) {}
        void visit(eng::Node* node) override {
            auto* label = dynamic_cast<eng::Label*>(node);
            if (!found && label && label->getString() == text) found = label;
        }
    } finder(text);
    eng::visitInDrawOrder(eng::Director::getInstance()->getRunningScene(), finder);
    return finder.found;
}

TEST_F(KoreanSceneScreenshotTest, TheTitleCardsOutlineStaysOnItsLetters) {
    GameHelper::getInstance()->GetGameHelperData()->bKR_P = true;  // past the consent panel
    RestartIntro();
    // The same 1.2 + 3.0 s after which the English test takes its title card picture.
    Run(4.2);
    const std::string title = KestuCommon::GetStringFromKey("title_name", "");
    ASSERT_NE(title.find("\xec\x86\x8c"), std::string::npos) << "not the Korean title: " << title;
    const eng::Label* label = FindLabel(title);
    ASSERT_NE(label, nullptr);
    ASSERT_GT(label->getOutlineWidth(), 0);
    Shoot("scene_intro_title_card_ko");

    // From the PNG: the white letters and the black rim inside the label's box.
    const std::string png = std::string(ZD_BINARY_DIR) + "/screenshots/scene_intro_title_card_ko.png";
    // Reads back the file Shoot has just written, so the path must match the one Shoot builds.
    SDL_Surface* loaded = IMG_Load(png.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // Gives 32-bit pixels with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, the
    // layout the colour tests below unpack.
    SDL_Surface* img = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(img, nullptr);
    const float px = static_cast<float>(img->w) / 394.0f;  // pixels per point
    const eng::Size& size = label->getContentSize();
    const eng::Vec2 low = label->convertToWorldSpace(eng::Vec2(-4, -4));
    const eng::Vec2 high = label->convertToWorldSpace(eng::Vec2(size.width + 4, size.height + 4));
    const int x0 = std::max(0, static_cast<int>(low.x * px)), x1 = std::min(img->w, static_cast<int>(high.x * px));
    // World y grows upwards and image rows grow downwards, so the top row comes from the high
    // corner. With px 2 and a height of 1400, a y of 400 falls on row 1400 - 800 = 600.
    const int y0 = std::max(0, static_cast<int>(img->h - high.y * px));
    const int y1 = std::min(img->h, static_cast<int>(img->h - low.y * px));
    auto at = [&](int x, int y) {
        // The pitch counts bytes, so the row offset is added to a byte pointer before the cast to
        // pixels.
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(img->pixels) + y * img->pitch)[x];
    };
    auto white = [&](int x, int y) {
        const uint32_t c = at(x, y);
        return (c >> 16 & 0xff) > 235 && (c >> 8 & 0xff) > 235 && (c & 0xff) > 235;
    };
    auto black = [&](int x, int y) {
        const uint32_t c = at(x, y);
        return (c >> 16 & 0xff) < 20 && (c >> 8 & 0xff) < 20 && (c & 0xff) < 20;
    };
    struct Box {
        // Starts inside out, so the first point added sets all four sides. An x1 still at -1 means
        // that nothing was added.
        int x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1;
        void add(int x, int y) {
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    } letters, rim;
    // Every stroke of a letter has rim just beyond both of its ends, row by row.
    const int reach = static_cast<int>((label->getOutlineWidth() + 2) * px);
    int strokes = 0, bare = 0;
    auto rimWithin = [&](int x, int y, int step) {
        for (int k = 1; k <= reach; ++k) {
            // Leaving the label's box counts as finding no rim.
            if (x + k * step < x0 || x + k * step >= x1) return false;
            if (black(x + k * step, y)) return true;
        }
        return false;
    };
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (black(x, y)) rim.add(x, y);
            if (!white(x, y)) continue;
            letters.add(x, y);
            // Only the leftmost pixel of a white run starts a stroke, so each run is counted once
            // per row.
            if (x > x0 && white(x - 1, y)) continue;
            int end = x;
            while (end + 1 < x1 && white(end + 1, y)) ++end;
            ++strokes;
            if (!rimWithin(x, y, -1) || !rimWithin(end, y, 1)) ++bare;
        }
    }
    SDL_FreeSurface(img);
    // These two checks come before the centring sums, which would mean nothing with the start
    // values of an empty box.
    ASSERT_GT(strokes, 100) << "no white letters in the label's box";
    ASSERT_GE(rim.x1, 0) << "no black rim in the label's box";
    const float tolerance = 2.0f * px;
    // Half the difference of the sums is the distance between the two centres. A rim from 100 to
    // 200 around letters from 104 to 196 gives 300 - 300, so 0; up to 2 points, or 4 pixels,
    // passes.
    EXPECT_LE(std::abs((rim.x0 + rim.x1) - (letters.x0 + letters.x1)) / 2.0f, tolerance);
    EXPECT_LE(std::abs((rim.y0 + rim.y1) - (letters.y0 + letters.y1)) / 2.0f, tolerance);
    // One stroke in fifty may lack its rim, rounded down: 120 strokes allow 2.
    EXPECT_LE(bare, strokes / 50) << bare << " of " << strokes << " strokes have no rim within " << reach << " px";
}

}  // namespace
