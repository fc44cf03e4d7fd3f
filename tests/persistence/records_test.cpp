// The record contract shared by all eleven records, and the scalar records.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "tests/persistence/store_fixture.h"

namespace {

// Takes records through loading, saving and replacement, and compares their fields with the JSON
// in the store. LoadData comes first: it fills the fields from the stored text, or from defaults
// that it also stores, and until then SetData, DicToData, DataToDic and SaveData only show an
// error. SaveData writes the fields with a new TIME_FLAG stamp, and an unforced SetData weighs
// that stamp against the one in the incoming text.
class RecordTest : public StoreTest {};

// Walks the text once, tracking whether it is inside a quoted string. A backslash there skips the
// character after it, so in "a\" b" the escaped quote doesn't end the string and the space isn't
// reported. Empty text gives false.
bool HasWhiteSpaceOutsideStrings(const std::string& text) {
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            return true;
        }
    }
    return false;
}

TEST_F(RecordTest, FirstStartStoresDefaultsWithStampZeroAndReadsThemBack) {
    for (const std::string* key : SAVE_KEYS_IN_LOAD_ORDER) {
        SCOPED_TRACE(*key);
        // Until the first save the monsters' pictures are drawn at each load.
        KestuCommon::getInstance()->SetRandomSeed(11);
        std::unique_ptr<BaseData> first = MakeRecord(*key);
        first->LoadData();
        const std::string stored = StoredText(*key);
        EXPECT_FALSE(HasWhiteSpaceOutsideStrings(stored)) << stored;
        eng::RefPtr<Dictionary> dic = DictionaryFromJson(stored);
        ASSERT_TRUE(dic);
        // The stamp follows the record's own members. Its 0 marks defaults that were never saved,
        // so a text stamped kNow counts as newer than they are.
        EXPECT_EQ(dic->members().back().first, "TIME_FLAG");
        EXPECT_EQ(KestuCommon::GetIntFromDictionary("TIME_FLAG", dic.get()), 0);
        // Lists are stored empty; the merged lists reach the store at the first save.
        for (const auto& member : dic->members()) {
            if (member.first.rfind("ar", 0) != 0) continue;
            EXPECT_EQ(member.second.arrayValue()->size(), 0u) << member.first;
        }

        KestuCommon::getInstance()->SetRandomSeed(11);
        std::unique_ptr<BaseData> second = MakeRecord(*key);
        second->LoadData();
        // The first record's fields come from the defaults and the second's from the stored text,
        // so they agree only if the stored defaults read back unchanged.
        EXPECT_EQ(FieldsText(*second), FieldsText(*first));
        EXPECT_TRUE(ErrorBoxes().empty());
    }
}

TEST_F(RecordTest, DefaultsOfScalarRecords) {
    GameHelperData helper;
    helper.LoadData();
    EXPECT_EQ(helper.nRank, 153);
    EXPECT_TRUE(helper.bSound);
    EXPECT_TRUE(helper.patch1);
    EXPECT_TRUE(helper.bNewBal1);
    EXPECT_FALSE(helper.bPush);
    EXPECT_EQ(helper.strUserId, "1");
    EXPECT_EQ(helper.strTempUserId, "1");
    EXPECT_EQ(StoredDic("H_D")->size(), 51u);  // 50 members and the stamp

    GameLogicData logic;
    logic.LoadData();
    EXPECT_EQ(logic.nStage, 1);
    EXPECT_EQ(logic.nBestRun3, 1);
    EXPECT_EQ(logic.nDoubleCoolTime, 120);
    EXPECT_EQ(logic.nRunGameFree2, 3);
    EXPECT_EQ(StoredDic("G_D")->size(), 21u);

    AdData ad;
    ad.LoadData();
    EXPECT_TRUE(ad.Ad_Show_Ok);
    EXPECT_EQ(ad.nAdSkipCnt, 4);
    // Comparing the exact text also fixes the order of the members and the way each value is
    // written.
    EXPECT_EQ(StoredText("A_D"), "{\"nAdcnt\":0,\"Ad_Show_Ok\":true,\"ShowOfferWall\":false,\"nAdSkipCnt\":4,\"TIME_FLAG\":0}");

    MoneyData money;
    money.LoadData();
    EXPECT_EQ(StoredText("M_D"), "{\"nCoin\":0,\"nCash\":0,\"TIME_FLAG\":0}");
}

TEST_F(RecordTest, SaveStampsTheTimeAndDataToStringShowsOnlySavedState) {
    StatData stat;
    stat.LoadData();
    const std::string firstText = stat.DataToString();
    stat.nGem = 77;
    EXPECT_EQ(stat.DataToString(), firstText);

    eng::Clock::set(kNow + 5);
    stat.SaveData();
    eng::RefPtr<Dictionary> saved = DictionaryFromJson(stat.DataToString());
    EXPECT_EQ(KestuCommon::GetIntFromDictionary("nGem", saved.get()), 77);
    EXPECT_EQ(KestuCommon::GetDoubleFromDictionary("TIME_FLAG", saved.get()), double(kNow + 5));
}

// SetData replaces the state when forced or when the text is strictly newer.
TEST_F(RecordTest, SetDataFollowsTheStamps) {
    struct Case {
        const char* name;
        int64_t stampOffset;
        bool force;
        bool replaced;
    };
    const Case cases[] = {
        {"equal", 0, false, false},  {"one second newer", 1, false, true}, {"older", -100, false, false},
        {"older forced", -100, true, true}, {"equal forced", 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the record back to no data, so that each case starts from defaults. Otherwise the
        // case "older", which expects nRunGameFree at 3, would start from what the replaced case
        // before it left.
        store().setString("G_D", *host_.Encode_data("NODATA"));
        GameLogicData logic;
        logic.LoadData();
        logic.nStage = 5;
        logic.SaveData();  // stamp kNow
        // The .9 shows that stamps are compared in whole seconds: with offset 0 the text says
        // 1700000000.9 against a saved 1700000000 and still counts as equal, while offset 1 counts
        // as newer.
        const std::string text =
            "{\"nStage\":40,\"nBestStage\":41,\"TIME_FLAG\":" + std::to_string(kNow + c.stampOffset) + ".9}";
        logic.SetData(text, c.force);
        EXPECT_EQ(logic.nStage, c.replaced ? 40 : 5);
        // Members the text lacks read as missing once it is taken.
        EXPECT_EQ(logic.nRunGameFree, c.replaced ? -1 : 3);
    }
}

TEST_F(RecordTest, SetDataWithUnreadableTextKeepsTheState) {
    GameLogicData logic;
    logic.LoadData();
    logic.nStage = 9;
    for (const char* text : {"", "{\"nStage\":", "[1,2]", "NODATA"}) {
        // Forced, so the stamp rule can't be what keeps the state: the text is turned down because
        // it doesn't parse to an object. One record takes all four texts in turn.
        logic.SetData(text, true);
        EXPECT_EQ(logic.nStage, 9) << text;
    }
    EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(RecordTest, OperationsBeforeLoadShowTheirErrorAndChangeNothing) {
    struct Case {
        const char* message;
        void (*call)(GameLogicData&);
    };
    const Case cases[] = {
        {"Call LoadData before call SetData", [](GameLogicData& d) { d.SetData("{\"nStage\":4}", true); }},
        {"Call LoadData before call DicToData", [](GameLogicData& d) { d.DicToData(); }},
        {"Call LoadData before call DataToDic", [](GameLogicData& d) { d.DataToDic(); }},
        {"Call LoadData before call DataToDic", [](GameLogicData& d) { d.SaveData(); }},
    };
    for (const Case& c : cases) {
        eng::clearShownMessageBoxes();
        GameLogicData logic;
        c.call(logic);
        // Exactly one box for each call. SaveData shows the message of DataToDic, the step it
        // stops in.
        EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{c.message});
        EXPECT_EQ(logic.nStage, 1);
        EXPECT_FALSE(GameData::getInstance()->IsInitData("G_D"));
    }
}

TEST_F(RecordTest, TutorialIsIgnoredOnLoadAndAlwaysSavedAsZero) {
    StoreText("H_D", "{\"nTutorial\":5,\"nGameCount\":3}");
    GameHelperData helper;
    helper.LoadData();
    EXPECT_EQ(helper.nTutorial, 0);
    // The 3 shows that the stored record was read and that nTutorial was passed over by itself.
    EXPECT_EQ(helper.nGameCount, 3);
    helper.nTutorial = 8;
    helper.SaveData();
    EXPECT_EQ(KestuCommon::GetIntFromDictionary("nTutorial", StoredDic("H_D").get()), 0);
}

// The ids of the gifts granted are a member a store of an earlier version lacks:
// it loads as no ids, and a record that never had one is stored as before.
TEST_F(RecordTest, GrantedGiftIdsAreStoredOnceThereAreAny) {
    const std::string earlier = "{\"nGameCount\":3,\"strUserId\":\"g_1\",\"TIME_FLAG\":5}";
    StoreText("H_D", earlier);
    GameHelperData helper;
    helper.LoadData();
    EXPECT_TRUE(helper.arGiftIds.empty());
    EXPECT_EQ(helper.nGameCount, 3);
    helper.SaveData();
    EXPECT_EQ(StoredText("H_D").find("arGiftIds"), std::string::npos);

    // Ids are text, not numbers: 9007199254740992 is 2 to the power 53, where a double stops
    // telling neighbouring whole numbers apart, so an id ending in 3 would come back ending in 2.
    helper.arGiftIds = {"7", "9007199254740992"};
    helper.SaveData();
    EXPECT_NE(StoredText("H_D").find("\"arGiftIds\":[\"7\",\"9007199254740992\"]"), std::string::npos);
    GameHelperData again;
    again.LoadData();
    EXPECT_EQ(again.arGiftIds, helper.arGiftIds);

    struct Case {
        const char* stored;
        std::vector<std::string> ids;
    };
    // A member of another kind gives no ids, and an array gives just its strings in order: the 8
    // and the null drop out between "7" and "9".
    const Case cases[] = {
        {R"({"arGiftIds":"7"})", {}},
        {R"({"arGiftIds":{}})", {}},
        {R"({"arGiftIds":["7",8,null,"9"]})", {"7", "9"}},
        {R"({"arGiftIds":[]})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        StoreText("H_D", c.stored);
        GameHelperData read;
        read.LoadData();
        EXPECT_EQ(read.arGiftIds, c.ids);
    }
    EXPECT_TRUE(ErrorBoxes().empty());
}

// A stored record lacking members, or holding them as another kind, reads the
// accessors' missing results: -1, 0.0, "", false.
TEST_F(RecordTest, MissingAndMistypedMembersReadAsMissing) {
    // Nothing is converted: the text 12 isn't read as a number, nor 1 as true, nor 7 as text.
    // nRank is absent and reads -1, not its default 153, because defaults don't fill the gaps of a
    // readable record.
    StoreText("H_D", "{\"nGameCount\":\"12\",\"bSound\":1,\"strUserId\":7,\"nDay\":{}}");
    GameHelperData helper;
    helper.LoadData();
    EXPECT_EQ(helper.nGameCount, -1);
    EXPECT_EQ(helper.nDay, -1);
    EXPECT_EQ(helper.nRank, -1);
    EXPECT_FALSE(helper.bSound);
    EXPECT_EQ(helper.strUserId, "");

    StoreText("M_D", "{}");
    MoneyData money;
    money.LoadData();
    EXPECT_EQ(money.nCoin, 0.0);
    EXPECT_EQ(money.nCash, -1);
    EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(RecordTest, UnreadableRecordIsKeptAsideAndStartsFromDefaultsAlone) {
    StoreText("M_D", "{\"nCoin\":12,\"nCash\":3}");
    StoreText("G_D", "{\"nStage\":12");
    // Taken before the load, which puts defaults in its place. This is the encoded form, and the
    // copy kept aside must match it exactly.
    const std::string unreadable = store().getString("G_D");

    MoneyData money;
    money.LoadData();
    GameLogicData logic;
    logic.LoadData();

    EXPECT_EQ(money.nCash, 3);
    EXPECT_EQ(logic.nStage, 1);
    EXPECT_EQ(logic.nRunGameFree3, 3);
    EXPECT_EQ(ErrorBoxes().size(), 1u);
    EXPECT_EQ(store().getString("G_D" + UNREADABLE_KEY_SUFFIX), unreadable);
    // The record works again: its defaults are stored and it saves.
    EXPECT_TRUE(StoredDic("G_D"));
    logic.nStage = 2;
    logic.SaveData();
    EXPECT_EQ(KestuCommon::GetIntFromDictionary("nStage", StoredDic("G_D").get()), 2);
    // Still the one box from the load: the save adds none.
    EXPECT_EQ(ErrorBoxes().size(), 1u);
}

TEST_F(RecordTest, ScoreListGainsBasicScoreAtTheEndAndKeepsAStoredOne) {
    StoreText("S_D", "{\"arScoreList\":[{\"Score_Id\":\"Run\",\"Now_Score\":1,\"Prev_Score\":2,\"Best_Score\":3}]}");
    ScoreData scores;
    scores.LoadData();
    ASSERT_EQ(scores.arScoreList.size(), 2u);
    EXPECT_EQ(scores.arScoreList[0]->Score_Id, "Run");
    EXPECT_EQ(scores.arScoreList[0]->Best_Score, 3);
    EXPECT_EQ(scores.arScoreList[1]->Score_Id, "BasicScore");
    EXPECT_EQ(scores.arScoreList[1]->Best_Score, 0);

    StoreText("S_D",
              "{\"arScoreList\":[{\"Score_Id\":\"BasicScore\",\"Now_Score\":4,\"Prev_Score\":5,\"Best_Score\":6.5}]}");
    ScoreData stored;
    stored.LoadData();
    // BasicScore is matched by its id, so it isn't added a second time, and its stored scores
    // aren't reset to 0.
    ASSERT_EQ(stored.arScoreList.size(), 1u);
    EXPECT_EQ(stored.arScoreList[0]->Now_Score, 4);
    EXPECT_EQ(stored.arScoreList[0]->Best_Score, 6.5);
}

// Every double field keeps its exact value through a save and a load.
TEST_F(RecordTest, DoublesSurviveSaveAndLoadExactly) {
    // 5e-324 is the smallest positive double and DBL_MAX the largest, 0.1 has no exact binary
    // form, and 4503599627370495.5, a half below 2 to the power 52, needs 17 digits.
    const double values[] = {2345678901.5, 0.1,     1e-300,  5e-324, 1e60,         DBL_MAX,
                             -2.5,         1e17 + 8, 2.0 / 3, 1e300,  4503599627370495.5, 1234567.0000001};
    for (double v : values) {
        SCOPED_TRACE(v);
        StatData stat;
        stat.LoadData();
        // Gold, stat values and prices are never negative; others carry the sign.
        stat.nGold = std::fabs(v);
        stat.nDefence = -v;
        stat.nAttack = v / 7;
        stat.arStatList[0]->nPrice = std::fabs(v);
        stat.arStatList[1]->nVal = std::fabs(v) / 3;
        stat.SaveData();

        StatData loaded;
        loaded.LoadData();
        // Gold past what the top bar can write plays as the largest it can.
        EXPECT_EQ(loaded.nGold, std::min(std::fabs(v), KestuCommon::kLargestShownAmount));
        EXPECT_EQ(loaded.nDefence, -v);
        EXPECT_EQ(loaded.nAttack, v / 7);
        EXPECT_EQ(loaded.arStatList[0]->nPrice, std::fabs(v));
        EXPECT_EQ(loaded.arStatList[1]->nVal, std::fabs(v) / 3);
    }
    // A whole double past the 32-bit integer limit of 2147483647 is written with plain digits and
    // no decimal point.
    EXPECT_EQ(JsonNumberText(2345678901.0), "2345678901");
}

}  // namespace
