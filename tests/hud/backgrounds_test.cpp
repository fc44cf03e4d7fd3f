/*
 * Shows backgrounds in a running battle scene and checks the sprites that result: their pictures,
 * places, drawing order and movement. A test opens a battle, stops the scene's own timers, then
 * writes a stage number and asks the scene for the matching background. Scrolling backgrounds are
 * found through the scene's list of moving sprites, while still ones are found through two tagged
 * children, the backdrop and the overlay. Stage, mode and scene are shared state, so they must be
 * set before the background is asked for. Movement is checked by stepping time and comparing
 * positions or pictures before and after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "tests/hud/hud_fixture.h"

namespace {

// These tags must match the ones the scene gives its nodes. With a wrong number Backdrop() and
// Overlay() would find null, and the checks that expect null would pass for the wrong reason.
constexpr int kTagBackdrop = 12;
constexpr int kTagOverlay = 13;

// The picture of every moving sprite, each scrolling layer once.
std::vector<std::string> Layers(const eng::Vector<eng::Sprite>& list) {
    // The list holds the two copies of a layer next to each other, so the even indexes name each
    // layer once: ten sprites give the five names of kSet01.
    std::vector<std::string> names;
    for (size_t i = 0; i < list.size(); i += 2) names.push_back(list.at(i)->getPictureName());
    return names;
}

// The comparison with Layers() is by position and by exact spelling, so both the order and the
// letter case count. Here the last picture is written "ground", in kSet04 it is "Ground".
const std::vector<std::string> kSet01 = {"Bg_Game_01_Sky.png", "Bg_Game_01_Cloud.png", "Bg_Game_01_Mountain.png",
                                         "Bg_Game_01_Tree.png", "Bg_Game_01_ground.png"};
const std::vector<std::string> kSet02 = {"Bg_Game_02_Sky.png", "Bg_Game_02_stars.png", "Bg_Game_02_mush.png",
                                         "Bg_Game_02_ground.png"};
const std::vector<std::string> kSet03 = {"Bg_Game_03_Sky.png", "Bg_Game_03_Mountain.png", "Bg_Game_03_Rocks.png",
                                         "Bg_Game_03_ground.png"};
const std::vector<std::string> kSet04 = {"Bg_Game_04_Sky.png", "Bg_Game_04_Mountain.png", "Bg_Game_04_Tree.png",
                                         "Bg_Game_04_Ground.png"};

// Adds the background's own lookups to the HUD fixture. The lookups go through game_ on each call,
// so they follow a restarted battle and return null when the scene holds no such node.
class BackgroundTest : public HudTest {
protected:
    // The field stands still: no wave, fight or stage change replaces the
    // background while a test watches it.
    void StartQuietBattle() {
        UnlockButtons();  // no skill guide's window stops the scene
        StartBattle();
        Quiet();
    }
    void Quiet() {
        // Stops the scene's frame update and its two named timers. The sprites' own actions are
        // left alone, which is why layers, clouds and water still move when a test steps time.
        game_->unscheduleUpdate();
        game_->unschedule("OneSecRoop");
        game_->unschedule("MisileRoop");
    }
    // The background of a stage, as a stage change sets it up.
    void ShowStage(int number) {
        // The number has to be stored first, because the type handed to the scene is read back
        // from the game logic on the next line.
        stage()->nStage = number;
        game_->SetBackGround(logic()->GetStageType());
    }
    eng::Node* Backdrop() const { return game_->getChildByTag(kTagBackdrop); }
    eng::Sprite* Overlay() const { return game_->getChildByTag<eng::Sprite>(kTagOverlay); }
    // Every sprite of the scene showing a picture of a scrolling set.
    int ScrollingSprites() const {
        int n = 0;
        for (const auto& child : game_->getChildren()) {
            // The cast gives null for children that are not sprites, and the null check comes
            // before the name is read. rfind with position 0 tests the prefix alone, and the
            // resulting bool adds 0 or 1 to the count.
            auto* sprite = dynamic_cast<eng::Sprite*>(child.get());
            n += sprite != nullptr && sprite->getPictureName().rfind("Bg_Game_", 0) == 0;
        }
        return n;
    }
};

}  // namespace

TEST_F(BackgroundTest, TheFirstStageOfEveryFiveScrollsTheOthersStandStill) {
    struct Case {
        int stage;
        std::vector<std::string> layers;  // empty: a still scene
        int z;
        const char* still;    // the scene's first piece on the backdrop
        const char* overlay;  // "" for none
    };
    // Stages 1, 6, 11 and so on scroll, and their sets repeat after four blocks of five in the
    // order 01, 03, 02, 04. Stage 51 opens the block with index (51 - 1) / 5 = 10, and 10 % 4 = 2
    // picks the third, kSet02. The other stages of a block share one still scene, as 2 and 5 or 47
    // and 50 show.
    const Case cases[] = {
        {1, kSet01, 0, "", ""},
        {2, {}, 0, "Bg3_New1_1.png", ""},
        {5, {}, 0, "Bg3_New1_1.png", ""},
        {6, kSet03, 1, "", ""},
        {7, {}, 0, "Bg5_Up.png", "Bg5_Down.png"},
        {11, kSet02, 1, "", ""},
        {12, {}, 0, "NewBg1.png", ""},
        {16, kSet04, 1, "", ""},
        {17, {}, 0, "Bg8_Up.png", ""},
        {21, kSet01, 0, "", ""},
        {22, {}, 0, "Bg2_DarkSky.png", "Bg2_river.png"},
        {26, kSet03, 1, "", ""},
        {27, {}, 0, "Bg6.png", ""},
        {32, {}, 0, "Bg7.png", ""},
        {37, {}, 0, "Bg4.png", ""},
        {42, {}, 0, "Bg9.png", ""},
        {47, {}, 0, "Bg1_Sky.png", "Bg1_Gr_House.png"},
        {50, {}, 0, "Bg1_Sky.png", "Bg1_Gr_House.png"},
        {51, kSet02, 1, "", ""},
    };
    StartQuietBattle();
    // The cases run in one scene without a restart, so each one also proves that the background
    // before it was cleared away.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        // A value other than 0, so that the 0 expected below can come from the background change
        // alone.
        Hud().SetTickCount(17);
        ShowStage(c.stage);
        EXPECT_EQ(game_->GetTickCount(), 0) << "the guides count from a new background";
        // A case with layers ends at the continue. The checks after this block are for still
        // scenes, where a missing backdrop is a failure and not the expected result.
        if (!c.layers.empty()) {
            EXPECT_EQ(Layers(Hud().Background()), c.layers);
            for (const auto& sprite : Hud().Background()) {
                // Layers hang directly on the scene, unlike the pieces of a still scene, which are
                // children of the backdrop.
                EXPECT_EQ(sprite->getParent(), game_);
                EXPECT_EQ(sprite->getLocalZOrder(), c.z);
            }
            EXPECT_EQ(Backdrop(), nullptr);
            EXPECT_EQ(Overlay(), nullptr);
            continue;
        }
        EXPECT_EQ(ScrollingSprites(), 0);
        eng::Node* backdrop = Backdrop();
        ASSERT_NE(backdrop, nullptr);
        EXPECT_EQ(dynamic_cast<eng::Sprite*>(backdrop)->getPictureName(), "Black_blank_bg.png");
        EXPECT_EQ(backdrop->getBoundingBox().origin, eng::Vec2(0, 200));
        EXPECT_EQ(backdrop->getLocalZOrder(), 1);
        // Checked before front() is called, which is undefined on an empty container.
        ASSERT_FALSE(backdrop->getChildren().empty());
        auto* first = dynamic_cast<eng::Sprite*>(backdrop->getChildren().front().get());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->getPictureName(), c.still);
        // A missing overlay becomes the empty string, so one comparison covers both cases. The
        // std::string also makes it compare the text and not the addresses.
        const std::string overlay = Overlay() != nullptr ? Overlay()->getPictureName() : "";
        EXPECT_EQ(overlay, c.overlay);
        if (Overlay() != nullptr) {
            EXPECT_EQ(Overlay()->getLocalZOrder(), 2000);
        }
    }
}

TEST_F(BackgroundTest, StillScenesFillTheScreenWidth) {
    StartQuietBattle();
    // One stage from each of six still scenes. They are shown one after another in the same
    // battle.
    for (int stage : {2, 7, 17, 22, 27, 47}) {
        SCOPED_TRACE(stage);
        ShowStage(stage);
        auto* first = dynamic_cast<eng::Sprite*>(Backdrop()->getChildren().front().get());
        // The factor fits a picture 320 wide to a screen 394 wide: 320 * 1.23125 = 394. The box
        // edges below confirm both ends.
        EXPECT_FLOAT_EQ(first->getScaleX(), 1.23125f);
        const eng::Rect box = first->getBoundingBox();
        EXPECT_NEAR(box.getMinX(), 0.0f, 0.01f);
        EXPECT_NEAR(box.getMaxX(), 394.0f, 0.01f);
        // The bounding box is in the backdrop's coordinates, so it is held against the backdrop's
        // own height and not the screen's.
        EXPECT_LE(box.getMaxY(), Backdrop()->getContentSize().height + 0.01f) << "not above the screen";
    }
    ShowStage(17);
    eng::Sprite* up = FindPicture(Backdrop(), "Bg8_Up.png");
    ASSERT_NE(up, nullptr);
    // This piece does not reach the top: its upper edge stays 50 below it, which the looser limit
    // in the loop would not notice.
    EXPECT_NEAR(up->getBoundingBox().getMaxY(), Backdrop()->getContentSize().height - 50, 0.01f);
    ShowStage(7);
    EXPECT_FLOAT_EQ(Overlay()->getScaleX(), 1.23125f);
    // The overlay is stretched in width but keeps its height, so its scale differs between the
    // axes.
    EXPECT_FLOAT_EQ(Overlay()->getScaleY(), 1.0f);
    EXPECT_EQ(Overlay()->getBoundingBox().origin, eng::Vec2(0, 200));
}

TEST_F(BackgroundTest, TheMessageGameStandsBeforeItsMessagesScene) {
    StartQuietBattle();
    struct Case {
        int stage, message;
        const char* still;
    };
    // The message picks the scene, not the stage. Message 4 gives the still scene of the fourth
    // block of five, the one stage 17 shows, message 10 that of stage 47 and message 6 that of
    // stage 27. Stages 1 and 6 would scroll in normal play, and stage 2 would show another
    // picture.
    for (const Case c : {Case{1, 4, "Bg8_Up.png"}, Case{6, 10, "Bg1_Sky.png"}, Case{2, 6, "Bg6.png"}}) {
        SCOPED_TRACE(c.message);
        // The mode is set before the background is built and stays on for the rest of the loop;
        // only the number changes.
        Hud().SetMsgGame(c.message);
        ShowStage(c.stage);
        EXPECT_EQ(ScrollingSprites(), 0) << "no stage scrolls in the message game";
        ASSERT_NE(Backdrop(), nullptr);
        EXPECT_EQ(dynamic_cast<eng::Sprite*>(Backdrop()->getChildren().front().get())->getPictureName(), c.still);
    }
}

TEST_F(BackgroundTest, EachSpecialGameHasItsOwnBackground) {
    struct Case {
        const char* name;
        // A pointer to the member function that switches the mode on, so one loop can enter each
        // game through the table.
        void (GameLogicManager::*enter)(bool);
        std::vector<std::string> layers;
        std::vector<float> seconds;
        int z;
    };
    const Case cases[] = {
        {"summon", &GameLogicManager::SetSummonGame, kSet01, {6, 8, 6, 4.4f, 4}, 0},
        {"run", &GameLogicManager::SetRunGame, kSet04, {5.5f, 4.5f, 3, 2.5f}, 1},
        {"raid", &GameLogicManager::SetRaidGame, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lambda runs inside RestartBattle, after the old modes are cleared and before the new
        // scene is built, so the scene starts in the wanted mode. It captures c by reference,
        // which is fine because it is not kept beyond the call.
        RestartBattle([&c] {
            (logic()->*c.enter)(true);
            guides()->nRunGameGuide = guides()->nRunGameGuide2 = 3;  // no guide window in the way
            stage()->nStage = 1;                                     // a scrolling stage in normal play
        });
        Quiet();
        EXPECT_EQ(Layers(Hud().Background()), c.layers);
        // Layers are sampled one after another, so layer i has already moved for i half seconds.
        // The sampled half second must not include the copy's jump back to the right, or the
        // difference would be wrong: the last summon layer is sampled from about 2 s to 2.5 s of
        // its 4 s. In that time it covers 0.5 / 4, an eighth of its width.
        for (size_t i = 0; i < c.seconds.size(); ++i) {
            // Each copy crosses its own width in the layer's time.
            eng::Sprite* a = Hud().Background().at(2 * i);
            const float x0 = a->getPositionX();
            StepSeconds(0.5);
            EXPECT_NEAR(x0 - a->getPositionX(), a->getContentSize().width * 0.5f / c.seconds[i], 1.5f) << i;
            EXPECT_EQ(a->getLocalZOrder(), c.z);
        }
        if (c.layers.empty()) {
            ASSERT_NE(Backdrop(), nullptr);
            // Looked up by name and expected at its natural size, 25 above the backdrop's lower
            // edge. Normal stages stretch their first piece to the screen width instead.
            eng::Sprite* raid = FindPicture(Backdrop(), "NewBg1.png");
            ASSERT_NE(raid, nullptr);
            EXPECT_EQ(raid->getBoundingBox().origin, eng::Vec2(0, 25));
            EXPECT_FLOAT_EQ(raid->getScale(), 1.0f);
        }
    }
}

TEST_F(BackgroundTest, AScrollingLayerLoopsWithoutASeam) {
    // Set before the battle starts, because here the scene's first background is tested and not
    // one from ShowStage.
    stage()->nStage = 1;
    StartQuietBattle();
    // A reference to the scene's own list. It outlives the temporary that Hud() returns, and it
    // stays good as long as the scene does.
    const auto& list = Hud().Background();
    ASSERT_EQ(list.size(), 10u);
    // Copies of layer i sit at 2 * i and 2 * i + 1, so the fifth layer is at 8 and 9.
    eng::Sprite* a = list.at(8);  // the ground: 2 s a width
    eng::Sprite* b = list.at(9);
    ASSERT_EQ(a->getPictureName(), "Bg_Game_01_ground.png");
    const float w = a->getContentSize().width;
    EXPECT_EQ(a->getPosition(), eng::Vec2(0, 0));
    EXPECT_EQ(b->getPosition(), eng::Vec2(w, 0));
    for (eng::Sprite* copy : {a, b}) {
        // The scrolling action must be reachable by tag 1 and wrapped in a Speed, or the pace of a
        // layer could not be changed while it runs.
        auto* speed = dynamic_cast<eng::Speed*>(copy->getActionByTag(1));
        ASSERT_NE(speed, nullptr) << "an adjustable speed";
        EXPECT_FLOAT_EQ(speed->getSpeed(), 1.0f);
    }
    // Two whole loops: side by side all the way, each copy inside [-w, w].
    for (int quarter = 1; quarter <= 16; ++quarter) {
        // With 2 s a width, copy a is at -w/2 after 1 s, reaches -w at 2 s, goes on from w, stands
        // at w/2 after 3 s and is back at 0 after 4 s. Copy b does the same half a cycle apart, so
        // the distance stays w. At the jump itself either end is valid, hence the checks of both
        // bounds.
        StepSeconds(0.25);
        SCOPED_TRACE(quarter * 0.25);
        EXPECT_NEAR(std::fabs(b->getPositionX() - a->getPositionX()), w, 0.5f);
        EXPECT_GE(a->getPositionX(), -w - 0.5f);
        EXPECT_LE(a->getPositionX(), w + 0.5f);
        EXPECT_GE(b->getPositionX(), -w - 0.5f);
        EXPECT_LE(b->getPositionX(), w + 0.5f);
        // The screen is always covered.
        EXPECT_LE(std::min(a->getPositionX(), b->getPositionX()), 0.5f);
        EXPECT_EQ(a->getPositionY(), 0.0f);
    }
    EXPECT_NEAR(a->getPositionX(), 0.0f, 0.5f) << "after two loops the layer is where it began";
}

TEST_F(BackgroundTest, BackgroundsStopWithThePausedScene) {
    StartQuietBattle();
    // One scrolling stage and two still ones with different moving details: the water of stage 2
    // changes its picture in place, while the clouds of stage 47 change their position. That is
    // why both are recorded and compared.
    for (int stageNumber : {1, 2, 47}) {
        SCOPED_TRACE(stageNumber);
        ShowStage(stageNumber);
        const auto& list = Hud().Background();
        ASSERT_FALSE(list.empty()) << "the moving pieces are known to the pause";
        // The pause comes before the snapshot, so the recorded state is the one that must hold for
        // the next second.
        game_->GamePause();
        std::vector<eng::Vec2> before;
        std::vector<std::string> frames;
        for (const auto& sprite : list) {
            before.push_back(sprite->getPosition());
            frames.push_back(sprite->getPictureName());
        }
        StepSeconds(1.0);
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list.at(i)->getPosition(), before[i]) << i;
            EXPECT_EQ(list.at(i)->getPictureName(), frames[i]) << i;
        }
        // Resuming proves that the pieces had stopped because of the pause. It also leaves the
        // scene running for the next stage.
        game_->GameResume();
        StepSeconds(1.0);
        // One piece that changed place or picture is enough, since a detail may look the same
        // again after a full second.
        bool moved = false;
        for (size_t i = 0; i < list.size(); ++i)
            moved |= list.at(i)->getPosition() != before[i] || list.at(i)->getPictureName() != frames[i];
        EXPECT_TRUE(moved);
    }
}

TEST_F(BackgroundTest, DetailsOfTheStillScenesMove) {
    StartQuietBattle();
    ShowStage(2);
    eng::Sprite* water = FindPicture(Backdrop(), "Bg3_Fallwater1.png");
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->getPosition(), eng::Vec2(225, 327));
    EXPECT_FLOAT_EQ(water->getScale(), 1.0f);
    // The pictures are read at 0, 0.3, 0.5, 0.7 and 0.9 s. With 0.2 s a frame these fall into the
    // frames 1, 2, 3, 2 and 1, so the water runs forward and back again.
    std::string frames = water->getPictureName();
    StepSeconds(0.1);  // sample mid-frame
    for (int i = 0; i < 4; ++i) {
        StepSeconds(0.2);
        frames += " " + water->getPictureName();
    }
    EXPECT_EQ(frames, "Bg3_Fallwater1.png Bg3_Fallwater2.png Bg3_Fallwater3.png Bg3_Fallwater2.png Bg3_Fallwater1.png");

    ShowStage(47);
    std::vector<eng::Sprite*> clouds;
    // Both clouds use the same picture, and FindPicture would return the first one alone, so the
    // children are walked here.
    for (const auto& child : Backdrop()->getChildren()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(child.get());
        if (sprite != nullptr && sprite->getPictureName() == "Bg1_Sky_Flowcloud.png") clouds.push_back(sprite);
    }
    ASSERT_EQ(clouds.size(), 2u);
    // The width of the box includes the scale. The second cloud must start exactly this far to the
    // right, or a gap or overlap would show.
    const float w = clouds[0]->getBoundingBox().size.width;
    EXPECT_EQ(clouds[1]->getPositionX(), w);
    EXPECT_EQ(clouds[0]->getLocalZOrder(), 1000);
    // Half of the 30 s a cloud needs for its width, so the first goes from 0 to -w/2 and the
    // second from w to w/2.
    StepSeconds(15.0);
    EXPECT_NEAR(clouds[0]->getPositionX(), -w / 2, 1.0f) << "a width in 30 s";
    EXPECT_NEAR(clouds[1]->getPositionX(), w / 2, 1.0f);
}

TEST_F(BackgroundTest, ANewBackgroundReplacesTheOldOneWhole) {
    StartQuietBattle();
    ShowStage(10);  // still, with an overlay in front of the road
    ASSERT_NE(Overlay(), nullptr);
    ShowStage(11);  // scrolling
    EXPECT_EQ(Backdrop(), nullptr);
    EXPECT_EQ(Overlay(), nullptr);
    // The four layers of kSet02, two copies each.
    EXPECT_EQ(ScrollingSprites(), 8);
    ShowStage(12);
    EXPECT_EQ(ScrollingSprites(), 0);
    EXPECT_TRUE(Layers(Hud().Background()).empty());
    // Two stages of the same block, both with an overlay. Drawing the same scene twice in a row
    // must not leave two of anything.
    ShowStage(22);
    ShowStage(23);
    int backdrops = 0, overlays = 0;
    // The children are counted by hand because a lookup by tag returns a single node and would
    // hide a duplicate.
    for (const auto& child : game_->getChildren()) {
        backdrops += child->getTag() == kTagBackdrop;
        overlays += child->getTag() == kTagOverlay;
    }
    EXPECT_EQ(backdrops, 1);
    EXPECT_EQ(overlays, 1);
}
