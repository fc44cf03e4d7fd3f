// Off-screen pictures of the tutorial window, the story window and the speech
// balloons over a running battle, for people to look at (no pixel checks).
#include <string>

#include "engine/core/director.h"
#include "game/battle/game.h"
#include "game/common/kestu_common.h"
#include "game/economy/stat_manager.h"
#include "game/persistence/game_helper_data.h"
#include "game/ui/game_helper.h"
#include "tests/sdl/offscreen_session.h"

namespace {

// Twice the design size, as the art is drawn.
class TutorialScreenshotTest : public OffscreenSessionTest {
protected:
    TutorialScreenshotTest() : OffscreenSessionTest(788, 1400) {}

    // A battle on a game past its opening guides, so no window of the script
    // covers the one in the picture.
    Game* OpenBattle() {
        Run(1.0);
        GameHelperData* guides = GameHelper::getInstance()->GetGameHelperData();
        guides->bFirstStart = guides->bFirstStart2 = true;
        guides->bFirstSkillMan = guides->bFirstSkillWoman = true;
        guides->bReviewOK = true;
        eng::Director::getInstance()->replaceScene(Game::createScene());
        Run(3.0);
        return Game::Current();
    }
};

}  // namespace

TEST_F(TutorialScreenshotTest, TheWindowsAndTheBalloons) {
    Game* game = OpenBattle();
    ASSERT_NE(game, nullptr);

    // The longest opening text, in the treasure keeper's words.
    game->ShowTuto(KestuCommon::GetStringFromKey("tuto_first", "tuto_first"), TALK_TYPE_TREASURE, true);
    Run(0.2);
    ASSERT_NE(game->getChildByTag(GameHelper::kTagSelect), nullptr);
    Shoot("tutorial_window");
    game->CloseTuto(nullptr);

    game->ShowMessage(1);
    Run(0.2);
    ASSERT_NE(game->getChildByTag(GameHelper::kTagSelect), nullptr);
    Shoot("tutorial_story");
    game->CloseTuto(nullptr);

    game->ShowMent(KestuCommon::GetStringFromKey("man_normal3", "Ua!"), TALK_TYPE_MAN);
    game->ShowMent(KestuCommon::GetStringFromKey("woman_normal4", "Ua!"), TALK_TYPE_WOMAN);
    game->ShowMent(KestuCommon::GetStringFromKey("summon_normal3", "Ua!"), TALK_TYPE_SUMMON);
    Run(0.5);
    Shoot("tutorial_balloons");
}

// The summoner's words after the woman's (hers go: the two would cover each
// other), and the man's over his skill-ready icon, in both languages.
class SpeechScreenshotTest : public OffscreenSessionTest, public ::testing::WithParamInterface<const char*> {
protected:
    SpeechScreenshotTest() : OffscreenSessionTest(788, 1400, GetParam()) {}
};

TEST_P(SpeechScreenshotTest, TheNewestWordsAndTheHeroIcons) {
    Run(1.0);
    Game* game = OpenBattle();
    ASSERT_NE(game, nullptr);
    StatData* stats = StatManager::getInstance()->GetStatData();
    stats->nManPastCoolTime = StatManager::getInstance()->GetManSkillCoolTime();
    stats->nWomanPastCoolTime = StatManager::getInstance()->GetWomanSkillCoolTime();
    game->MakeSkillIconMan(false);
    game->MakeSkillIconWoman();
    Run(1.2);  // the icons faded in
    // A story window the money of OpenBattle brings on is closed first.
    while (game->getChildByTag(GameHelper::kTagSelect) != nullptr) {
        game->CloseTuto(nullptr);
        Run(0.1);
    }
    game->ShowMent(KestuCommon::GetStringFromKey("woman_normal4", "Ua!"), TALK_TYPE_WOMAN);
    game->ShowMent(KestuCommon::GetStringFromKey("man_normal3", "Ua!"), TALK_TYPE_MAN);
    Run(0.2);
    game->ShowMent(KestuCommon::GetStringFromKey("summon_normal3", "Ua!"), TALK_TYPE_SUMMON);
    Run(0.5);
    EXPECT_NE(game->GetMan()->getChildByTag(60), nullptr);  // under his words
    EXPECT_EQ(game->GetWoman()->getChildByTag(74), nullptr);
    Shoot(std::string("speech_") + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Languages, SpeechScreenshotTest, ::testing::Values("en", "ko"));
