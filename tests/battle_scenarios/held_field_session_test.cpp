// The README's first session with the quest list opened at 62 s and its guide
// read at 63.5 s, played frame by frame as the headless runner plays it. The
// list holds the battle once the guide is gone: the field says so, and a tap
// on it gets the fight going again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "apps/zombie-defence/game_session.h"
#include "apps/zombie-defence/script.h"
#include "engine/core/director.h"
#include "engine/core/label.h"
#include "engine/services/audio.h"
#include "engine/services/settings_store.h"
#include "game/battle/game.h"
#include "game/economy/stat_manager.h"
#include "game/persistence/stat_data.h"
#include "game/ui/game_helper.h"

namespace {

const char* const kLine = "Tap the road to fight on";  // assets/strings/en.json "held_go_on"

class HeldFieldSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = std::filesystem::temp_directory_path() / ("zd_held_field_" + std::to_string(::getpid()));
        std::filesystem::remove_all(data_);
        eng::Director::getInstance()->reset();
        eng::Audio::instance().setBackend(std::make_unique<eng::SilentAudioBackend>());
        Options options;
        options.headless = true;
        options.dataDir = data_.string();
        options.seed = 1;
        options.clock = 1700000000;
        options.lang = "en";
        session_ = std::make_unique<GameSession>(options);
        std::string error;
        ASSERT_TRUE(session_->start(&error)) << error;

        std::ifstream file(std::string(ZD_SOURCE_DIR) + "/scripts/first-session.txt");
        std::string text((std::istreambuf_iterator<char>(file)), {});
        ASSERT_FALSE(text.empty());
        text += "62 touch 274 24\n63.5 touch 312 306\n";
        ASSERT_TRUE(script_.Parse(text, &error)) << error;
    }
    void TearDown() override {
        session_.reset();
        eng::Director::getInstance()->reset();
        eng::SettingsStore::instance().close();
        eng::Audio::instance().setBackend(nullptr);
        std::filesystem::remove_all(data_);
    }

    // One frame the way the headless runner steps it.
    void Frame() {
        script_.RunDue(session_->gameTime(), session_.get());
        session_->stepFrame();
    }
    // The line on the running scene, shown; null when it is not.
    static const eng::Label* HeldLine() {
        Game* game = Game::Current();
        const eng::Node* field = game != nullptr ? game->getChildByTag(Game::kTagHeldField) : nullptr;
        if (field == nullptr || !field->isVisibleInTree()) return nullptr;
        return Find(field);
    }
    static const eng::Label* Find(const eng::Node* node) {
        if (auto* label = dynamic_cast<const eng::Label*>(node); label != nullptr && label->getString() == kLine)
            return label;
        for (const auto& child : node->getChildren()) {
            if (const eng::Label* found = Find(child.get())) return found;
        }
        return nullptr;
    }
    static double Kills() { return StatManager::getInstance()->GetStatData()->nDestroyZ; }

    std::filesystem::path data_;
    std::unique_ptr<GameSession> session_;
    Script script_;
};

TEST_F(HeldFieldSessionTest, TheHeldFieldSaysSoUntilATapAndThenTheKillsRise) {
    // The opening guides and the quest guide stop the game by their windows:
    // no line over them, nor in the play between them.
    while (session_->gameTime() < 63.5) {
        Frame();
        ASSERT_EQ(HeldLine(), nullptr) << "at " << session_->gameTime() << " s";
    }
    Frame();  // the guide's "next" button
    Game* game = Game::Current();
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->getChildByTag(GameHelper::kTagSelect), nullptr) << "the quest guide is still open";
    ASSERT_TRUE(game->IsPaused());
    const eng::Label* line = HeldLine();
    ASSERT_NE(line, nullptr) << "the list holds the battle without a word";
    // On the field, above the deck, inside the screen.
    EXPECT_GT(line->convertToWorldSpaceAR(eng::Vec2::ZERO).y, Game::kFieldBottom);
    const eng::Rect box = line->getBoundingBox();  // in its band, which spans the screen
    EXPECT_GE(box.getMinX(), 0.0f);
    EXPECT_LE(box.getMaxX(), 394.0f);

    // Held: the kills stand still and the line stays.
    const double kills = Kills();
    const int ticks = game->GetTickCount();
    while (session_->gameTime() < 70.0) Frame();
    EXPECT_EQ(Kills(), kills);
    EXPECT_EQ(game->GetTickCount(), ticks);
    EXPECT_NE(HeldLine(), nullptr);

    // A tap on the road: the line goes at once, the battle runs and kills again.
    session_->touchBegan(250, 450);
    EXPECT_EQ(HeldLine(), nullptr);
    EXPECT_FALSE(game->IsPaused());
    session_->touchEnded(250, 450);
    while (session_->gameTime() < 76.0) {
        Frame();
        ASSERT_EQ(HeldLine(), nullptr) << "at " << session_->gameTime() << " s";
    }
    EXPECT_GT(Kills(), kills);
}

}  // namespace
