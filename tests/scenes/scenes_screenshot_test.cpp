// Off-screen pictures of the intro (logo, data guide, both consent panels,
// title card) and of the title scene (story, title screen, the start), for
// people to look at: build/<dir>/screenshots/scene_*.png.
#include <string>

#include "engine/core/director.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "game/app/intro.h"
#include "game/app/main_scene.h"
#include "game/persistence/game_helper_data.h"
#include "game/ui/game_helper.h"
#include "host/desktop_host.h"
#include "tests/sdl/offscreen_session.h"

namespace {

class SceneScreenshotTest : public OffscreenSessionTest {
protected:
    // Twice the design size, as the art is drawn.
    SceneScreenshotTest() : OffscreenSessionTest(788, 1400) {}

    void Tap(const eng::Node* node) {
        ASSERT_NE(node, nullptr);
        const eng::Size& size = node->getContentSize();
        const eng::Vec2 at = node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
        session_->touchBegan(at.x, at.y);
        session_->touchEnded(at.x, at.y);
    }
    void RestartIntro() {
        eng::Director::getInstance()->replaceScene(Intro::createScene());
        Run(0.05);
    }
    static Main* Title() { return GameHelper::getInstance()->pMain; }
    // The consent panel's button with that picture.
    static eng::Node* FindButton(const std::string& picture) {
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        eng::Node* intro =
            scene != nullptr && !scene->getChildren().empty() ? scene->getChildren().front().get() : nullptr;
        eng::Node* panel = intro != nullptr ? intro->getChildByTag(Intro::kTagConsentPanel) : nullptr;
        if (panel == nullptr) return nullptr;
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
    Run(2.5 + 8.3);
    ASSERT_NE(Title(), nullptr);
    ASSERT_NE(Title()->GetStoryStartButton(), nullptr);
    Shoot("scene_title_story");
    Tap(Title()->GetStoryStartButton());
    Run(1.0);
    Shoot("scene_title_screen");
    Tap(Title()->GetStartButton());
    Run(0.9);
    Shoot("scene_title_start");

    GameHelper::getInstance()->GetGameHelperData()->nDayCount = 3;
    RestartIntro();
    Run(2.5);
    Shoot("scene_intro_guide");
    GameHelper::getInstance()->GetGameHelperData()->nDayCount = 4;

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

}  // namespace
