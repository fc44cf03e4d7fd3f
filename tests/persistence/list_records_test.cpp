// The list records: default lists, their merge into stored lists, and the timer
// snapshot on save.
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "game/persistence/find_item.h"
#include "tests/persistence/store_fixture.h"

namespace {

// Loads records that hold item lists and checks the lists field by field against tables written in
// list order. A test usually puts JSON in the store, calls LoadData, which merges the stored items
// with the default table, and then reads the list in memory or what SaveData wrote. The base
// fixture fixes the clock at kNow and seeds the random source; a test that checks drawn pictures
// scripts the draws before it builds or loads the list.
class ListRecordTest : public StoreTest {
protected:
    // The ids of a list, in order.
    template <class List, class Item, class Id>
    static std::vector<Id> Ids(const List& list, Id Item::*id) {
        // The second argument is a pointer to member, so one call collects whichever field is
        // named, not only ids. Items are dereferenced unchecked: the list must hold no null entry.
        std::vector<Id> ids;
        for (const auto& item : list) ids.push_back((*item).*id);
        return ids;
    }
};

TEST_F(ListRecordTest, FirstStartHoldsFullListsAndTheFirstSaveWritesThem) {
    struct Case {
        const char* key;
        const char* member;
        size_t items;
    };
    const Case cases[] = {
        {"C_D", "arCoolTimeList", 6}, {"Q_D", "arQuestList", 14},      {"T_D", "arStatList", 6},
        {"R_D", "arTreasureList", 12}, {"R_D", "arTreasureBuyList", 1}, {"I_D", "arMonsterList", 5},
        {"SH_D", "arVideoRewardList", 9}, {"S_D", "arScoreList", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        // R_D comes twice. Without the clearing, its second case would load the record the first
        // one saved and find 1 item in arTreasureBuyList where 0 is expected.
        GameData::getInstance()->ClearData(c.key);
        std::unique_ptr<BaseData> record = MakeRecord(c.key);
        record->LoadData();
        EXPECT_EQ(KestuCommon::GetArrayFromDictionary(c.member, StoredDic(c.key).get())->size(), 0u);
        record->SaveData();
        EXPECT_EQ(KestuCommon::GetArrayFromDictionary(c.member, StoredDic(c.key).get())->size(), c.items);
    }
}

TEST_F(ListRecordTest, DefaultTablesAreBuiltInOrder) {
    const CoolTimeItemList timers = CoolTimeData::MakeCoolTimeList();
    EXPECT_EQ(Ids(timers, &CoolTimeItem::CoolTime_id),
              (std::vector<std::string>{"MAN_COOL", "WOMAN_COOL", "TREA_COOL1", "TREA_COOL2", "SUMMON_COOL", "AD_COOL"}));
    EXPECT_EQ(Ids(timers, &CoolTimeItem::nCoolTime), (std::vector<int>{120, 150, 10800, 28800, 180, 210}));
    // A timer that isn't done starts at half its cool time, 120 giving 60 and 210 giving 105; the
    // two that are done, 10800 and 28800, start at 0.
    EXPECT_EQ(Ids(timers, &CoolTimeItem::nNowCoolTimeSec), (std::vector<int>{60, 75, 0, 0, 90, 105}));
    EXPECT_EQ(Ids(timers, &CoolTimeItem::bCoolTimeDone), (std::vector<bool>{false, false, true, true, false, false}));
    EXPECT_EQ(timers[0]->nLastPrevCoolTime, double(kNow));

    const QuestItemList quests = QuestData::MakeQuestList();
    EXPECT_EQ(Ids(quests, &QuestItem::nGoal), (std::vector<int>{1, 60, 100, 80, 1, 1, 1, 10, 10, 4, 100, 50, 1, 1}));
    EXPECT_EQ(Ids(quests, &QuestItem::nRewardVal), (std::vector<int>{5, 2, 2, 2, 10, 10, 10, 3, 3, 8, 3, 2, 30, 100}));
    EXPECT_EQ(quests[13]->nTime, 14.0);

    const StatItemList stats = StatData::MakeStatList();
    EXPECT_EQ(Ids(stats, &StatItem::nVal), (std::vector<double>{100, 10, 4, 500, 5, 15}));
    EXPECT_EQ(Ids(stats, &StatItem::nNowVal), (std::vector<double>{100, 0, 0, 100, 0, 0}));
    EXPECT_EQ(Ids(stats, &StatItem::nUpVal), (std::vector<double>{20, 6, 2, 100, 4, 6}));
    EXPECT_EQ(Ids(stats, &StatItem::nPrice), (std::vector<double>{9, 12, 15, 9, 12, 15}));

    const TreasureItemList treasures = TreasureData::MakeTreasureList();
    EXPECT_EQ(treasures[11]->strTreasure_type, "MAN_MONSTER_SPEED");
    EXPECT_EQ(Ids(treasures, &TreasureItem::nMaxLevel),
              (std::vector<int>{50000, 50000, 50000, 50000, 50000, 50000, 100, 100, 10, 20, 5, 10}));
    EXPECT_EQ(Ids(treasures, &TreasureItem::nVal), (std::vector<int>{1, 1, 1, 1, 1, 1, 2, 2, 5, 2, 20, 10}));

    const VideoRewardItemList rewards = ShopData::MakeVideoRewardList();
    EXPECT_EQ(Ids(rewards, &VideoRewardItem::nNeedTime), (std::vector<int>{10, 20, 30, 30, 60, 120, 180, 300, 600}));
    // The first reward starts with its needed time already past, 10 of 10; the others start from
    // 0.
    EXPECT_EQ(Ids(rewards, &VideoRewardItem::nPastTime), (std::vector<int>{10, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ListRecordTest, MonsterPicturesAreDrawnPerSlot) {
    // The raw pointer is kept to ask for Taken() later; ownership passes to KestuCommon on the
    // next line, so it is valid only until the source is replaced. After the first 0, each draw is
    // the highest remainder its slot allows: 7 % 8 gives picture 8, and 4 % 5 gives picture 5.
    auto* source = new ScriptedRandomSource{0, 7, 6, 5, 4};
    KestuCommon::getInstance()->SetRandomSource(std::unique_ptr<RandomSource>(source));
    const MonsterItemList monsters = SkillData::MakeSkillList();
    EXPECT_EQ(source->Taken(), 5u);
    // Pictures: 1 + draw % (8, 8, 7, 6, 5).
    EXPECT_EQ(Ids(monsters, &MonsterItem::strMonsterImg),
              (std::vector<std::string>{"1_Monster1_0", "2_Monster8_0", "3_Monster7_0", "4_Monster6_0", "5_Monster5_0"}));
    EXPECT_EQ(Ids(monsters, &MonsterItem::bEnable), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(Ids(monsters, &MonsterItem::nPickNum), (std::vector<int>{0, 500, 5000, 50000, 100000}));
    EXPECT_EQ(Ids(monsters, &MonsterItem::nGrade), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(monsters[4]->nNowHP, 10000);
}

TEST_F(ListRecordTest, QuestThreeAloneKeepsItsProgressAndTheOthersFollowInOrder) {
    // The stored progress of 150 is above the table's goal of 100, so the checks below also show
    // that the merge doesn't cut nNow down to the goal.
    StoreText("Q_D", "{\"arQuestList\":[{\"nQuest_id\":3,\"nNow\":150,\"nRCnt\":1,\"nTime\":99}],\"nNowMsg\":2}");
    QuestData quests;
    quests.LoadData();
    // The stored quest keeps its place at the front, and the 13 quests the list lacks are appended
    // in table order; nothing is sorted by id.
    EXPECT_EQ(Ids(quests.arQuestList, &QuestItem::nQuest_id),
              (std::vector<int>{3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    const QuestItem& three = *quests.arQuestList[0];
    EXPECT_EQ(three.nNow, 150);
    EXPECT_EQ(three.nRCnt, 1);
    EXPECT_EQ(three.nTime, 99);
    EXPECT_EQ(three.nGoal, 100);
    EXPECT_EQ(three.nRewardType, 3);
    EXPECT_EQ(three.nRewardVal, 2);
    EXPECT_EQ(quests.nNowMsg, 2);
}

// Code-owned fields come from the table, the player's progress stays as stored,
// and stored items unknown to the table are left alone.
TEST_F(ListRecordTest, MergeTakesCodeOwnedFieldsFromTheTable) {
    StoreText("C_D",
              "{\"arCoolTimeList\":[{\"CoolTime_id\":\"OLD_COOL\",\"nCoolTime\":5},"
              "{\"CoolTime_id\":\"MAN_COOL\",\"bEnableCoolTime\":true,\"nCoolTime\":999,\"nNowCoolTimeSec\":33}]}");
    CoolTimeData timers;
    timers.LoadData();
    // Two stored timers plus the five table ones they lack make 7: MAN_COOL is matched by id and
    // not added again, and OLD_COOL matches none and stays first.
    ASSERT_EQ(timers.arCoolTimeList.size(), 7u);
    EXPECT_EQ(timers.arCoolTimeList[0]->nCoolTime, 5);
    EXPECT_EQ(timers.arCoolTimeList[1]->nCoolTime, 120);
    EXPECT_EQ(timers.arCoolTimeList[1]->nNowCoolTimeSec, 33);

    StoreText("R_D",
              "{\"arTreasureList\":[{\"nTreasure_id\":9,\"nMaxLevel\":3,\"nNowLevel\":2,\"nPrice\":77,"
              "\"strTreasure_type\":\"X\",\"nPlusVal\":8,\"nVal\":21,\"bEnable\":true,\"nPickNum\":1700000001.5}],"
              "\"arTreasureBuyList\":[]}");
    TreasureData treasures;
    treasures.LoadData();
    const TreasureItem& nine = *treasures.arTreasureList[0];
    // For a treasure the table owns the level limit and the type, so 3 becomes 10 and X becomes
    // REBORN_MAN, while nPrice, nPlusVal and nVal stay as stored.
    EXPECT_EQ(nine.nMaxLevel, 10);
    EXPECT_EQ(nine.strTreasure_type, "REBORN_MAN");
    EXPECT_EQ(nine.nPrice, 77);
    EXPECT_EQ(nine.nPlusVal, 8);
    EXPECT_EQ(nine.nVal, 21);
    EXPECT_EQ(nine.nPickNum, 1700000001.5);
    EXPECT_EQ(treasures.arTreasureList.size(), 12u);
    ASSERT_EQ(treasures.arTreasureBuyList.size(), 1u);
    EXPECT_EQ(treasures.arTreasureBuyList[0]->nTreasure_id, 1);
    EXPECT_TRUE(treasures.arTreasureBuyList[0]->bPickDone);

    StoreText("T_D", "{\"arStatList\":[{\"nStat_id\":2,\"nLevel\":40,\"nPriceType\":1,\"nVal\":250,\"nPrice\":5e12}]}");
    StatData stats;
    stats.LoadData();
    // 5e12 is far past a 32-bit integer, so the price has to stay a double throughout; the save
    // below must also write it as plain digits, with no exponent.
    EXPECT_EQ(stats.arStatList[0]->nPrice, 5e12);
    EXPECT_EQ(stats.arStatList[0]->nUpVal, 6);
    EXPECT_EQ(stats.arStatList[0]->nLevel, 40);
    stats.SaveData();
    EXPECT_NE(StoredText("T_D").find("\"nPrice\":5000000000000"), std::string::npos);

    StoreText("SH_D", "{\"arVideoRewardList\":[{\"nVReward_id\":4,\"nNeedTime\":1,\"nPastTime\":25,"
                      "\"strReward_type\":\"gold\",\"nVal\":99}]}");
    ShopData shop;
    shop.LoadData();
    const VideoRewardItem& four = *shop.arVideoRewardList[0];
    EXPECT_EQ(four.nNeedTime, 30);
    EXPECT_EQ(four.strReward_type, "gem");
    // Unlike a treasure's nVal, a video reward's nVal belongs to the table: 99 becomes 3. Of the
    // four fields stored beside the id, nPastTime is the one that stays.
    EXPECT_EQ(four.nVal, 3);
    EXPECT_EQ(four.nPastTime, 25);
}

TEST_F(ListRecordTest, MonsterListWithoutSlotFourGainsItAtTheEnd) {
    StoreText("I_D",
              "{\"arMonsterList\":["
              "{\"nMonster_id\":1,\"nPick_id\":3,\"strMonsterImg\":\"1_Monster3_0\",\"nLevel\":9,\"bEnable\":true},"
              "{\"nMonster_id\":2,\"nPick_id\":2,\"strMonsterImg\":\"2_Monster2_0\",\"nLevel\":2},"
              "{\"nMonster_id\":3,\"nPick_id\":1,\"strMonsterImg\":\"3_Monster1_0\",\"nLevel\":1},"
              "{\"nMonster_id\":5,\"nPick_id\":5,\"strMonsterImg\":\"5_Monster5_0\",\"nLevel\":1}],"
              "\"bMonsterOpen\":true}");
    // Loading builds the whole default table, with five draws, though only slot 4 is missing. The
    // fourth draw is its own: 1 + 2 % 6 is picture 3, hence 4_Monster3_0 below.
    KestuCommon::getInstance()->SetRandomSource(
        std::unique_ptr<RandomSource>(new ScriptedRandomSource{0, 0, 0, 2, 0}));
    SkillData skills;
    skills.LoadData();
    // Slot 4 goes after slot 5, so a position in the list isn't a slot number: index 3 holds
    // monster 5 and index 4 holds monster 4.
    EXPECT_EQ(Ids(skills.arMonsterList, &MonsterItem::nMonster_id), (std::vector<int>{1, 2, 3, 5, 4}));
    const MonsterItem& four = *skills.arMonsterList[4];
    EXPECT_EQ(four.strMonsterImg, "4_Monster3_0");
    EXPECT_EQ(four.nPickNum, 50000);
    EXPECT_FALSE(four.bEnable);
    // Stored slots keep their pictures and take grade and cool-time from the table.
    EXPECT_EQ(skills.arMonsterList[0]->strMonsterImg, "1_Monster3_0");
    EXPECT_EQ(skills.arMonsterList[0]->nLevel, 9);
    EXPECT_EQ(skills.arMonsterList[3]->nGrade, 5);
    EXPECT_EQ(skills.arMonsterList[3]->nCoolTime, 10);
    EXPECT_TRUE(skills.bMonsterOpen);
}

// A list member that is missing or not an array, and elements that are not
// objects, carry no items: the table fills the list.
TEST_F(ListRecordTest, MissingOrMistypedListsAreRebuiltFromTheTable) {
    // In order: no member at all, an object, a string, and an array whose elements are a number,
    // null, an empty array and a string.
    const char* texts[] = {
        "{}", "{\"arQuestList\":{\"nQuest_id\":1}}", "{\"arQuestList\":\"x\"}", "{\"arQuestList\":[1,null,[],\"q\"]}",
    };
    for (const char* text : texts) {
        StoreText("Q_D", text);
        QuestData quests;
        quests.LoadData();
        EXPECT_EQ(quests.arQuestList.size(), 14u) << text;
    }
}

TEST_F(ListRecordTest, SavingTimersSnapshotsEachTime) {
    CoolTimeData timers;
    timers.LoadData();
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save);
        // The timer starts at 60 and gains 7 a pass, so the two saves must hold 67 and 74; the
        // second pass catches a snapshot taken only once.
        timers.arCoolTimeList[0]->nNowCoolTimeSec += 7;
        // Moves the clock so that the stamp must be taken again at each save: kNow + 30, then kNow
        // + 60.
        eng::Clock::advance(30);
        timers.SaveData();
        eng::RefPtr<Dictionary> stored = StoredDic("C_D");
        const Dictionary* man = KestuCommon::GetArrayFromDictionary("arCoolTimeList", stored.get())->at(0).dicValue();
        EXPECT_EQ(KestuCommon::GetIntFromDictionary("nLastPrevCoolTimeSec", man),
                  KestuCommon::GetIntFromDictionary("nNowCoolTimeSec", man));
        EXPECT_EQ(KestuCommon::GetIntFromDictionary("nNowCoolTimeSec", man), 60 + 7 * save);
        EXPECT_EQ(KestuCommon::GetDoubleFromDictionary("nLastPrevCoolTime", man), double(eng::Clock::now()));
        // The save also updates the item in memory, not just the copy it writes.
        EXPECT_EQ(timers.arCoolTimeList[0]->nLastPrevCoolTimeSec, 60 + 7 * save);
    }
}

TEST_F(ListRecordTest, RuntimeFieldsStartClearedForStoredItems) {
    // Both flags are stored as true, so false after the load shows that they are ignored and not
    // merely missing.
    StoreText("I_D", "{\"arMonsterList\":[{\"nMonster_id\":2,\"bMoving\":true,\"bDie\":true}]}");
    SkillData skills;
    skills.LoadData();
    EXPECT_FALSE(skills.arMonsterList[0]->bMoving);
    EXPECT_FALSE(skills.arMonsterList[0]->bDie);
    skills.SaveData();
    EXPECT_EQ(StoredText("I_D").find("bMoving"), std::string::npos);
}

// The item-by-id search every manager uses: which end answers for an id that
// comes twice, and what a list without it answers.
TEST(FindItemTest, EachEndAnswersForItsIdAndNullWithoutOne) {
    StatItemList stats;
    for (const auto& [id, level] : std::vector<std::pair<int, int>>{{1, 10}, {2, 20}, {1, 11}, {3, 30}}) {
        stats.push_back(StatItem::create());
        stats.back()->nStat_id = id;
        stats.back()->nLevel = level;
    }
    // A null entry between the items, which the search has to step over: looking for 2 from the
    // first, and for 4 from either end, passes it.
    stats.insert(stats.begin() + 1, nullptr);
    struct Case {
        int id;
        SearchFrom from;
        int level;  // of the item found; 0 for none
    };
    const Case cases[] = {
        {1, SearchFrom::First, 10}, {1, SearchFrom::Last, 11}, {2, SearchFrom::First, 20},
        {3, SearchFrom::Last, 30},  {4, SearchFrom::First, 0}, {4, SearchFrom::Last, 0},
    };
    for (const Case& c : cases) {
        const StatItem* found = FindItem(stats, &StatItem::nStat_id, c.id, c.from);
        EXPECT_EQ(found ? found->nLevel : 0, c.level)
            << "id " << c.id << (c.from == SearchFrom::First ? " from the first" : " from the last");
    }

    CoolTimeItemList timers;
    for (const char* name : {"MAN_COOL", "AD_COOL", "MAN_COOL"}) {
        timers.push_back(CoolTimeItem::create());
        timers.back()->CoolTime_id = name;
    }
    const std::string man = "MAN_COOL";
    // Pointers are compared because both MAN_COOL items look the same by id; only identity tells
    // which end answered.
    EXPECT_EQ(FindItem(timers, &CoolTimeItem::CoolTime_id, man, SearchFrom::First), timers[0].get());
    EXPECT_EQ(FindItem(timers, &CoolTimeItem::CoolTime_id, man, SearchFrom::Last), timers[2].get());
    EXPECT_EQ(FindItem(CoolTimeItemList{}, &CoolTimeItem::CoolTime_id, man, SearchFrom::Last), nullptr);
}

}  // namespace
