/*
 * Drives the quest manager the way play does and checks what comes out: counters that turn into
 * waiting rewards, payments into the wallet, achievements sent to the host, and the blocks of the
 * quest list. The tests write progress straight into the live quest data, call the manager, then
 * read the wallet, the recorded host calls or the rows found by tag. A quest's row has tag 100
 * plus its number and a message's row 200 plus its number, while 92 and 94 are the share and gold
 * blocks. The last tests use the same fixture on a running battle scene.
 */
#include <string>
#include <vector>

#include "engine/services/clock.h"
#include "game/battle/game.h"
#include "game/online/game_service_ids.h"
#include "game/persistence/game_helper_data.h"
#include "game/persistence/quest_data.h"
#include "tests/ui/deck_fixture.h"

namespace {

class QuestTest : public DeckFixture {
protected:
    void SetUp() override {
        DeckFixture::SetUp();
        mgr_ = QuestManager::getInstance();
        data_ = mgr_->GetQuestData();
    }

    // Gives the live item, so a test can set nNow or nTime without counting. The pointer is not
    // checked, so the quest has to be in the stored list.
    QuestItem& Q(int q) { return *mgr_->GetQuestItem(q); }
    // One call per step, so a goal is crossed inside the manager just as it is in play.
    void Count(int q, int times = 1) {
        for (int i = 0; i < times; ++i) mgr_->IncreaseQuestData(q);
    }
    // The sender stands in for a row's reward button, whose tag is the quest number: 3 in row 103.
    void TakeReward(int q) { mgr_->GetReward(Sender(q).get()); }

    // Keeps the order of sending and any repeats, so one comparison catches a missing, extra or
    // doubled achievement.
    std::vector<std::string> Achievements() const {
        std::vector<std::string> ids;
        for (const auto& call : host_.calls("AchievementsClear")) ids.push_back(call.args.at(0));
        return ids;
    }
    static std::string Achievement(int type) { return GameServiceIds::Get().achievementPrefix + std::to_string(type); }

    QuestManager* mgr_ = nullptr;
    QuestData* data_ = nullptr;
};

// Every quest, counted to its goal and paid: the goal and what one goal pays.
TEST_F(QuestTest, GoalsAndRewardsOfEveryQuest) {
    struct Case {
        int quest;
        int goal;
        bool gems;
        int amount;
    };
    // Row {2, 60, false, 2}: 59 counts leave nothing waiting, the 60th makes one reward, and
    // taking it adds 2 to nDevil and nothing to nGem.
    const Case cases[] = {
        {1, 1, true, 5},   {2, 60, false, 2},  {3, 100, true, 2},  {4, 80, false, 2},   {5, 1, true, 10},
        {6, 1, false, 10}, {7, 1, true, 10},   {8, 10, false, 3},  {9, 10, true, 3},    {10, 4, false, 8},
        {11, 100, false, 3}, {12, 50, false, 2}, {13, 1, false, 30}, {14, 1, false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quest);
        // Both amounts start at zero for each quest, because the checks below compare totals and
        // not differences.
        wallet_->nGem = 0;
        wallet_->nDevil = 0;
        Count(c.quest, c.goal - 1);
        EXPECT_EQ(Q(c.quest).nRCnt, 0);
        // A claim made too early must also leave the progress alone, or the single count after it
        // would not reach the goal.
        TakeReward(c.quest);
        EXPECT_EQ(wallet_->nGem + wallet_->nDevil, 0) << "nothing waiting, nothing paid";
        Count(c.quest);
        EXPECT_EQ(Q(c.quest).nRCnt, 1);
        TakeReward(c.quest);
        EXPECT_EQ(wallet_->nGem, c.gems ? c.amount : 0);
        EXPECT_EQ(wallet_->nDevil, c.gems ? 0 : c.amount);
        EXPECT_EQ(Q(c.quest).nNow, 0);
        EXPECT_EQ(Q(c.quest).nRCnt, 0);
    }
}

TEST_F(QuestTest, RewardsWaitingAddUpAndLeaveTheRemainder) {
    // Quest 1 has a goal of 1 and pays 5, so three counts wait as three rewards and one claim pays
    // 3 x 5 = 15.
    Count(MISSION_TYPE_NEW_STAGE, 3);
    EXPECT_EQ(Q(1).nRCnt, 3);
    TakeReward(1);
    EXPECT_EQ(wallet_->nGem, 15);
    EXPECT_EQ(Q(1).nNow, 0);

    // The next kill makes 130 = 2 x 60 + 10, so one claim pays two rewards of 2 and the 10 stays
    // towards the next goal.
    Q(2).nNow = 129;
    Count(MISSION_TYPE_WOMAN_KILL);
    EXPECT_EQ(Q(2).nRCnt, 2);
    TakeReward(2);
    EXPECT_EQ(wallet_->nDevil, 4);
    EXPECT_EQ(Q(2).nNow, 10);
    EXPECT_FALSE(mgr_->IsRewardWaiting());
}

// The man's kills through the list: the 100th kill stamps the quest and
// offers the reward, which is paid once.
TEST_F(QuestTest, KillQuestCompletedAndPaidOnce) {
    Q(3).nNow = 99;
    // The list is shown one kill short of the goal, so the button expected after the count has to
    // be added to a row that already exists.
    mgr_->ShowQuestList(deck_);
    EXPECT_EQ(ButtonIn(Row(103)), nullptr);
    Count(MISSION_TYPE_MAN_KILL);
    EXPECT_EQ(Q(3).nRCnt, 1);
    EXPECT_TRUE(Q(3).bRewardOk);
    EXPECT_EQ(Q(3).nTime, kNow);
    ASSERT_NE(ButtonIn(Row(103)), nullptr);
    EXPECT_EQ(ButtonIn(Row(103))->getTag(), 3);
    EXPECT_TRUE(mgr_->IsRewardWaiting());

    // With the clock moved, a second stamp would show as kNow + 5.
    eng::Clock::advance(5);
    Count(MISSION_TYPE_MAN_KILL);
    EXPECT_EQ(Q(3).nTime, kNow) << "the next kill only moves the bar";
    EXPECT_TRUE(HasText(Row(103), "101/100"));

    mgr_->MakeQuestList();  // the stamped quest comes first
    // Positions 0 and 1 hold the share and gold blocks, so 2 is the first quest.
    EXPECT_EQ(BlockOrder().at(2), 103);
    ASSERT_TRUE(TapButtonOf(Row(103)));
    EXPECT_EQ(wallet_->nGem, 2);
    // 101 kills less the goal of 100.
    EXPECT_EQ(Q(3).nNow, 1);
    EXPECT_EQ(ButtonIn(Row(103)), nullptr);
    TakeReward(3);
    EXPECT_EQ(wallet_->nGem, 2) << "paid once";
}

TEST_F(QuestTest, AchievementsUnlockExactlyAtTheirThresholds) {
    struct Case {
        char counter;  // m: the man, w: the woman, s: the monsters, t: treasures
        int threshold;
        int type;
    };
    const Case cases[] = {{'m', 100, 1}, {'m', 100000, 4}, {'w', 1000, 6}, {'s', 10000, 11}, {'t', 2, 13}, {'t', 10, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // A reference into the live data, so the manager counts on from the value set below and
        // the last check reads its result.
        int& counter = c.counter == 'm' ? data_->nManZ : c.counter == 'w' ? data_->nWomanZ
                     : c.counter == 's' ? data_->nSummonZ : data_->nTr;
        auto increase = [&] {
            switch (c.counter) {
                case 'm': mgr_->IncreaseManZ(); break;
                case 'w': mgr_->IncreaseWomanZ(); break;
                case 's': mgr_->IncreaseSummonZ(); break;
                default: mgr_->IncreaseTr(); break;
            }
        };
        host_.clear();
        // Two short of the threshold: for 100 the three steps give 99, 100 and 101, and only the
        // middle one may send.
        counter = c.threshold - 2;
        increase();
        EXPECT_TRUE(Achievements().empty());
        increase();
        EXPECT_EQ(Achievements(), std::vector<std::string>{Achievement(c.type)});
        increase();
        EXPECT_EQ(Achievements().size(), 1u) << "sent once";
        EXPECT_EQ(counter, c.threshold + 1);
    }
    host_.clear();
    // Two direct calls have to leave a single id, number 21, so 22 sends nothing.
    mgr_->ClearAchieveDo(ACHI_TYPE_STAGE_1000);
    mgr_->ClearAchieveDo(22);
    EXPECT_EQ(Achievements(), std::vector<std::string>{Achievement(21)});
}

TEST_F(QuestTest, ListFromTheTopDown) {
    // Quest 9 has the later stamp and comes before quest 5. Quests without a stamp follow from the
    // highest number down, and the messages from the lowest up.
    Q(5).nTime = kNow - 10;
    Q(9).nTime = kNow;
    const std::vector<int> quests = {109, 105, 114, 113, 112, 111, 110, 108, 107, 106, 104, 103, 102, 101};
    const std::vector<int> messages = {201, 202, 203, 204, 205, 206, 207, 208, 209, 210};
    struct Case {
        bool secondDay;
        int goldPer;
        std::vector<int> top;
    };
    // The share block goes once bSR is set and the gold block goes at 500000, so the third case
    // begins with the quests.
    const Case cases[] = {{false, 1, {92, 94}}, {true, 1, {94}}, {true, 500000, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goldPer);
        GameHelper::getInstance()->GetGameHelperData()->bSR = c.secondDay;
        logic_->nGoldPer = c.goldPer;
        mgr_->ShowQuestList(deck_);
        std::vector<int> expected = c.top;
        expected.insert(expected.end(), quests.begin(), quests.end());
        expected.insert(expected.end(), messages.begin(), messages.end());
        EXPECT_EQ(BlockOrder(), expected);
    }
    EXPECT_EQ(data_->arQuestList.front()->nQuest_id, 9) << "the stored list takes the order";
    EXPECT_EQ(GameHelper::getInstance()->rcScrollArea, eng::Rect(2.0f, 48.0f, 388.5f, 255.0f));
}

TEST_F(QuestTest, MessageRowsFollowTheirState) {
    // Three states side by side: message 1 is won, 3 is the current one, and 10 is still ahead, so
    // its title is hidden and it has no button.
    data_->nNowMsg = 3;
    data_->bMsg1 = true;
    data_->bMsg2 = true;
    mgr_->ShowQuestList(deck_);
    EXPECT_TRUE(HasPicture(Row(201), "Monster_Big_01_1.png"));
    EXPECT_TRUE(HasText(Row(201), "1. ment1_title"));
    EXPECT_TRUE(HasText(Row(201), "monster_m_done"));
    ASSERT_NE(ButtonIn(Row(201)), nullptr);
    EXPECT_EQ(ButtonIn(Row(201))->getTag(), 1);
    EXPECT_TRUE(HasText(Row(201), "message"));

    EXPECT_TRUE(HasPicture(Row(203), "Monster_Big_03_2.png"));
    EXPECT_TRUE(HasText(Row(203), "monster_m_desc"));
    ASSERT_NE(ButtonIn(Row(203)), nullptr);
    EXPECT_TRUE(HasText(Row(203), "enter"));

    EXPECT_TRUE(HasPicture(Row(210), "Mon_010.png"));
    EXPECT_TRUE(HasText(Row(210), "????????"));
    EXPECT_TRUE(HasText(Row(210), "prev_monster"));
    EXPECT_EQ(ButtonIn(Row(210)), nullptr);

    EXPECT_TRUE(mgr_->GetMsgDone(2));
    EXPECT_FALSE(mgr_->GetMsgDone(3));
    // Messages run from 1 to 10, and numbers outside that range are answered as not done.
    EXPECT_FALSE(mgr_->GetMsgDone(0));
    EXPECT_FALSE(mgr_->GetMsgDone(11));
}

TEST_F(QuestTest, GoldUpFromTheQuestList) {
    logic_->nGoldPer = 1;
    wallet_->nGem = 100;
    mgr_->ShowQuestList(deck_);
    ASSERT_TRUE(TapButtonOf(Row(94)));
    // The step from 1 to 5 takes all 100 gems, and the block on show is redrawn for the step after
    // it.
    EXPECT_EQ(logic_->nGoldPer, 5);
    EXPECT_EQ(wallet_->nGem, 0);
    EXPECT_TRUE(HasText(Row(94), "130")) << "the block shows the next price";

    logic_->nGoldPer = 100000;
    wallet_->nGem = 1000000;
    mgr_->TouchGoldUp(nullptr);
    EXPECT_EQ(logic_->nGoldPer, 500000);
    EXPECT_EQ(Row(94), nullptr) << "the last step removes the block";
}

TEST_F(QuestTest, ShareSendsTheTextAndTheLastScreenshot) {
    mgr_->ShowQuestList(deck_);
    ASSERT_TRUE(TapButtonOf(Row(92)));
    const auto share = host_.lastCall("ShareSNS");
    ASSERT_TRUE(share.has_value());
    EXPECT_EQ(share->args.at(0), "post_desc #brane " + KestuCommon::getInstance()->GetDownLink());
    EXPECT_EQ(share->args.at(1), KestuCommon::getInstance()->GetScreenShotImgPath());
}

TEST_F(QuestTest, TheClockRefreshesTheBars) {
    mgr_->ShowQuestList(deck_);
    // Written behind the manager's back, so the shown row is out of date until CheckCoolTime. 50
    // of 100 scales the bar to 0.5.
    Q(11).nNow = 50;
    mgr_->CheckCoolTime();
    EXPECT_TRUE(HasText(Row(111), "50/100"));
    EXPECT_FLOAT_EQ(Row(111)->getChildByTag(97)->getChildByTag(34)->getScaleX(), 0.5f);

    Q(11).nRCnt = 1;  // a reward the row does not show yet
    mgr_->CheckBtnEnable();
    EXPECT_NE(ButtonIn(Row(111)), nullptr);
}

// A stored quest the table does not know has no goal: it is kept as stored,
// never counted and never shown (its progress would divide by zero).
TEST_F(QuestTest, AStoredUnknownQuestIsKeptButLeftAlone) {
    // The record has to be in the store before InitSetting, which loads it in place of the
    // fixture's quests.
    StoreText("Q_D", R"({"arQuestList":[{"nQuest_id":15,"nNow":3,"nRCnt":1,"nTime":15}],"TIME_FLAG":0})");
    Application::InitSetting();
    mgr_->IncreaseQuestData(15);
    EXPECT_EQ(mgr_->GetQuestItem(15)->nNow, 3);
    EXPECT_FALSE(mgr_->IsRewardWaiting()) << "a reward no row can pay is not waiting";
    mgr_->ShowQuestList(deck_);
    EXPECT_EQ(Row(115), nullptr);
    // Both refreshes meet quest 15 in the data and have to pass over it, since it has no row.
    mgr_->CheckCoolTime();
    mgr_->CheckBtnEnable();
    // The stored list held only quest 15, yet all fourteen known quests are shown between the two
    // top blocks and the ten messages.
    EXPECT_EQ(BlockOrder().size(), 2u + 14u + 10u);
}

#ifdef ZD_HAVE_SDL
TEST_F(QuestTest, ScreenshotsOfTheQuestList) {
    // 150 of 100 leaves a reward waiting and 20 of 60 a partly filled bar, so the picture has both
    // kinds of row.
    Count(MISSION_TYPE_MAN_KILL, 150);
    Count(MISSION_TYPE_WOMAN_KILL, 20);
    data_->nNowMsg = 2;
    data_->bMsg1 = true;
    mgr_->ShowQuestList(deck_);
    Screenshot("quest_list_top.png");
    auto* scroll = dynamic_cast<ScrollLayer*>(FindByTag(deck_, 52));
    ASSERT_NE(scroll, nullptr);
    scroll->GetScrollView()->setContentOffset(eng::Vec2::ZERO);
    Screenshot("quest_list_bottom.png");
}
#endif

// The message game from the quest list, on a running battle scene.
class MsgGameTest : public QuestTest {
protected:
    // The flag is set before the scene is created, and Game::Current() is asked only after the
    // frames have run. A fatal failure in SetUp keeps the test body from running, so the tests use
    // game_ without checking it.
    void SetUp() override {
        QuestTest::SetUp();
        GameHelper::getInstance()->GetGameHelperData()->bFirstStart = true;  // no opening guide in the way
        eng::Director::getInstance()->replaceScene(Game::createScene());
        Frames(6 * 60);  // past the opening stage banner
        game_ = Game::Current();
        ASSERT_NE(game_, nullptr);
        logic_ = GameLogicManager::getInstance()->GetGameLogicData();
    }

    Game* game_ = nullptr;
};

TEST_F(MsgGameTest, LockedBelowItsStageThenStartedThroughTheBattleScene) {
    data_->nNowMsg = 3;
    // Message 3 opens at best stage 31: 30 is refused, and one stage more is enough.
    logic_->nBestStage = 30;
    mgr_->EnterMsgGame(Sender(3).get());
    EXPECT_FALSE(game_->IsMsgGame());
    game_->CloseTuto(nullptr);  // the lock's notice is read

    logic_->nBestStage = 31;
    mgr_->EnterMsgGame(Sender(3).get());
    EXPECT_TRUE(game_->IsMsgGame());
}

TEST_F(MsgGameTest, AWonMessageIsReadAgainNotReplayed) {
    data_->nNowMsg = 2;
    data_->bMsg1 = true;
    logic_->nBestStage = 11;
    // Asks for message 1, which bMsg1 marks as won, while message 2 is the current one. No battle
    // may start for it.
    mgr_->EnterMsgGame(Sender(1).get());
    EXPECT_FALSE(game_->IsMsgGame());
}

}  // namespace
