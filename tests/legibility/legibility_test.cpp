// Every label of every screen, in English and Korean, read off real off-screen
// frames: its contrast against what is behind it, that its text stays in its
// box, and on Korean screens that its words come from the Korean texts and its
// typeface is the Korean one. Reports go to build/<dir>/screenshots/
// contrast_<lang>.txt, one line a label, texts out of their boxes and failures first.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/label.h"
#include "engine/core/menu.h"
#include "engine/core/node.h"
#include "engine/platform/sdl/sdl_renderer.h"
#include "game/app/intro.h"
#include "game/app/main_scene.h"
#include "game/battle/game.h"
#include "game/common/kestu_common.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/shop_manager.h"
#include "game/economy/stat_manager.h"
#include "game/persistence/game_helper_data.h"
#include "game/persistence/shop_data.h"
#include "game/persistence/stat_data.h"
#include "game/ui/game_helper.h"
#include "host/desktop_host.h"
#include "tests/assets/asset_files.h"
#include "tests/legibility/label_contrast.h"
#include "tests/legibility/text_boxes.h"
#include "tests/sdl/offscreen_session.h"

namespace {

// Runs of Latin letters in the text that no Korean text has. Links, the
// player's id and the unit letters of big numbers ("123.46A") are data.
std::vector<std::string> ForeignWords(std::string text, const std::map<std::string, std::string>& korean,
                                      const std::string& playerId) {
    // Each pass erases one occurrence and searches again until none is left. The empty id is ruled
    // out first: find("") gives 0 and erasing nothing would loop for ever.
    for (size_t at; !playerId.empty() && (at = text.find(playerId)) != std::string::npos;) text.erase(at, playerId.size());
    // A link ends at the next space or newline. When neither follows, npos - at is still more than
    // what is left, and erase stops at the end of the text.
    for (size_t at; (at = text.find("http")) != std::string::npos;) text.erase(at, text.find_first_of(" \n", at) - at);
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        // The cast keeps isalpha defined for the bytes of UTF-8 Korean, which are negative where
        // char is signed.
        if (!std::isalpha(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
        const std::string word = text.substr(i, end - i);
        // One or two letters straight after a digit count as a unit: the "A" of "123.46A" follows
        // the 6 and is let through, while the "min" of "5min" has three letters and is looked up.
        const bool unit = i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1])) && word.size() <= 2;
        bool known = unit;
        // The word only has to occur somewhere inside a Korean value, with the same case; keys are
        // not searched, so a key shown in place of its text is reported.
        for (const auto& [key, value] : korean) known = known || value.find(word) != std::string::npos;
        if (!known) out.push_back(word);
        i = end;
    }
    return out;
}

class LegibilityTest : public OffscreenSessionTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Twice the design size, as the art is drawn.
    LegibilityTest() : OffscreenSessionTest(788, 1400, GetParam()) {}

    void TearDown() override {
        GameLogicManager::getInstance()->ClearGameModes();
        OffscreenSessionTest::TearDown();
    }

    // Measures every label of the running scene and keeps what fails.
    void Check(const std::string& screen) {
        Shoot("legibility_" + lang_ + "_" + screen);
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        const auto labels = MeasureLabelContrast(*renderer_, scene);
        EXPECT_FALSE(labels.empty()) << screen << ": no label measured";
        for (const std::string& line : TextsOutOfTheirBoxes(scene)) outOfBox_.push_back(screen + ": " + line);
        for (const LabelContrast& c : labels) {
            const std::string line = screen + ": " + c.describe();
            (c.passes() ? passed_ : failed_).push_back(line);
            if (!korean_) continue;
            // One typeface on Korean screens: Nanum Gothic, regular or bold.
            if (c.font.find("/NanumGothic") == std::string::npos)
                otherFonts_.push_back(screen + ": \"" + c.text + "\" in " + c.font);
            for (const std::string& word : ForeignWords(c.text, *korean_, GameHelper::getInstance()->GetUserId()))
                foreign_.push_back(screen + ": \"" + word + "\" in \"" + c.text + "\"");
        }
    }
    void WriteReport() {
        std::ofstream report(std::string(ZD_BINARY_DIR) + "/screenshots/contrast_" + lang_ + ".txt");
        for (const auto& line : outOfBox_) report << "OUT  " << line << "\n";
        for (const auto& line : failed_) report << "FAIL " << line << "\n";
        for (const auto& line : passed_) report << "ok   " << line << "\n";
    }
    std::string Listing(const std::vector<std::string>& lines) {
        std::string s;
        for (const auto& l : lines) s += "  " + l + "\n";
        return s;
    }

    // Puts a fresh intro in place of the running scene and lets it run for 0.05 s, which callers
    // have to count in when they time what comes next.
    void RestartIntro() {
        eng::Director::getInstance()->replaceScene(Intro::createScene());
        Run(0.05);
    }
    void Tap(float x, float y) {
        session_->touchBegan(x, y);
        session_->touchEnded(x, y);
    }
    static std::string Text(const char* key) { return KestuCommon::GetStringFromKey(key, key); }

    std::optional<std::map<std::string, std::string>> korean_;
    std::vector<std::string> passed_, failed_, foreign_, otherFonts_, outOfBox_;
};

TEST_P(LegibilityTest, EveryLabelOfEveryScreenReads) {
    if (lang_ == "ko") {
        korean_ = assets_test::ReadStringObject("strings/ko.json");
        ASSERT_TRUE(korean_);
    }
    GameHelper* helper = GameHelper::getInstance();
    GameHelperData* data = helper->GetGameHelperData();
    const bool korean = lang_ == "ko";

    // The intro: a Korean player sees the Korean consent panel first.
    Run(1.2);
    Check("intro_logo");
    if (korean) {
        Run(2.1);
        Check("consent_kr");
        data->bKR_P = true;
        RestartIntro();
        Run(4.15);
    } else {
        Run(3.0);
    }
    Check("intro_title_card");
    Run(2.5 + 8.3);
    Main* title = static_cast<Main*>(helper->pMain);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->GetStoryStartButton(), nullptr);
    Check("title_story");
    {
        // The story's texts keep clear of the god and his cloud all the way
        // through their drift, and of each other.
        SCOPED_TRACE("the story's end");
        std::vector<eng::Label*> texts;
        std::vector<eng::Sprite*> floating;
        for (const auto& child : title->getChildByTag(Main::kTagStory)->getChildren()) {
            if (auto* text = dynamic_cast<eng::Label*>(child.get())) texts.push_back(text);
            auto* sprite = dynamic_cast<eng::Sprite*>(child.get());
            if (sprite && (sprite->getPictureName().rfind("God_stand", 0) == 0 ||
                           sprite->getPictureName() == "Bg_Sky_Godcloud.png"))
                floating.push_back(sprite);
        }
        ASSERT_EQ(texts.size(), 4u);
        ASSERT_EQ(floating.size(), 2u);
        for (int step = 0; step < 20; ++step) {
            for (size_t i = 0; i < texts.size(); ++i) {
                const eng::Rect text = TextBox(texts[i]);
                for (const eng::Sprite* f : floating)
                    EXPECT_EQ(Overlap(text, WorldBox(f)), 0) << texts[i]->getString() << " meets " << f->getPictureName();
                for (size_t j = i + 1; j < texts.size(); ++j)
                    EXPECT_EQ(Overlap(text, TextBox(texts[j])), 0) << texts[i]->getString() << " / " << texts[j]->getString();
            }
            Run(0.1);
        }
    }
    const eng::Node* start = title->GetStoryStartButton();
    const eng::Vec2 at = start->convertToWorldSpace(
        eng::Vec2(start->getContentSize().width / 2, start->getContentSize().height / 2));
    Tap(at.x, at.y);
    Run(1.0);
    Check("title_screen");

    data->nDayCount = 3;
    RestartIntro();
    Run(2.5);
    Check("intro_guide");
    data->nDayCount = 4;
    if (!korean) {
        session_->desktopHost()->setCountry("DE");
        RestartIntro();
        Run(3.3);
        Check("consent_eu");
        session_->desktopHost()->setCountry("KR");
        RestartIntro();
        Run(3.3);
        Check("consent_kr");
        session_->desktopHost()->setCountry("US");
    }

    Game* game = OpenBattle(3.0);
    ASSERT_NE(game, nullptr);
    Check("battle");
    // The notices of the day come one after another while the stage banner fades out.
    for (int i = 0; i < 8; ++i) {
        if (game->getChildByTag(GameHelper::kTagSelect) != nullptr) game->CloseTuto(nullptr);
        Run(0.5);
    }
    ASSERT_EQ(game->getChildByTag(GameHelper::kTagSelect), nullptr) << "a guide window is still open";
    for (int list = 2; list <= 5; ++list) {
        // The bar's buttons sit 78.5 apart along its bottom.
        Tap(78.5f * (list - 1) + 39.0f, 24.0f);
        Run(1.0);
        Check("list" + std::to_string(list));
    }
    // The shop once more with its video reward ready: the notice on the button's edge.
    ShopManager::getInstance()->GetShopData()->bAdVideoOpen = true;
    ShopManager::getInstance()->MakeShopList();
    Run(0.1);
    Check("list5_video_ready");
    Tap(39.0f, 24.0f);
    Run(1.0);
    Check("list1");
    // A list whose guide is unread holds the battle; once the guide is read the
    // field waits under its line until it is tapped.
    data->bFirsttr = false;
    Tap(78.5f * 2 + 39.0f, 24.0f);
    Run(0.5);
    game->CloseTuto(nullptr);
    Run(1.0);
    ASSERT_NE(game->getChildByTag(Game::kTagHeldField), nullptr) << "the held field shows no line";
    Check("battle_held");
    Tap(250.0f, 450.0f);
    Run(0.5);

    struct Popup {
        const char* name;
        std::function<void()> open, close;
    };
    const Popup popups[] = {
        {"popup_pause", [&] { session_->backKey(); }, [&] { helper->PauseRight(nullptr); }},
        {"popup_settings", [&] { helper->SettingPopup(game); }, [&] { helper->SettingClose(nullptr); }},
        {"popup_select",
         [&] {
             helper->SelectPopup(game, Text("summon_change"), false,
                                 eng::MenuItemImage::create("Violet_Btn.png", "Violet_Btn_t.png"), nullptr);
         },
         [&] { helper->ClosePopup(nullptr); }},
        {"popup_toast", [&] { helper->ToastPopup(game, Text("summon_done"), 2.0f); }, [&] { Run(2.5); }},
        {"popup_games_service", [&] { helper->GoogleGamePopup(game); }, [&] { helper->GoogleGameClose(nullptr); }},
        {"popup_cloud", [&] { helper->CloudPopup(game); }, [&] { helper->GoogleGameClose(nullptr); }},
        {"guide_window", [&] { game->ShowTuto(Text("tuto_first"), TALK_TYPE_TREASURE, true); },
         [&] { game->CloseTuto(nullptr); }},
        {"guide_story", [&] { game->ShowMessage(1); }, [&] { game->CloseTuto(nullptr); }},
        {"guide_balloons",
         [&] {
             game->ShowMent(Text("man_normal3"), TALK_TYPE_MAN);
             game->ShowMent(Text("woman_normal4"), TALK_TYPE_WOMAN);
             game->ShowMent(Text("summon_normal3"), TALK_TYPE_SUMMON);
         },
         [] {}},
    };
    for (const Popup& p : popups) {
        p.open();
        Run(0.5);
        Check(p.name);
        p.close();
        Run(0.1);
    }

    // Every "touch" guide up on a stage with the cliff: the man's before the
    // cliff, then the man among the others. Each is measured between blinks.
    GameLogicManager::getInstance()->GetGameLogicData()->nStage = 2;
    data->nSummonGuide = 0;
    game = OpenBattle(3.0);
    ASSERT_NE(game, nullptr);
    game->TouchManFirstGuide();
    game->TouchWomanFirstGuide();
    eng::Node* summonerGuide = nullptr;
    for (int i = 0; i < 40 && summonerGuide == nullptr; ++i) {
        if (game->getChildByTag(GameHelper::kTagSelect) != nullptr) game->CloseTuto(nullptr);
        Run(0.5);
        summonerGuide = game->GetSummon()->getChildByTag(60);
    }
    if (game->getChildByTag(GameHelper::kTagSelect) != nullptr) game->CloseTuto(nullptr);
    ASSERT_NE(summonerGuide, nullptr) << "the summoner's guide never came";
    eng::Node* manGuide = game->GetMan()->getChildByTag(62);
    ASSERT_NE(manGuide, nullptr);
    const auto standAndShow = [&](const eng::Vec2& at, const std::string& screen) {
        for (int frame = 0; frame < 120; ++frame) {
            game->GetMan()->setPosition(at);
            Run(1.0 / 60);
            if (manGuide->getOpacity() == 255 && summonerGuide->getOpacity() == 255) break;
        }
        Check(screen);
    };
    standAndShow(eng::Vec2(315, 455), "touch_guides_cliff");
    standAndShow(game->GetWoman()->getPosition() + eng::Vec2(12, 0), "touch_guides_crowded");

    WriteReport();
    EXPECT_TRUE(failed_.empty()) << failed_.size() << " labels below their contrast ratio:\n" << Listing(failed_);
    EXPECT_TRUE(outOfBox_.empty()) << outOfBox_.size() << " texts out of their boxes:\n" << Listing(outOfBox_);
    EXPECT_TRUE(foreign_.empty()) << "words not from ko.json on Korean screens:\n" << Listing(foreign_);
    EXPECT_TRUE(otherFonts_.empty()) << "labels in another typeface on Korean screens:\n" << Listing(otherFonts_);
}

// The name generator makes the cases end in "en" and "ko" instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Languages, LegibilityTest, ::testing::Values("en", "ko"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
