#pragma once
// The game from its launch: the intro, the title scene and the way into the
// battle through the title's start button, played frame by frame against the
// test host. PlayToBattle is the one way a test gets from launch to a battle.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/application.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/label.h"
#include "engine/core/menu.h"
#include "game/app/intro.h"
#include "game/app/main_scene.h"
#include "game/battle/game.h"
#include "game/economy/game_logic_manager.h"
#include "game/persistence/game_helper_data.h"
#include "tests/app/game_fixture.h"

class SceneTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        SetRegion("en", "US");
    }
    void TearDown() override {
        GameLogicManager::getInstance()->ClearGameModes();
        app_.reset();
        GameFixture::TearDown();
    }

    // The host's language and country, and the platform's language.
    void SetRegion(const std::string& language, const std::string& country) {
        host_.answer("GetPreferredLanguage", language);
        host_.answer("GetISOCountry", country);
        eng::Application::setCurrentLanguageCode(language.substr(0, 2));
    }

    // A launch of the app on the store as it stands: the intro is running.
    void Launch() {
        app_.reset();
        director()->reset();
        app_ = std::make_unique<Application>();
        app_->applicationDidFinishLaunching();
    }
    // Going to the background saves every record.
    void SaveAll() { Application::SaveDataAll(); }

    static GameHelperData* Data() { return helper()->GetGameHelperData(); }
    // Changes the stored "H_D" record (from its defaults on a fresh store)
    // before the next launch.
    void StoreHelperRecord(const std::function<void(GameHelperData&)>& edit) {
        Application::InitSetting();
        edit(*Data());
        Data()->SaveData();
    }

    template <class T>
    static T* Running() {
        eng::Scene* scene = director()->getRunningScene();
        if (scene == nullptr || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(scene->getChildren().front().get());
    }

    // Steps frame by frame until the condition holds; false when it never did
    // within the time.
    bool StepUntil(const std::function<bool()>& done, double maxSeconds) {
        for (int frame = static_cast<int>(maxSeconds * 60); frame > 0; --frame) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    // A finger down and up on the middle of a node.
    static void Tap(const eng::Node* node) {
        ASSERT_NE(node, nullptr);
        const eng::Size& size = node->getContentSize();
        director()->getEventDispatcher()->tap(node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2)));
    }
    static void Back() { director()->getEventDispatcher()->dispatchKeyReleased(eng::KeyCode::BACK); }

    // The first node under root (depth first) that matches.
    static eng::Node* Find(const eng::Node* root, const std::function<bool(eng::Node*)>& match) {
        if (root == nullptr) return nullptr;
        for (const auto& child : root->getChildren()) {
            if (match(child.get())) return child.get();
            if (eng::Node* found = Find(child.get(), match)) return found;
        }
        return nullptr;
    }
    static eng::Sprite* SpriteOf(const eng::Node* root, const std::string& picture) {
        return dynamic_cast<eng::Sprite*>(Find(root, [&](eng::Node* n) {
            auto* sprite = dynamic_cast<eng::Sprite*>(n);
            return sprite != nullptr && sprite->getPictureName() == picture;
        }));
    }
    static eng::Label* LabelWith(const eng::Node* root, const std::string& text) {
        return dynamic_cast<eng::Label*>(Find(root, [&](eng::Node* n) {
            auto* label = dynamic_cast<eng::Label*>(n);
            return label != nullptr && label->getString() == text;
        }));
    }
    // The nth button (counting from 0) showing the picture.
    static eng::MenuItemImage* Button(const eng::Node* root, const std::string& picture, int nth = 0) {
        return dynamic_cast<eng::MenuItemImage*>(Find(root, [&](eng::Node* n) {
            auto* item = dynamic_cast<eng::MenuItemImage*>(n);
            return item != nullptr && item->getNormalImage()->getPictureName() == picture && nth-- == 0;
        }));
    }

    // From a launch to the running title scene (no consent panel on the way).
    Main* PlayToTitle() {
        StepUntil([] { return Running<Main>() != nullptr; }, 12.0);
        return Running<Main>();
    }
    // From a launch (or the title) through the story and the start button to
    // the running battle scene.
    Game* PlayToBattle() {
        if (Running<Intro>() != nullptr) PlayToTitle();
        Main* title = Running<Main>();
        if (title == nullptr) return nullptr;
        if (title->GetStartButton() == nullptr) {
            StepUntil([title] { return title->GetStoryStartButton() != nullptr; }, 10.0);
            Tap(title->GetStoryStartButton());
        }
        Tap(title->GetStartButton());
        StepUntil([] { return Running<Game>() != nullptr; }, 5.0);
        return Running<Game>();
    }

    std::unique_ptr<Application> app_;
};
