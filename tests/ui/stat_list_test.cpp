/*
 * Drives the stat list from the saved records through to the screen. The tests write gold, gems,
 * levels or progress straight into the shared records, have the manager build or recheck the list,
 * and then read the node tree back by tag, picture name and label text. A direct write to a record
 * is followed by ShowStatList or CheckBtnEnable before the rows are read, while a tap on a button
 * changes the records and rebuilds the row by itself. Rows can be replaced at each of these steps,
 * so node pointers are looked up again afterwards.
 */
#include <string>
#include <vector>

#include "engine/core/label.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "game/economy/skill_manager.h"
#include "game/economy/stat_manager.h"
#include "game/persistence/data_interface.h"
#include "game/ui/game_helper.h"
#include "game/ui/scroll_layer.h"
#include "tests/ui/deck_fixture.h"

#ifdef ZD_HAVE_SDL
#include <SDL.h>
#endif

namespace {

// The stat list shown in a deck-sized host at the bottom of a running scene.
class StatListTest : public DeckFixture {
protected:
    void SetUp() override {
        DeckFixture::SetUp();
        mgr_ = StatManager::getInstance();
        // The same record as wallet_, so writing gold or gems here changes what the manager
        // spends.
        stat_ = wallet_;
    }

    // The active level-up button of a row, or null when the row shows the inert picture.
    eng::MenuItem* BuyButton(int statId) const { return ButtonIn(Row(100 + statId)); }

    // Picture names of a row's level pips, filled and empty, in the order Collect finds them.
    // LevelPips compares them by index, so the filled ones have to come first.
    std::vector<std::string> Pips(int statId) const {
        std::vector<eng::Node*> sprites;
        Collect(Row(100 + statId), [](eng::Node* n) {
            auto* s = dynamic_cast<eng::Sprite*>(n);
            // rfind with position 0 can only match at the start, which makes this a prefix test.
            return s && s->getPictureName().rfind("Energy_", 0) == 0;
        }, &sprites);
        std::vector<std::string> names;
        for (eng::Node* s : sprites) names.push_back(static_cast<eng::Sprite*>(s)->getPictureName());
        return names;
    }

    StatManager* mgr_ = nullptr;
    StatData* stat_ = nullptr;
};

TEST_F(StatListTest, BlocksFromTheTopDown) {
    struct Case {
        int bestStage;
        int goldPer;
        std::vector<int> order;
    };
    // Block 162 stands last at best stage 1 and first at 11. Block 94 is the gold-up, which is
    // gone at 500000 because no step follows. The rows of stats 4 to 6 (tags 104 to 106) stand
    // above those of 1 to 3.
    const Case cases[] = {
        {1, 1, {161, 104, 105, 106, 160, 101, 102, 103, 94, 162}},
        {11, 1, {162, 161, 104, 105, 106, 160, 101, 102, 103, 94}},
        {11, 500000, {162, 161, 104, 105, 106, 160, 101, 102, 103}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bestStage);
        logic_->nBestStage = c.bestStage;
        logic_->nGoldPer = c.goldPer;
        mgr_->ShowStatList(deck_);
        EXPECT_EQ(BlockOrder(), c.order);
    }
    EXPECT_EQ(deck_->getChildrenCount(), 1u) << "showing again replaces the old list";
    EXPECT_EQ(GameHelper::getInstance()->rcScrollArea, eng::Rect(2.0f, 48.0f, 388.5f, 255.0f));
    mgr_->HideStatList();
    EXPECT_EQ(deck_->getChildByTag(54), nullptr);
    EXPECT_FALSE(mgr_->IsStatListShown());
}

TEST_F(StatListTest, AffordableRowsGetAButtonTaggedWithTheStat) {
    // With 10 gold only the price of 9 is within reach, so stats 1 and 4 get a button and stat 2,
    // at 12, does not.
    stat_->nGold = 10;  // first prices: 9, 12, 15 for both heroes
    mgr_->ShowStatList(deck_);
    ASSERT_NE(BuyButton(1), nullptr);
    EXPECT_EQ(BuyButton(1)->getTag(), 1);
    EXPECT_NE(BuyButton(4), nullptr);
    EXPECT_EQ(BuyButton(2), nullptr);
    EXPECT_FALSE(mgr_->GetStatItem(STAT_TYPE_MAN_ATK)->bCanBuy);
    EXPECT_TRUE(mgr_->IsUpgradeEnable());

    // Writing the gold does not touch the rows already built; the check has to run before they
    // change.
    stat_->nGold = 100;
    mgr_->CheckBtnEnable();
    EXPECT_NE(BuyButton(2), nullptr) << "the once-a-second check rebuilds the row";
    EXPECT_TRUE(mgr_->GetStatItem(STAT_TYPE_MAN_ATK)->bCanBuy);

    stat_->nGold = 0;
    mgr_->CheckBtnEnable();
    for (int id = 1; id <= 6; ++id) EXPECT_EQ(BuyButton(id), nullptr) << id;
    EXPECT_FALSE(mgr_->IsUpgradeEnable());
}

TEST_F(StatListTest, TappingARowLevelsItUp) {
    // Exactly the first price, so this also covers the edge where gold equals cost: the purchase
    // goes through and leaves 0.
    stat_->nGold = 9;
    mgr_->ShowStatList(deck_);
    eng::MenuItem* button = BuyButton(4);
    ASSERT_NE(button, nullptr);
    // The position is copied out before the tap, because the tap rebuilds the row and the old
    // button must not be used after it.
    const eng::Vec2 at = CentreOf(button);
    ASSERT_TRUE(GameHelper::getInstance()->rcScrollArea.containsPoint(at)) << "the row is in view";
    Touches()->tap(at);
    EXPECT_EQ(mgr_->GetStatItem(STAT_TYPE_WOMAN_DEF_HP)->nLevel, 2);
    EXPECT_EQ(stat_->nGold, 0);
    EXPECT_EQ(BuyButton(4), nullptr) << "rebuilt unaffordable";
}

TEST_F(StatListTest, LevelPips) {
    struct Case {
        int level;
        int filled;
        const char* picture;
    };
    // The filled count is (level - 1) % 10 + 1, and the colour moves on with each full ten. Level
    // 35 gives 34 % 10 + 1 = 5 pips in the fourth colour, red. A multiple of ten shows a full row
    // and not an empty one, and level 51 starts again at yellow.
    const Case cases[] = {
        {1, 1, "Energy_Yellow.png"},  {9, 9, "Energy_Yellow.png"}, {10, 10, "Energy_Yellow.png"},
        {11, 1, "Energy_Green.png"},  {20, 10, "Energy_Green.png"}, {35, 5, "Energy_Red.png"},
        {40, 10, "Energy_Red.png"},   {45, 5, "Energy_Black.png"}, {50, 10, "Energy_Black.png"},
        {51, 1, "Energy_Yellow.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        mgr_->GetStatItem(STAT_TYPE_MAN_DEF)->nLevel = c.level;
        // The level was set behind the manager's back, so the list is shown anew to draw the pips
        // from it.
        mgr_->ShowStatList(deck_);
        const std::vector<std::string> pips = Pips(3);
        ASSERT_EQ(pips.size(), 10u);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(pips[i], i < c.filled ? c.picture : "Energy_Empty.png") << i;
    }
}

TEST_F(StatListTest, GoldUpAtTheLastStepRemovesItsBlock) {
    logic_->nGoldPer = 100000;
    // The last step, from 100000 to 500000, costs exactly this much, which is why no gems are
    // left.
    stat_->nGem = 1000000;
    mgr_->ShowStatList(deck_);
    ASSERT_NE(Row(94), nullptr);
    std::vector<eng::Node*> items;
    Collect(Row(94), [](eng::Node* n) { return dynamic_cast<eng::MenuItem*>(n) != nullptr; }, &items);
    ASSERT_EQ(items.size(), 1u);
    auto* scroll = dynamic_cast<ScrollLayer*>(FindByTag(deck_, 52));
    ASSERT_NE(scroll, nullptr);
    // Block 94 sits at or next to the end of the list, and offset zero lines the content's bottom
    // up with the view's bottom. Without this the tap could land outside the visible area.
    scroll->GetScrollView()->setContentOffset(eng::Vec2::ZERO);  // the bottom of the list in view
    Touches()->tap(CentreOf(items.front()));
    EXPECT_EQ(logic_->nGoldPer, 500000);
    EXPECT_EQ(stat_->nGem, 0);
    EXPECT_EQ(Row(94), nullptr);
}

// A stored step between the table's steps (an old or edited save) still shows its way up,
// with the coin of the step below it (only the steps have one), and costs the table's
// default of 100 gems.
TEST_F(StatListTest, GoldUpFromAValueBetweenTheStepsCostsTheDefault) {
    // 7 lies between the steps 5 and 10, so it shows the coin of 5 and leads to 10. 0 has no step
    // below it, and the first step's coin stands on both sides.
    const struct {
        int goldPer, next;
        const char* coin;
    } cases[] = {{7, 10, "coin_5.png"}, {0, 1, "coin_1.png"}, {200000, 500000, "coin_100000.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goldPer);
        logic_->nGoldPer = c.goldPer;
        stat_->nGem = 150;
        mgr_->ShowStatList(deck_);
        EXPECT_TRUE(HasText(Row(94), std::to_string(c.goldPer) + "G ->"));
        EXPECT_TRUE(HasText(Row(94), std::to_string(c.next) + "G"));
        EXPECT_TRUE(HasPicture(Row(94), c.coin));
        EXPECT_TRUE(HasPicture(Row(94), "coin_" + std::to_string(c.next) + ".png"));
        EXPECT_FALSE(HasPicture(Row(94), "blank.png")) << "a coin without a picture";
        EXPECT_TRUE(HasText(Row(94), "100"));
        // The tap moves the value onto a real step, and 150 - 100 leaves 50 gems.
        ASSERT_TRUE(TapButtonOf(Row(94)));
        EXPECT_EQ(logic_->nGoldPer, c.next);
        EXPECT_EQ(stat_->nGem, 50);
        GameHelper::getInstance()->bPopupOpen = false;  // the message window is not under test
    }
}

// Localised texts are formats from outside the game: only their one placeholder
// is filled, whatever else they hold.
TEST_F(StatListTest, LocalisedFormatsFillOnlyTheirOnePlaceholder) {
    // The text holds further conversions on purpose. Handed to a printf call with one argument, %n
    // and %s would read arguments that are not there. The expected result keeps them as plain
    // text, fills %d with 42 and turns %% into a single percent sign.
    host_.answer("getStringFromKey", "Best %d m %n%s%x 100%%");
    logic_->nBestRun = 42;
    mgr_->ShowStatList(deck_);
    std::vector<eng::Node*> labels;
    Collect(Row(162), [](eng::Node* n) {
        auto* label = dynamic_cast<eng::Label*>(n);
        return label && label->getString().rfind("Best 42", 0) == 0;
    }, &labels);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(static_cast<eng::Label*>(labels.front())->getString(), "Best 42 m %n%s%x 100%");
}

// A waiting change of sword, magic or monster looks: the reward hint takes the
// caption's place inside the button between its blinks (above the button, on the
// light row, its yellow did not read).
TEST_F(StatListTest, AWaitingChangeShowsItsRewardHintInsideItsButton) {
    struct Case {
        const char* what;
        int block;
        const char* icon;
        bool monsters;
    };
    // Blocks 160 and 161 belong to the stat list, but 149 belongs to the skill list, so the last
    // case shows that one instead.
    const Case cases[] = {{"sword", 160, "Devil_icon.png", false},
                          {"magic", 161, "Gem_icon.png", false},
                          {"monster looks", 149, "Gem_icon.png", true}};
    stat_->bManOpen = stat_->bWomanOpen = true;
    SkillManager::getInstance()->GetSkillData()->bMonsterOpen = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.monsters) {
            // Both lists go into the same host and Row finds the content by its tag, so the stat
            // list is taken down first to keep the lookup from landing in it.
            mgr_->HideStatList();
            SkillManager::getInstance()->ShowSkillList(deck_);
        } else {
            mgr_->ShowStatList(deck_);
        }
        eng::MenuItem* button = ButtonIn(Row(c.block));
        ASSERT_NE(button, nullptr);
        eng::Node* hint = nullptr;
        eng::Label* caption = nullptr;
        // The hint is the button's child with "+10" somewhere under it; the caption is a label
        // placed directly in the button.
        for (const auto& child : button->getChildren()) {
            if (HasText(child.get(), "+10")) hint = child.get();
            if (auto* label = dynamic_cast<eng::Label*>(child.get())) caption = label;
        }
        ASSERT_TRUE(hint && caption);
        EXPECT_TRUE(HasPicture(hint, c.icon));
        const eng::Rect inButton(eng::Vec2::ZERO, button->getContentSize());
        for (const auto& part : hint->getChildren()) {
            const eng::Rect box = part->getBoundingBox();
            // A part's box is in the hint's coordinates, so the hint's position is added to bring
            // it into the button's. Two opposite corners inside the button mean that the whole box
            // is inside.
            EXPECT_TRUE(inButton.containsPoint(hint->getPosition() + box.origin) &&
                        inButton.containsPoint(hint->getPosition() + box.origin + eng::Vec2(box.size.width, box.size.height)));
        }
        EXPECT_EQ(hint->getPosition(), caption->getPosition()) << "they take turns in one place";
        EXPECT_EQ(hint->getOpacity(), 0) << "the caption shows first";
        EXPECT_EQ(caption->getOpacity(), 255);
    }
    // The fixture's TearDown hides the stat, treasure, quest and shop lists but not this one.
    SkillManager::getInstance()->HideSkillList();
}

#ifdef ZD_HAVE_SDL
// For people to look at: the list with every row unaffordable, then with all
// affordable. Written to <build>/screenshots/.
TEST_F(StatListTest, ScreenshotsOfAffordableAndUnaffordableRows) {
    std::vector<uint32_t> frames[2];
    const double gold[2] = {0, 1e6};
    const char* names[2] = {"stat_list_unaffordable.png", "stat_list_affordable.png"};
    for (int i = 0; i < 2; ++i) {
        stat_->nGold = gold[i];
        stat_->nGem = i == 0 ? 0 : 100;
        mgr_->ShowStatList(deck_);
        Screenshot(names[i]);
        // A failed assertion inside Screenshot returns only from Screenshot, so the renderer is
        // checked again here before use.
        ASSERT_NE(sdl_, nullptr);
        SDL_Surface* frame = sdl_->readFrame();
        ASSERT_NE(frame, nullptr);
        // A fixed format of four bytes a pixel lets the frame be copied as w * h 32-bit values,
        // whatever format the renderer delivered. The copy is made before the surface is freed, so
        // the two frames can be compared after the loop.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(frame, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(frame);
        ASSERT_NE(rgba, nullptr);
        const auto* pixels = static_cast<const uint32_t*>(rgba->pixels);
        frames[i].assign(pixels, pixels + rgba->w * rgba->h);
        SDL_FreeSurface(rgba);
    }
    EXPECT_NE(frames[0], frames[1]) << "affordable rows look different";
}

// The gold-up block of a stored value between the steps, scrolled into view.
TEST_F(StatListTest, ScreenshotOfAGoldUpBetweenTheSteps) {
    // 7 falls between the steps 5 and 10, and 150 gems cover the default price of 100, so the
    // block is drawn with its active button.
    logic_->nGoldPer = 7;
    stat_->nGem = 150;
    mgr_->ShowStatList(deck_);
    auto* scroll = dynamic_cast<ScrollLayer*>(FindByTag(deck_, 52));
    ASSERT_NE(scroll, nullptr);
    // Scrolling comes after ShowStatList, which builds the list, and before Screenshot, which
    // draws the scene as it stands.
    scroll->GetScrollView()->setContentOffset(eng::Vec2::ZERO);
    Screenshot("stat_list_gold_up_between_steps.png");
}
#endif

}  // namespace
