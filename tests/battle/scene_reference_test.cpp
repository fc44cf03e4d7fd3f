// The battle scene as the folders below it hold it (GameHelper::pGame): set
// while the scene lives, empty once it is gone, and a call through the empty
// reference does nothing.
#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "game/economy/skill_manager.h"
#include "game/economy/stat_manager.h"
#include "game/online/ad_manager.h"
#include "game/persistence/monster_item.h"
#include "game/persistence/stat_data.h"
#include "game/persistence/stat_item.h"
#include "tests/battle/battle_fixture.h"

namespace {

class SceneReferenceTest : public BattleTest {
protected:
    // An empty scene takes over; the director lets the battle scene go.
    void DropBattle() {
        director()->replaceScene(eng::Scene::create());
        Step();
    }
};

TEST_F(SceneReferenceTest, TheSceneIsHeldWhileItLivesAndLetGoWhenItGoes) {
    Game* game = StartBattle();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(helper()->pGame.get(), static_cast<BattleScene*>(game));
    EXPECT_EQ(helper()->pGame->GetLayer(), game);
    EXPECT_NE(helper()->pTopLayer, nullptr);

    DropBattle();
    EXPECT_FALSE(helper()->pGame);
    EXPECT_EQ(Game::Current(), nullptr);
    EXPECT_EQ(helper()->pTopLayer, nullptr);
    // The stand-in answers for the scene that went.
    EXPECT_EQ(helper()->pGame->GetLayer(), nullptr);
    EXPECT_FALSE(helper()->pGame->IsPaused());
    EXPECT_EQ(helper()->pGame->GetMan(), nullptr);
}

TEST_F(SceneReferenceTest, ManagerCallsThatReachedTheSceneDoNothingThereOnceItIsGone) {
    Game* game = StartBattle();
    AdManager* ads = AdManager::getInstance();
    ads->ShowVideoAd(1);
    EXPECT_TRUE(game->IsPaused());  // a video stops the living scene
    host_.answer("FinishRewardVideo", "1");
    ads->CheckVideoReward();
    EXPECT_FALSE(game->IsPaused());

    DropBattle();
    // Only the reference knows: no other scene came to say the battle ended.
    ASSERT_TRUE(helper()->bBattleActive);

    // A video still runs its course; pausing and resuming reach no scene.
    ads->ShowVideoAd(1);
    EXPECT_TRUE(helper()->bVideoShowing);
    ads->CheckVideoReward();
    EXPECT_FALSE(helper()->bVideoShowing);

    // A level bought is paid for; the counters it would refresh are gone.
    StatManager* stats = StatManager::getInstance();
    StatData* wallet = stats->GetStatData();
    StatItem* hp = stats->GetStatItem(STAT_TYPE_MAN_HP);
    ASSERT_NE(hp, nullptr);
    ASSERT_NE(hp->nLevel % 10, 0);  // paid in gold, not gems
    wallet->nGold = 1e6;
    stats->UseMoneyLevelUp(hp);
    EXPECT_DOUBLE_EQ(wallet->nGold, 1e6 - hp->nPrice);

    // A monster whose cool-time is over waits for a scene to fight in.
    MonsterItem* monster = SkillManager::getInstance()->GetMonsterItem(1);
    ASSERT_NE(monster, nullptr);
    monster->bEnable = true;
    monster->bBattle = false;
    monster->nPastTime = monster->nCoolTime;
    SkillManager::getInstance()->AllMonsterCoolTimeDo();
    EXPECT_FALSE(monster->bBattle);
}

}  // namespace
