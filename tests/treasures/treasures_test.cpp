/*
 * Checks the treasure rules (level-ups paid in devil, dungeons opened free or for gems, raid
 * reward and raid entry) and the list rows that show them. A test sets wallet, levels and timers,
 * scripts the coming random draws, acts through a manager call or a tap on a row, and compares the
 * state afterwards. Draws count from 0 within a dungeon: draw 2 in dungeon 1 is treasure 3, draw 0
 * in dungeon 2 is treasure 7. Tests that call Application::InitSetting between cases fetch the
 * data pointers they need again.
 */
#include <climits>
#include <string>
#include <vector>

#include "game/economy/cool_time_manager.h"
#include "game/online/ad_manager.h"
#include "game/online/game_service_ids.h"
#include "game/persistence/ad_data.h"
#include "game/persistence/cool_time_item.h"
#include "game/persistence/quest_data.h"
#include "game/persistence/treasure_data.h"
#include "tests/ui/deck_fixture.h"

namespace {

class TreasureTest : public DeckFixture {
protected:
    void SetUp() override {
        DeckFixture::SetUp();
        mgr_ = TreasureManager::getInstance();
        data_ = mgr_->GetTreasureData();
    }

    TreasureItem& T(int id) { return *mgr_->GetTreasureItem(id); }
    static CoolTimeItem& Cool(const char* name) { return *CoolTimeManager::getInstance()->GetCoolTimeItem(name); }
    static QuestItem& Quest(int q) { return *QuestManager::getInstance()->GetQuestItem(q); }
    // The dungeon number travels in the sender, as it does from a tapped button. The temporary
    // sender lives until the call returns.
    void Open(int kind) { mgr_->OpenTreasure(Sender(kind).get()); }
    void LevelUp(int id) { mgr_->TreasureLevelUp(Sender(id).get()); }

    // Sets a treasure up without paying. Level 1 gives the base value and each further level adds
    // nPlusVal, so treasure 7 goes from 2 at level 1 to 4 at level 2. Price and nPickNum are left
    // as they were, and a level already higher is not lowered.
    void Find(int id, int level) {
        T(id).bEnable = true;
        while (T(id).nNowLevel < level) {
            T(id).nNowLevel += 1;
            if (T(id).nNowLevel > 1) T(id).nVal += T(id).nPlusVal;
        }
    }

    // A dungeon busy with `left` seconds to go.
    void Busy(int kind, int left) {
        CoolTimeItem& timer = Cool(TreasureManager::DungeonCoolTime(kind));
        timer.bEnableCoolTime = true;
        timer.bCoolTimeDone = false;
        // The timer counts elapsed seconds upward, so the time left is turned round: dungeon 2
        // with 7140 s left of 28800 stands at 21660. The open flag is stored apart from the timer
        // and is cleared to match.
        timer.nNowCoolTimeSec = timer.nCoolTime - left;
        (kind == 1 ? data_->bTreasure1Open : data_->bTreasure2Open) = false;
    }

    // The ids come back in the order in which the host was called.
    std::vector<std::string> Achievements() const {
        std::vector<std::string> ids;
        for (const auto& call : host_.calls("AchievementsClear")) ids.push_back(call.args.at(0));
        return ids;
    }

    // What a level-up changes.
    struct Levels {
        int nNowLevel, nVal, nPrice, nPlusVal;
        double nPickNum;
    };
    // Copies the numbers, so they can still be compared after the item itself has changed.
    Levels Snapshot(int id) { return {T(id).nNowLevel, T(id).nVal, T(id).nPrice, T(id).nPlusVal, T(id).nPickNum}; }

    TreasureManager* mgr_ = nullptr;
    TreasureData* data_ = nullptr;
};

TEST_F(TreasureTest, GemPriceOfOpeningNowIsOnePerFullTenMinutesLeft) {
    // The division drops the remainder, with a floor of one gem: 7140 / 600 gives 11, 1199 still
    // gives 1 and 1200 gives 2. Even 0 seconds left costs 1.
    const int cases[][2] = {{7140, 11}, {300, 1}, {599, 1}, {600, 1}, {1199, 1}, {1200, 2}, {0, 1}, {28800, 48}};
    for (const auto& c : cases) EXPECT_EQ(TreasureManager::GetOpenGemPrice(c[0]), c[1]) << c[0];
}

TEST_F(TreasureTest, PricesGrowByATruncatedFifthAndStayInRange) {
    std::vector<int> prices = {20};
    // Each price is built from the truncated one before it, so the losses carry on: 24 + 4 = 28,
    // 28 + 5 = 33, 33 + 6 = 39.
    for (int i = 0; i < 5; ++i) prices.push_back(TreasureManager::NextPrice(prices.back()));
    EXPECT_EQ(prices, (std::vector<int>{20, 24, 28, 33, 39, 46}));
    EXPECT_EQ(TreasureManager::NextPrice(5), 6);
    // A fifth more would be 2400000000, which does not fit an int, so the price stops at INT_MAX
    // instead of wrapping to a negative one.
    EXPECT_EQ(TreasureManager::NextPrice(2000000000), INT_MAX);
    EXPECT_EQ(TreasureManager::NextPrice(INT_MAX), INT_MAX);
}

TEST_F(TreasureTest, LevelUpsCostDevilUpToTheLimit) {
    struct Case {
        const char* what;
        int id;
        bool found;
        int level;
        int devil;
        bool levels;
    };
    const Case cases[] = {
        {"exactly affordable", 7, true, 1, 20, true},
        {"one devil short", 7, true, 1, 19, false},
        {"not found", 7, false, 0, 1000, false},
        {"at the limit", 11, true, 5, 100000, false},
        {"above a lowered limit", 9, true, 12, 100000, false},
        {"no limit for 1..6", 3, true, 60000, 100000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts every case from fresh settings. Manager and wallet are fetched again, because
        // pointers from the case before may no longer be the live ones.
        Application::InitSetting();
        mgr_ = TreasureManager::getInstance();
        wallet_ = StatManager::getInstance()->GetStatData();
        if (c.found) Find(c.id, 1);
        // The level is set directly, so value and price remain those of level 1. That is why the
        // checks compare with the snapshot taken next and not with amounts worked out from the
        // level.
        T(c.id).nNowLevel = c.level;
        const Levels before = Snapshot(c.id);
        wallet_->nDevil = c.devil;
        LevelUp(c.id);
        if (!c.levels) {
            EXPECT_EQ(T(c.id).nNowLevel, before.nNowLevel);
            EXPECT_EQ(wallet_->nDevil, c.devil);
            continue;
        }
        EXPECT_EQ(T(c.id).nNowLevel, before.nNowLevel + 1);
        EXPECT_EQ(T(c.id).nVal, before.nVal + before.nPlusVal);
        EXPECT_EQ(T(c.id).nPrice, TreasureManager::NextPrice(before.nPrice));
        EXPECT_EQ(wallet_->nDevil, c.devil - before.nPrice);
    }
}

TEST_F(TreasureTest, TreasureSevenLevelsAsTheExampleSays) {
    Find(7, 1);
    wallet_->nDevil = 20;
    LevelUp(7);
    EXPECT_EQ(T(7).nNowLevel, 2);
    EXPECT_EQ(T(7).nVal, 4);
    EXPECT_EQ(T(7).nPrice, 24);
    EXPECT_EQ(wallet_->nDevil, 0);

    GameHelper::getInstance()->bPopupOpen = true;
    // Far more than the price of 24, so nothing but the popup can stop this level-up.
    wallet_->nDevil = 1000;
    LevelUp(7);
    EXPECT_EQ(T(7).nNowLevel, 2) << "a popup blocks the list's buttons";
    GameHelper::getInstance()->bPopupOpen = false;
}

TEST_F(TreasureTest, FreeDungeonOneFindsATreasureAndRestartsItsTimer) {
    // Some gems are put in the wallet so that a wrong charge for a free opening would show.
    wallet_->nGem = 5;
    ScriptDraws({2});  // treasure 3
    Open(1);
    EXPECT_EQ(wallet_->nGem, 5);
    EXPECT_TRUE(T(3).bEnable);
    EXPECT_EQ(T(3).nNowLevel, 1);
    EXPECT_EQ(T(3).nPickNum, kNow);
    EXPECT_EQ(QuestManager::getInstance()->GetQuestData()->nTr, 1);
    EXPECT_EQ(Quest(MISSION_TYPE_DUNGEON).nNow, 1);
    // The restarted timer runs from 0 elapsed seconds, and the dungeon counts as closed until it
    // is done.
    EXPECT_TRUE(Cool("TREA_COOL1").bEnableCoolTime);
    EXPECT_FALSE(Cool("TREA_COOL1").bCoolTimeDone);
    EXPECT_EQ(Cool("TREA_COOL1").nNowCoolTimeSec, 0);
    EXPECT_FALSE(data_->bTreasure1Open);
    EXPECT_EQ(data_->nDungeon, 2);
    EXPECT_EQ(mgr_->GetTreasureVal(3), 1);
    EXPECT_EQ(mgr_->GetTreasureValByType("MAN_DEF"), 1);
}

TEST_F(TreasureTest, OpeningABusyDungeonCostsGemsOrChangesNothing) {
    struct Case {
        int left;
        int gems;
        bool opens;
        int gemsAfter;
    };
    // 7140 s left cost 11 gems, so 10 are not enough and must stay in the wallet; 300 s left cost
    // the minimum of 1.
    const Case cases[] = {{7140, 11, true, 0}, {7140, 10, false, 10}, {300, 1, true, 0}, {300, 0, false, 0}};
    for (const Case& c : cases) {
        // Packs both inputs into one number for the failure message: 7140 s and 11 gems read
        // 714011.
        SCOPED_TRACE(c.left * 100 + c.gems);
        Application::InitSetting();
        data_ = mgr_->GetTreasureData();
        wallet_ = StatManager::getInstance()->GetStatData();
        Busy(2, c.left);
        wallet_->nGem = c.gems;
        ScriptDraws({0});  // treasure 7
        Open(2);
        EXPECT_EQ(wallet_->nGem, c.gemsAfter);
        EXPECT_EQ(T(7).bEnable, c.opens);
        EXPECT_EQ(Quest(MISSION_TYPE_DUNGEON).nNow, c.opens ? 1 : 0);
        // A refused opening must not disturb the running timer: with 7140 s left it still stands
        // at 21660.
        EXPECT_EQ(Cool("TREA_COOL2").nNowCoolTimeSec, c.opens ? 0 : 28800 - c.left);
        EXPECT_EQ(data_->nDungeon2, c.opens ? 9 : 10);
    }
}

TEST_F(TreasureTest, DungeonPicturesCycleThroughTen) {
    // The columns are the dungeon, nDungeon and nDungeon2 before, and the opened dungeon's picture
    // after. Dungeon 1 counts up and wraps from 10 to 1, dungeon 2 counts down and wraps from 1 to
    // 10.
    const int cases[][4] = {{1, 3, 10, 4}, {1, 10, 10, 1}, {2, 1, 5, 4}, {2, 1, 1, 10}};
    for (const auto& c : cases) {
        data_->nDungeon = c[1];
        data_->nDungeon2 = c[2];
        (c[0] == 1 ? data_->bTreasure1Open : data_->bTreasure2Open) = true;
        Open(c[0]);
        EXPECT_EQ(c[0] == 1 ? data_->nDungeon : data_->nDungeon2, c[3]) << c[0] << " from " << c[1] << "/" << c[2];
    }
}

TEST_F(TreasureTest, DungeonTwoDrawingAMaxedTreasurePaysDevil) {
    // Level 5 is this treasure's limit, so the draw cannot raise it and pays 30 devil instead. The
    // opening still counts for the quest and restarts the timer.
    Find(11, 5);
    const Levels before = Snapshot(11);
    ScriptDraws({4});  // treasure 11
    Open(2);
    EXPECT_EQ(wallet_->nDevil, 30);
    EXPECT_EQ(T(11).nNowLevel, 5);
    EXPECT_EQ(T(11).nVal, before.nVal);
    EXPECT_EQ(T(11).nPrice, before.nPrice);
    EXPECT_EQ(T(11).nPickNum, before.nPickNum);
    EXPECT_EQ(Quest(MISSION_TYPE_DUNGEON).nNow, 1);
    EXPECT_TRUE(Cool("TREA_COOL2").bEnableCoolTime);
    EXPECT_EQ(Cool("TREA_COOL2").nNowCoolTimeSec, 0);
}

TEST_F(TreasureTest, SummonAttackBonusFollowsFindAndLevelUp) {
    // An unfound treasure adds nothing to its type. Finding it brings 2, and the level-up adds 2
    // more.
    EXPECT_EQ(mgr_->GetTreasureValByType("SUMMON_ATK"), 0);
    ScriptDraws({0});  // treasure 7
    Open(2);
    EXPECT_EQ(mgr_->GetTreasureValByType("SUMMON_ATK"), 2);
    wallet_->nDevil = 20;
    LevelUp(7);
    EXPECT_EQ(mgr_->GetTreasureValByType("SUMMON_ATK"), 4);
}

TEST_F(TreasureTest, RowsFromTheTopDownWithTheLastFoundFirst) {
    T(5).bEnable = true;
    T(5).nPickNum = 100;
    T(2).bEnable = true;
    T(2).nPickNum = 200;
    // Row tags are 100 plus the treasure id, 149 and 150 are the two dungeons and 164 is the raid.
    // Treasure 2 was found at 200, after treasure 5 at 100, so it leads; the unfound ones follow
    // from 12 down to 1.
    const std::vector<int> rows = {102, 105, 112, 111, 110, 109, 108, 107, 106, 104, 103, 101};
    for (int bestStage : {50, 51}) {
        SCOPED_TRACE(bestStage);
        logic_->nBestStage = bestStage;
        mgr_->ShowTreasureList(deck_);
        std::vector<int> expected = {150, 149};
        expected.insert(expected.end(), rows.begin(), rows.end());
        // The raid row heads the list once the best stage is past 50, and closes it before that.
        if (bestStage > 50) {
            expected.insert(expected.begin(), 164);
        } else {
            expected.push_back(164);
        }
        EXPECT_EQ(BlockOrder(), expected);
    }
    // The stored order runs opposite to the screen: the treasure shown first is the last element.
    EXPECT_EQ(data_->arTreasureList.back()->nTreasure_id, 2) << "the stored list takes the order";
    EXPECT_EQ(deck_->getChildByTag(56)->getChildrenCount(), 1u) << "showing again replaces the old list";
    mgr_->HideTreasureList();
    EXPECT_EQ(deck_->getChildByTag(56), nullptr);
}

// Rows are 2 points apart; only the raid row at the bottom has 4 above it.
TEST_F(TreasureTest, OnlyTheRaidRowAtTheBottomHasAWideGap) {
    // A row's position is taken as its bottom edge, so the lower row's top is its position plus
    // its height.
    auto gap = [this](int upper, int lower) {
        return Row(upper)->getPositionY() - (Row(lower)->getPositionY() + Row(lower)->getContentSize().height);
    };
    struct Case {
        int bestStage;
        int upper, lower;
        float gap;
    };
    // Each pair must be neighbours in the order for that stage. At stage 51 row 149 sits right
    // above 112, because no treasure has been found.
    const Case cases[] = {{50, 101, 164, 4.0f}, {50, 150, 149, 2.0f}, {51, 164, 150, 2.0f}, {51, 149, 112, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bestStage * 1000 + c.upper);
        logic_->nBestStage = c.bestStage;
        mgr_->ShowTreasureList(deck_);
        ASSERT_NE(Row(c.upper), nullptr);
        ASSERT_NE(Row(c.lower), nullptr);
        EXPECT_FLOAT_EQ(gap(c.upper, c.lower), c.gap);
    }
}

TEST_F(TreasureTest, RowButtonsFollowWhatCanBeDone) {
    Find(1, 1);   // affordable at 10
    Find(8, 1);   // 20: not affordable
    Find(11, 5);  // at its limit
    wallet_->nDevil = 10;
    mgr_->ShowTreasureList(deck_);
    ASSERT_NE(ButtonIn(Row(101)), nullptr);
    EXPECT_EQ(ButtonIn(Row(101))->getTag(), 1);
    // An unaffordable treasure has no button at all, rather than a disabled one.
    EXPECT_EQ(ButtonIn(Row(108)), nullptr);
    EXPECT_TRUE(HasText(Row(108), "Lv.1 / 100  Kestu Studio"));
    EXPECT_TRUE(HasText(Row(111), "MAX"));
    EXPECT_TRUE(HasText(Row(112), "?????????????"));
    EXPECT_TRUE(HasText(Row(112), "not_find"));
    EXPECT_TRUE(mgr_->IsUpgradeEnable());

    // Exactly the price of treasure 8, so its button must appear without the list being opened
    // again.
    wallet_->nDevil = 20;
    mgr_->CheckBtnEnable();
    EXPECT_NE(ButtonIn(Row(108)), nullptr) << "the once-a-second check rebuilds the row";
    wallet_->nDevil = 0;
    mgr_->CheckBtnEnable();
    EXPECT_EQ(ButtonIn(Row(101)), nullptr);
    EXPECT_FALSE(mgr_->IsUpgradeEnable());
}

// A whole dungeon run through the list: open, wait out the three hours second
// by second as the top bar does, open again for free.
TEST_F(TreasureTest, DungeonRunFindsAnotherTreasureAfterItsCoolTime) {
    // The find count starts at 0, so that the two finds of this run are what brings the
    // achievement checked at the end.
    QuestManager::getInstance()->GetQuestData()->nTr = 0;
    mgr_->ShowTreasureList(deck_);
    ScriptDraws({0});  // treasure 1
    ASSERT_TRUE(TapButtonOf(Row(149)));
    EXPECT_TRUE(T(1).bEnable);
    EXPECT_FALSE(data_->bTreasure1Open);
    EXPECT_TRUE(HasText(Row(149), "Open Now"));

    CoolTimeManager* cool = CoolTimeManager::getInstance();
    // The timer has to move before the list looks at it, in this order. The loop runs 10799 times
    // and leaves one second of the 10800, which the row shows as 00:01.
    for (int second = 1; second < 10800; ++second) {
        cool->ControllCoolTime(1.0f);
        mgr_->CheckCoolTime();
    }
    EXPECT_FALSE(data_->bTreasure1Open);
    EXPECT_TRUE(HasText(Row(149), "Finding.. 00:01"));
    cool->ControllCoolTime(1.0f);
    mgr_->CheckCoolTime();
    EXPECT_TRUE(data_->bTreasure1Open);
    EXPECT_TRUE(HasText(Row(149), "Done!"));

    // With no gems, the second opening can succeed only if it is free.
    wallet_->nGem = 0;
    ScriptDraws({5});  // treasure 6
    ASSERT_TRUE(TapButtonOf(Row(149)));
    EXPECT_TRUE(T(6).bEnable);
    EXPECT_EQ(Quest(MISSION_TYPE_DUNGEON).nNow, 2);
    EXPECT_EQ(data_->nDungeon, 3);
    EXPECT_EQ(Achievements(), std::vector<std::string>{GameServiceIds::Get().achievementPrefix + "13"})
        << "two treasures found";
}

TEST_F(TreasureTest, RaidRewardFindsOrLevelsOneOfTheFirstSixAndSavesAll) {
    ScriptDraws({3, 3});  // treasure 4, twice
    mgr_->OpenTreasureForRaid();
    EXPECT_TRUE(T(4).bEnable);
    // Reads the written settings back instead of the live item. The test itself never saves, so
    // the flag can be there only if the reward saved it.
    auto stored = TreasureData::DicToArrayForTreasureItem(
        KestuCommon::GetArrayFromDictionary("arTreasureList", StoredDic("R_D").get()));
    const auto it = std::find_if(stored.begin(), stored.end(), [](const auto& t) { return t->nTreasure_id == 4; });
    ASSERT_NE(it, stored.end());
    EXPECT_TRUE((*it)->bEnable) << "saved at once";

    mgr_->OpenTreasureForRaid();
    EXPECT_EQ(T(4).nNowLevel, 2);
    EXPECT_EQ(T(4).nVal, 2);
    // A raid reward is not a dungeon opening, so it moves neither the quest nor the dungeon's
    // timer.
    EXPECT_EQ(Quest(MISSION_TYPE_DUNGEON).nNow, 0);
    EXPECT_FALSE(Cool("TREA_COOL1").bEnableCoolTime);
}

TEST_F(TreasureTest, RaidEntryNeedsStageFiftyOneThenAFreeEntryAnAdSkipOrAVideo) {
    struct Case {
        const char* what;
        int bestStage;
        int free;
        int skips;
        bool video;
        bool starts;
        int freeAfter;
        int skipsAfter;
        bool videoShown;
    };
    // The means of entry are tried in a fixed order, and one alone is used: with a free entry
    // left, the 4 ad skips stay untouched. A video does not start the raid by itself; it only
    // leaves the reward flag set.
    const Case cases[] = {
        {"locked", 50, 3, 4, false, false, 3, 4, false},
        {"free entry", 51, 3, 4, false, true, 2, 4, false},
        {"ad skip", 51, 0, 1, false, true, 0, 0, false},
        {"video", 51, 0, 0, true, false, 0, 0, true},
        {"nothing to pay with", 51, 0, 0, false, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Application::InitSetting();
        logic_ = GameLogicManager::getInstance()->GetGameLogicData();
        AdData* ads = AdManager::getInstance()->GetAdData();
        host_.answer("HasVideoAd", c.video ? "1" : "0");
        // Drops the calls recorded so far, so that the count below covers this case alone. The
        // scripted answer has to outlast it.
        host_.clear();
        logic_->nBestStage = c.bestStage;
        logic_->nRunGameFree3 = c.free;
        ads->nAdSkipCnt = c.skips;
        mgr_->EnterRunGame(nullptr);
        EXPECT_EQ(GameLogicManager::getInstance()->IsRaidGame(), c.starts);
        EXPECT_EQ(GameHelper::getInstance()->bDirectGame, c.starts);
        EXPECT_EQ(logic_->nRunGameFree3, c.freeAfter);
        EXPECT_EQ(ads->nAdSkipCnt, c.skipsAfter);
        EXPECT_EQ(host_.count("ShowVideoAd"), c.videoShown ? 1u : 0u);
        EXPECT_EQ(AdManager::getInstance()->m_bTreasureRunGameReward, c.videoShown);
        // The raid mode must not carry over into the next case, where it would look like a started
        // raid.
        GameLogicManager::getInstance()->ClearGameModes();
    }
}

TEST_F(TreasureTest, RaidRowShowsTheRecordAndTheWayIn) {
    logic_->nBestStage = 60;
    logic_->nBestRun3 = 0;
    host_.answer("GetMyRank", "7");
    // With this format each number passed to a text shows up by itself, so the record and the rank
    // can be checked without real wording.
    host_.answer("getStringFromKey", "#%d");  // every text a format
    mgr_->ShowTreasureList(deck_);
    EXPECT_TRUE(HasText(Row(164), "#1 #7")) << "a raid best of 0 shows as 1, then the rank";
    EXPECT_TRUE(HasText(Row(164), "3/3"));
    host_.unscript("getStringFromKey");

    logic_->nRunGameFree3 = 0;
    GameLogicManager::getInstance()->SetRaidGame(true);
    // The rows are rebuilt to pick up the change. A raid already running takes the button away.
    mgr_->MakeTreasureList();
    EXPECT_TRUE(HasText(Row(164), "busy"));
    EXPECT_EQ(ButtonIn(Row(164)), nullptr);
}

// However long its texts (another language, a long description), the special
// game's row keeps them left of its button.
TEST_F(TreasureTest, RaidRowTextsStayLeftOfTheButton) {
    logic_->nBestStage = 60;
    host_.answer("getStringFromKey", "A text far too long for the room that a special game's row leaves %d");
    mgr_->ShowTreasureList(deck_);
    host_.unscript("getStringFromKey");
    eng::Node* row = Row(164);
    ASSERT_NE(row, nullptr);
    eng::MenuItem* button = ButtonIn(row);
    ASSERT_NE(button, nullptr);
    const float buttonLeft = button->convertToWorldSpace(eng::Vec2::ZERO).x;
    std::vector<eng::Node*> labels;
    Collect(row, [](eng::Node* n) { return dynamic_cast<eng::Label*>(n) != nullptr; }, &labels);
    int beside = 0;
    for (eng::Node* label : labels) {
        // Skips the button's own caption and labels sharing its parent, which belong to the button
        // and not to the texts beside it.
        if (label->getParent() != button->getParent() && label->getParent() != button) {
            // The box is in the coordinates of the label's parent, so its right edge is converted
            // to world space before it is compared with the button.
            const eng::Rect box = label->getBoundingBox();
            const float right = label->getParent()->convertToWorldSpace(eng::Vec2(box.getMaxX(), 0.0f)).x;
            EXPECT_LT(right, buttonLeft) << static_cast<eng::Label*>(label)->getString();
            ++beside;
        }
    }
    // Without this count the loop could pass by finding no labels at all.
    EXPECT_EQ(beside, 3) << "title, description and record";
}

#ifdef ZD_HAVE_SDL
TEST_F(TreasureTest, ScreenshotOfTheTreasureList) {
    Find(1, 3);
    Find(7, 2);
    Find(11, 5);
    // The pick numbers fix the order of the found rows: 11, then 7, then 1. With 25 devil,
    // treasures 1 and 7 can be levelled, while 11 is at its limit.
    T(1).nPickNum = 10;
    T(7).nPickNum = 20;
    T(11).nPickNum = 30;
    Busy(2, 5000);
    wallet_->nDevil = 25;
    mgr_->ShowTreasureList(deck_);
    Screenshot("treasure_list.png");
}
#endif

}  // namespace
