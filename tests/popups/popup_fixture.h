/*
 * Starts a battle for each test and gives the tests a way to search its node tree and to press
 * what they find. Find walks the tree depth first, and the button, label and caption lookups are
 * built on it. Tap sends the middle of a node through the event dispatcher as a world point, so
 * what is pressed depends on what lies there and not on the node passed in. The counters read
 * recorded sounds and host calls, and count from the last clear.
 */
#pragma once
// A running battle scene with the game's sound and notification switches wired
// as at launch, and ways to find and press a popup's buttons.
#include <functional>
#include <string>

#include "engine/core/event_dispatcher.h"
#include "engine/core/label.h"
#include "engine/core/menu.h"
#include "engine/services/audio.h"
#include "game/persistence/game_helper_data.h"
#include "tests/battle/battle_fixture.h"

class PopupTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        KestuCommon* common = KestuCommon::getInstance();
        // The sources look the record up when they are called, so a test can change a flag without
        // wiring it again.
        common->SetSoundOnSource([] { return Data()->bSound; });
        // bPush is passed on as it is, because set means off.
        common->SetPushOffSource([] { return Data()->bPush; });
        StartBattle();
        // Calls made while the battle started are dropped, so a test counts its own from zero.
        host_.clear();
    }
    void TearDown() override {
        // KestuCommon is a singleton that outlives the test, so the sources are taken out before
        // the base class tears down what they read.
        KestuCommon::getInstance()->SetSoundOnSource(nullptr);
        KestuCommon::getInstance()->SetPushOffSource(nullptr);
        BattleTest::TearDown();
    }

    static GameHelperData* Data() { return GameHelper::getInstance()->GetGameHelperData(); }
    // A flag of the "H_D" record as it stands in the store.
    bool StoredHelperBool(const std::string& key) {
        return KestuCommon::GetBoolFromDictionary(key, StoredDic("H_D").get());
    }
    static eng::RecordingAudioBackend* Audio() { return eng::Audio::instance().recording(); }

    // The first node under root (depth first) that matches.
    static eng::Node* Find(eng::Node* root, const std::function<bool(eng::Node*)>& match) {
        // A null root finds nothing, so a search inside a popup that is not there returns null.
        // The root itself is never matched.
        if (root == nullptr) return nullptr;
        for (const auto& child : root->getChildren()) {
            if (match(child.get())) return child.get();
            if (eng::Node* found = Find(child.get(), match)) return found;
        }
        return nullptr;
    }
    static eng::MenuItemImage* Button(eng::Node* root, const std::string& picture, int nth = 0) {
        eng::MenuItemImage* found = nullptr;
        Find(root, [&](eng::Node* n) {
            auto* item = dynamic_cast<eng::MenuItemImage*>(n);
            if (item == nullptr || item->getNormalImage()->getPictureName() != picture) return false;
            found = item;
            // nth counts down on each match. For nth = 1 the first match tests 1 == 0 and goes on,
            // the second tests 0 == 0 and stops the walk with nth at -1.
            return nth-- == 0;
        });
        // nth is below zero only if the wanted match was reached. With too few matches found still
        // holds the last one, which must not be returned.
        return nth < 0 ? found : nullptr;
    }
    static eng::Label* LabelWith(eng::Node* root, const std::string& text) {
        return dynamic_cast<eng::Label*>(Find(root, [&](eng::Node* n) {
            auto* label = dynamic_cast<eng::Label*>(n);
            return label != nullptr && label->getString() == text;
        }));
    }
    static std::string CaptionOf(eng::Node* button) {
        auto* label = dynamic_cast<eng::Label*>(Find(button, [](eng::Node* n) { return dynamic_cast<eng::Label*>(n); }));
        return label != nullptr ? label->getString() : "";
    }

    // A finger down and up on the middle of a node, as the player would.
    static void Tap(eng::Node* node) {
        // A button that was not found fails here and is not dereferenced.
        ASSERT_NE(node, nullptr);
        const eng::Size& size = node->getContentSize();
        TapAt(node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2)));
    }
    static void TapAt(const eng::Vec2& point) { director()->getEventDispatcher()->tap(point); }
    static void Back() { director()->getEventDispatcher()->dispatchKeyReleased(eng::KeyCode::BACK); }

    size_t Clicks() const {
        size_t n = 0;
        for (const auto& e : Audio()->effects) n += e.file == "btn1.wav";
        return n;
    }
    size_t TextAsked(const std::string& key) const {
        size_t n = 0;
        for (const auto& call : host_.calls("getStringFromKey")) n += call.args[0] == key;
        return n;
    }
    // This looks at direct children only, unlike Find.
    int CountTag(eng::Node* node, int tag) const {
        int n = 0;
        for (const auto& child : node->getChildren()) n += child->getTag() == tag;
        return n;
    }
};
