/*
 * Checks how the five monster slots open, level up and change pictures, when the summon game may
 * start, and what the monster list shows. The tests change the shared managers directly, make one
 * SkillManager call and read the results back from the same objects. List tests build the list
 * under a bare host node and search its tree by tag, type or text. Because the managers are
 * shared, a loop over cases has to put back whatever the previous case changed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/label.h"
#include "engine/core/menu.h"
#include "game/common/random_source.h"
#include "game/economy/cool_time_manager.h"
#include "game/persistence/monster_item.h"
#include "tests/heroes/hero_fixture.h"

namespace {

// Gives the manager's own item, so a write through it changes what SkillManager works with. Slots
// here run from 1 to 5.
MonsterItem* Monster(int slot) { return SkillManager::getInstance()->GetMonsterItem(slot); }

// Searches depth first and returns the first match, or null. The root's own tag is not tested,
// only those below it.
eng::Node* FindTag(eng::Node* root, int tag) {
    for (const auto& child : root->getChildren()) {
        if (child->getTag() == tag) return child.get();
        if (eng::Node* found = FindTag(child.get(), tag)) return found;
    }
    return nullptr;
}

// The whole string must match, at any depth: "2" is not found in a label reading "12". The root's
// own text is not looked at.
bool HasText(const eng::Node* root, const std::string& text) {
    for (const auto& child : root->getChildren()) {
        const auto* label = dynamic_cast<const eng::Label*>(child.get());
        if ((label != nullptr && label->getString() == text) || HasText(child.get(), text)) return true;
    }
    return false;
}

// The cast also accepts classes derived from T. As in FindTag, the root itself does not count.
template <class T>
bool Has(const eng::Node* root) {
    for (const auto& child : root->getChildren()) {
        if (dynamic_cast<const T*>(child.get()) != nullptr || Has<T>(child.get())) return true;
    }
    return false;
}

// The monster list in a deck-sized host, out of any scene.
class MonsterListTest : public HeroTest {
protected:
    // The list is hidden while host_node_ still holds its parent; the base class clears up after
    // that.
    void TearDown() override {
        Skills()->HideSkillList();
        HeroTest::TearDown();
    }
    // Each call makes a new host and lets go of the old one, so nodes from an earlier list must
    // not be used afterwards.
    eng::Node* ShowList() {
        host_node_ = eng::Node::create();
        host_node_->setContentSize(eng::Size(394, 304));
        Skills()->ShowSkillList(host_node_.get());
        return FindTag(host_node_.get(), 51);
    }
    // The row or block with that tag: its rebuilt content.
    eng::Node* Block(int tag) {
        eng::Node* slot = FindTag(host_node_.get(), tag);
        return slot != nullptr ? slot->getChildByTag(97) : nullptr;
    }
    eng::RefPtr<eng::Node> host_node_;
};

TEST_F(HeroTest, KillsOpenTheMiddleMonstersButNeverTheFifth) {
    struct Case {
        int kills;
        bool open[6];  // by slot
    };
    const Case cases[] = {
        {499, {false, true, false, false, false, false}},
        {505, {false, true, true, false, false, false}},
        {5000, {false, true, true, true, false, false}},
        {100000, {false, true, true, true, true, false}},
    };
    StartQuiet(Mode::Normal);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kills);
        // The manager keeps open monsters open between cases, so slots 2 to 5 are closed again.
        // Slot 1 is left alone and must be open every time.
        for (int slot = 2; slot <= 5; ++slot) Monster(slot)->bEnable = false;
        host_.clear();
        Skills()->CheckOpenMonster(c.kills);
        for (int slot = 1; slot <= 5; ++slot) EXPECT_EQ(Monster(slot)->bEnable, c.open[slot]) << slot;
        // One notice covers a whole call: 5000 kills open slots 2 and 3 together, yet the text is
        // asked for once.
        EXPECT_EQ(TextAsked("new_monster"), c.kills >= 500 ? 1u : 0u);
    }
}

TEST_F(HeroTest, LevelUpsGrowThePriceByTurnsAndTheStrengthByAQuarter) {
    struct Step {
        int price;
        double atk;
        double maxHP;
    };
    // "%.0f" rounds halves to even: 6.25 -> 6, 62.5 -> 62, 7.5 -> 8, 77.5 -> 78.
    const Step steps[] = {{5, 6, 62}, {6, 8, 78}, {6, 10, 98}, {7, 12, 122}};
    Stats()->nGem = 100;
    MonsterItem* first = Monster(1);
    auto button = eng::Node::create();
    // The button's tag tells SkillLevelUp which slot to raise.
    button->setTag(1);
    int gems = 100;
    for (const Step& s : steps) {
        SCOPED_TRACE(first->nLevel);
        // The price must be taken off before the call, which replaces it with the next one. From a
        // price of 5 the gems go 95, 90, 84, 78.
        gems -= first->nPrice;
        Skills()->SkillLevelUp(button.get());
        EXPECT_EQ(first->nPrice, s.price);
        EXPECT_DOUBLE_EQ(first->nAtk, s.atk);
        EXPECT_DOUBLE_EQ(first->nMaxHP, s.maxHP);
        EXPECT_EQ(Stats()->nGem, gems);
    }
    EXPECT_EQ(first->nLevel, 5);
    EXPECT_DOUBLE_EQ(first->nNowHP, 50);  // refilled at the next summon

    // One gem short of the price, which is 7 by now: neither the level nor the gems may change.
    Stats()->nGem = first->nPrice - 1;
    Skills()->SkillLevelUp(button.get());
    EXPECT_EQ(first->nLevel, 5);
    EXPECT_EQ(Stats()->nGem, first->nPrice - 1);
}

TEST_F(HeroTest, AChangeOfLooksNeverGivesAMonsterItsOwnPicture) {
    // Every draw lands on the monster's own picture: the next one is taken,
    // the top of each range wrapping to 1.
    const int picks[] = {8, 3, 7, 1, 5};
    const int expected[] = {1, 4, 1, 2, 1};
    auto draws = std::make_unique<ScriptedRandomSource>();
    for (int slot = 1; slot <= 5; ++slot) {
        Monster(slot)->nPick_id = picks[slot - 1];
        // Draws count from 0 and pictures from 1, so picture 8 needs a draw of 7. They are queued
        // in slot order, one for each slot.
        draws->Push(static_cast<uint32_t>(picks[slot - 1] - 1));
    }
    KestuCommon::getInstance()->SetRandomSource(std::move(draws));
    Skills()->PickMonsterAfterVideo();
    for (int slot = 1; slot <= 5; ++slot) {
        EXPECT_EQ(Monster(slot)->nPick_id, expected[slot - 1]) << slot;
        EXPECT_EQ(Monster(slot)->strMonsterImg,
                  std::to_string(slot) + "_Monster" + std::to_string(expected[slot - 1]) + "_0");
    }
    // The change of looks also starts the summon cooldown.
    EXPECT_FALSE(CoolTimeManager::getInstance()->CheckCoolTimeDone("SUMMON_COOL"));
}

TEST_F(HeroTest, TheSummonGameOpensAfterStageTwenty) {
    struct Case {
        int bestStage;
        bool starts;
    };
    for (const Case c : {Case{20, false}, Case{21, true}}) {
        SCOPED_TRACE(c.bestStage);
        logic()->ClearGameModes();
        GameLogicData* record = logic()->GetGameLogicData();
        record->nBestStage = c.bestStage;
        // A start uses up one of the three free games; a refusal leaves all three.
        record->nRunGameFree2 = 3;
        Skills()->EnterRunGame(nullptr);
        EXPECT_EQ(logic()->IsSummonGame(), c.starts);
        EXPECT_FALSE(logic()->IsRunGame());
        EXPECT_EQ(record->nRunGameFree2, c.starts ? 2 : 3);
        EXPECT_EQ(TextAsked("lock_stage"), 1u);
        director()->reset();
    }
}

TEST_F(MonsterListTest, TheListStacksItsBlocksInTheirOrder) {
    struct Case {
        int bestStage;
        bool fifthOpen;
        std::vector<int> tags;  // from the top down
    };
    // Rows carry 100 plus their slot. With stage 20 and slot 5 closed, block 163 comes last and
    // 150 is there; with stage 21 and slot 5 open, 163 leads and 150 is gone.
    const Case cases[] = {
        {20, false, {149, 150, 101, 102, 103, 104, 105, 163}},
        {21, true, {163, 149, 101, 102, 103, 104, 105}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bestStage);
        logic()->GetGameLogicData()->nBestStage = c.bestStage;
        Monster(5)->bEnable = c.fifthOpen;
        eng::Node* content = ShowList();
        ASSERT_NE(content, nullptr);
        std::vector<const eng::Node*> blocks;
        for (const auto& child : content->getChildren()) blocks.push_back(child.get());
        // Height grows upwards, so sorting by falling y reads the blocks from the top, whatever
        // order they were added in.
        std::sort(blocks.begin(), blocks.end(),
                  [](const eng::Node* a, const eng::Node* b) { return a->getPositionY() > b->getPositionY(); });
        std::vector<int> tags;
        for (const eng::Node* block : blocks) tags.push_back(block->getTag());
        EXPECT_EQ(tags, c.tags);
        EXPECT_EQ(host_node_->getChildByTag(58) != nullptr, true);
    }
}

TEST_F(MonsterListTest, ARowShowsItsMonsterAndTheButtonItCanUse) {
    // Gems equal to the price are enough. They are set before the list is built, since the row
    // picks its button from them.
    Stats()->nGem = 5;  // slot 1's price
    ShowList();
    eng::Node* first = Block(101);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(Has<eng::Menu>(first));  // an active level-up button
    EXPECT_TRUE(HasText(first, "levelup"));
    EXPECT_TRUE(Monster(1)->bCanBuy);
    EXPECT_TRUE(Skills()->IsUpgradeEnable());
    // Out of battle and cooling: the seconds left.
    ASSERT_NE(first->getChildByTag(170), nullptr);
    EXPECT_TRUE(HasText(first->getChildByTag(170), "2"));

    // Slot 2 is still closed: its name is masked, it shows the 500 kills it needs, and it has no
    // button to press.
    eng::Node* second = Block(102);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(Has<eng::Menu>(second));
    EXPECT_TRUE(HasText(second, "????"));
    EXPECT_TRUE(HasText(second, "not_summon"));
    EXPECT_TRUE(HasText(second, "500"));
    EXPECT_TRUE(HasText(Block(105), "need_buy"));

    // One gem less takes the button away. Block is called again because the refresh rebuilds the
    // row's content, so the earlier pointer may be stale.
    Stats()->nGem = 4;
    Skills()->CheckBtnEnable();
    EXPECT_FALSE(Has<eng::Menu>(Block(101)));
    EXPECT_FALSE(Skills()->IsUpgradeEnable());
}

}  // namespace
