// Stored numbers outside their member's range are brought into it when a record
// loads; a check of a whole record names the first member it cannot take.
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>

#include "game/persistence/record_io.h"
#include "tests/persistence/store_fixture.h"

namespace {

// Each load test writes a record as JSON text with StoreText, loads a fresh record object from it
// and compares the members with the range rules; some then save and read the store again. The
// check tests start from a record that CheckRecordDictionary accepts, spoil one part and look at
// the problem text that comes back. Loading repairs a bad number, while the check refuses it, so
// the same value can be expected to pass in one half and fail in the other. Captured log lines
// carry over between cases until logs_ is cleared.
class BoundsTest : public StoreTest {};

struct LoadCase {
    const char* key;
    const char* member;
    const char* stored;  // the member's JSON text
    // A double holds every int exactly, so this one field serves the int members up to INT_MAX as
    // well as gold.
    double loaded;
};

// Each limit, one below, one above, non-finite and wrong-kind values.
const LoadCase kLoadCases[] = {
    {"G_D", "nStage", "1", 1},
    {"G_D", "nStage", "0", 1},
    {"G_D", "nStage", "2", 2},
    {"G_D", "nStage", "-5", 1},
    {"G_D", "nStage", "2147483647", INT_MAX},
    {"G_D", "nStage", "2147483648", INT_MAX},
    {"G_D", "nStage", "1e999", INT_MAX},
    {"G_D", "nStage", "\"lots\"", 1},
    {"T_D", "nGem", "0", 0},
    {"T_D", "nGem", "-1", 0},
    {"T_D", "nGem", "1", 1},
    {"T_D", "nGem", "-1e999", 0},
    {"T_D", "nGem", "\"lots\"", 0},
    {"T_D", "nDevil", "-2147483648", 0},
    {"T_D", "nDevil", "2147483647", INT_MAX},
    {"T_D", "nGold", "0", 0},
    {"T_D", "nGold", "-0.5", 0},
    // Gold plays up to the largest amount the top bar can write.
    {"T_D", "nGold", "1e999", KestuCommon::kLargestShownAmount},
    {"T_D", "nGold", "1.7976931348623157e308", KestuCommon::kLargestShownAmount},
    {"T_D", "nGold", "1e308", KestuCommon::kLargestShownAmount},
    {"T_D", "nGold", "1e171", KestuCommon::kLargestShownAmount},
    {"T_D", "nGold", "999.99e168", KestuCommon::kLargestShownAmount},
    {"T_D", "nGold", "1e168", 1e168},
    {"T_D", "nGold", "-1e999", 0},
    {"T_D", "nGold", "true", 0},
    {"T_D", "nSelSword", "0", 1},
    {"T_D", "nSelSword", "1", 1},
    {"T_D", "nSelSword", "8", 8},
    {"T_D", "nSelSword", "9", 8},
    {"T_D", "nSelMagic", "-1", 1},
};

// Loads a new record object from the store and picks the member by its name. Any key other than
// G_D is read as StatData, so a case for a third record needs a branch of its own here.
double LoadedValue(const std::string& key, const std::string& member) {
    if (key == "G_D") {
        GameLogicData logic;
        logic.LoadData();
        if (member == "nStage") return logic.nStage;
    } else {
        StatData stat;
        stat.LoadData();
        if (member == "nGem") return stat.nGem;
        if (member == "nDevil") return stat.nDevil;
        if (member == "nGold") return stat.nGold;
        if (member == "nSelSword") return stat.nSelSword;
        if (member == "nSelMagic") return stat.nSelMagic;
    }
    // The returned 0 is also a valid expectation in the table, so a misspelt member could pass
    // unnoticed without this failure.
    ADD_FAILURE() << "no such member " << key << " " << member;
    return 0;
}

TEST_F(BoundsTest, StoredNumbersAreBroughtIntoRangeOnLoadAndLoggedOnce) {
    for (const LoadCase& c : kLoadCases) {
        // The repairs counted below must belong to this case alone.
        logs_.clear();
        // Gives a record with a single member, such as {"nStage":-5}. The value goes in unquoted,
        // which is why the wrong-kind cases carry their own quotes.
        StoreText(c.key, std::string("{\"") + c.member + "\":" + c.stored + "}");
        const double loaded = LoadedValue(c.key, c.member);
        EXPECT_EQ(loaded, c.loaded) << c.key << " " << c.member << " " << c.stored;
        int repairs = 0;
        for (const std::string& line : logs_) {
            // The word before the name and the colon after it make this match the whole member
            // name, so repairs of other members are not counted.
            if (line.find(std::string(" member ") + c.member + ":") != std::string::npos) ++repairs;
        }
        // Only an upper limit: a value already in range, such as nStage 2, needs no log line.
        EXPECT_LE(repairs, 1) << c.stored;
    }
}

TEST_F(BoundsTest, AStoredStageBelowOneIsRepairedAndSavedRepaired) {
    StoreText("G_D", "{\"nStage\":-3,\"nBestStage\":0}");
    GameLogicData logic;
    logic.LoadData();
    EXPECT_EQ(logic.nStage, 1);
    EXPECT_EQ(logic.nBestStage, 1);
    EXPECT_TRUE(Logged("Stored G_D member nStage: -3 is out of range; 1 is used")) << testing::PrintToString(logs_);
    // The repair reaches the store only through this save; afterwards the stored stage is 1
    // instead of -3.
    logic.SaveData();
    EXPECT_EQ(KestuCommon::GetIntFromDictionary("nStage", StoredDic("G_D").get()), 1);
}

// Every pair of stage and best stage, at and past the int limits, loads in range
// with the best never behind the stage; saved back as loaded.
TEST_F(BoundsTest, TheBestStageIsNeverBehindTheStage) {
    // Stage and best are kept as JSON text so that a case can hold what no int can, such as 1e308
    // or a string.
    struct Case {
        const char* stage;
        const char* best;
        int loadedStage, loadedBest;
    };
    const Case cases[] = {
        {"5", "9", 5, 9},
        {"9", "5", 9, 9},
        {"2147483647", "1", INT_MAX, INT_MAX},
        {"2147483647", "2147483647", INT_MAX, INT_MAX},
        {"1e308", "3", INT_MAX, INT_MAX},
        {"-5", "-5", 1, 1},
        {"-2147483648", "7", 1, 7},
        {"7", "-2147483648", 7, 7},
        {"7", "1e308", 7, INT_MAX},
        {"7", "\"lots\"", 7, 7},
    };
    // The best is held against the stage as loaded, not as stored: stage 9 with best 5 gives 9 and
    // 9, stage 1e308 with best 3 gives INT_MAX twice, and stage -2147483648 with best 7 gives 1
    // and 7.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stage) + " " + c.best);
        logs_.clear();
        StoreText("G_D", std::string("{\"nStage\":") + c.stage + ",\"nBestStage\":" + c.best + "}");
        GameLogicData logic;
        logic.LoadData();
        EXPECT_EQ(logic.nStage, c.loadedStage);
        EXPECT_EQ(logic.nBestStage, c.loadedBest);
        logic.SaveData();
        EXPECT_EQ(KestuCommon::GetIntFromDictionary("nStage", StoredDic("G_D").get()), c.loadedStage);
        EXPECT_EQ(KestuCommon::GetIntFromDictionary("nBestStage", StoredDic("G_D").get()), c.loadedBest);
    }
    // A best of 40 is a valid number by itself. It is out of range here because the loaded stage
    // is its lower limit, and the log reports it in the same words as any other repair.
    StoreText("G_D", "{\"nStage\":2147483647,\"nBestStage\":40}");
    logs_.clear();
    GameLogicData logic;
    logic.LoadData();
    EXPECT_TRUE(Logged("Stored G_D member nBestStage: 40 is out of range; 2147483647 is used"))
        << testing::PrintToString(logs_);
}

// A replace (a cloud load) reads the members too: the same rules hold.
TEST_F(BoundsTest, AReplacedRecordKeepsTheSameBounds) {
    GameLogicData logic;
    logic.LoadData();
    logic.SetData("{\"nStage\":60,\"nBestStage\":12}", true);
    EXPECT_EQ(logic.nBestStage, 60);
    StatData stat;
    stat.LoadData();
    stat.SetData("{\"nGold\":1e308}", true);
    EXPECT_EQ(stat.nGold, KestuCommon::kLargestShownAmount);
    // The capped amount must also come out as text: 1e308 is brought down to the largest amount,
    // which is written with this postfix.
    EXPECT_EQ(KestuCommon::TransNumberPostfix(stat.nGold), "999.99eee");
}

TEST_F(BoundsTest, ListItemsAreBroughtIntoRangeToo) {
    // One item breaks three different limits: level -4 rises to 1, price -9 rises to 0, and 1e999,
    // too large for a double, becomes DBL_MAX. Unlike nGold, nVal is not held to the largest shown
    // amount.
    StoreText("T_D", "{\"arStatList\":[{\"nStat_id\":1,\"nLevel\":-4,\"nVal\":1e999,\"nPrice\":-9}]}");
    StatData stat;
    stat.LoadData();
    // Stops the test here when the list is empty, since the lines below read item 0.
    ASSERT_FALSE(stat.arStatList.empty());
    EXPECT_EQ(stat.arStatList[0]->nLevel, 1);
    EXPECT_EQ(stat.arStatList[0]->nVal, DBL_MAX);
    EXPECT_EQ(stat.arStatList[0]->nPrice, 0);
}

// A record's stored form as it would travel: every member, from a loaded record.
eng::RefPtr<Dictionary> WholeRecord(const std::string& key) {
    std::unique_ptr<BaseData> record = MakeRecord(key);
    record->LoadData();
    record->SaveData();  // the default lists merged in
    // The trip through text gives a dictionary of its own, which the caller can spoil freely and
    // which stays valid after the record is destroyed at the end of this function.
    return DictionaryFromJson(DictionaryToJson(*record->GetDic()));
}

// An array holding these values.
eng::RefPtr<DicArray> Elements(const std::vector<DicValue>& values) {
    eng::RefPtr<DicArray> array = DicArray::create();
    for (const DicValue& v : values) array->push(v);
    return array;
}

// The check accepts what may be stored, not what will be played: nGem -1 is refused though a load
// would make it 0, and nGold DBL_MAX is accepted though a load lowers it.
TEST_F(BoundsTest, ACheckNamesTheFirstMemberARecordCannotTake) {
    struct Case {
        const char* key;
        const char* member;
        DicValue value;
        // True when the check must find nothing wrong with the record once the value is in place.
        bool whole;
    };
    const Case cases[] = {
        {"T_D", "nGem", DicValue::Int(0), true},
        {"T_D", "nGem", DicValue::Int(-1), false},
        {"T_D", "nGem", DicValue::Int(1), true},
        {"T_D", "nGem", DicValue::Int(INT_MAX), true},
        {"T_D", "nGem", DicValue::Number(2147483648.0), false},
        {"T_D", "nGem", DicValue::Number(INFINITY), false},
        {"T_D", "nGem", DicValue::Number(NAN), false},
        {"T_D", "nGem", DicValue::String("lots"), false},
        {"T_D", "nGem", DicValue(), false},
        {"T_D", "nDevil", DicValue::Int(-1), false},
        {"T_D", "nGold", DicValue::Number(0), true},
        {"T_D", "nGold", DicValue::Number(-0.5), false},
        {"T_D", "nGold", DicValue::Number(DBL_MAX), true},  // stored as it is, played as the top bar's largest
        {"T_D", "nGold", DicValue::Number(INFINITY), false},
        {"T_D", "nGold", DicValue::Bool(true), false},
        {"T_D", "nSelSword", DicValue::Int(8), true},
        {"T_D", "nSelSword", DicValue::Int(9), false},
        {"T_D", "nSelSword", DicValue::Int(0), false},
        {"T_D", "bManOpen", DicValue::Int(1), false},
        {"T_D", "arStatList", DicValue::String("[]"), false},
        {"G_D", "nStage", DicValue::Int(1), true},
        {"G_D", "nStage", DicValue::Int(0), false},
        {"G_D", "nStage", DicValue::Int(2), true},
        {"G_D", "nStage", DicValue::Int(INT_MAX), true},
        {"G_D", "nBestStage", DicValue::Int(-7), false},
        {"H_D", "strUserId", DicValue::Int(7), false},
        // A member stores of earlier versions lack: whole without it (WholeRecord has none).
        {"H_D", "arGiftIds", DicValue::Array(Elements({DicValue::String("7"), DicValue::String("8")})), true},
        {"H_D", "arGiftIds", DicValue::Array(Elements({})), true},
        {"H_D", "arGiftIds", DicValue::Array(Elements({DicValue::String("7"), DicValue::Int(8)})), false},
        {"H_D", "arGiftIds", DicValue::String("7"), false},
        {"H_D", "TIME_FLAG", DicValue::String("now"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.member);
        // A fresh record for each case, so that the bad member of one case cannot be the first
        // problem found in the next.
        eng::RefPtr<Dictionary> dic = WholeRecord(c.key);
        // With the untouched record accepted, any problem reported below comes from the member
        // this case sets.
        ASSERT_EQ(CheckRecordDictionary(c.key, dic.get()), "");
        dic->set(c.member, c.value);
        const std::string problem = CheckRecordDictionary(c.key, dic.get());
        EXPECT_EQ(problem.empty(), c.whole) << problem;
        if (!c.whole) {
            // Searching backwards from position 0 can match only at the very start, so the message
            // has to begin with the member's name.
            EXPECT_EQ(problem.rfind(c.member, 0), 0u) << problem;
        }
    }
}

TEST_F(BoundsTest, ACheckLooksIntoEveryListItem) {
    eng::RefPtr<Dictionary> dic = WholeRecord("T_D");
    DicArray* list = KestuCommon::GetArrayFromDictionary("arStatList", dic.get());
    // The default list has six items; the next line relies on that when it reaches for index 3.
    ASSERT_TRUE(list && list->size() == 6);
    // The bad level sits in the fourth item, so a check that looked only at the first would miss
    // it.
    KestuCommon::SetIntForDictionary("nLevel", 0, list->at(3).dicValue());
    EXPECT_EQ(CheckRecordDictionary("T_D", dic.get()), "arStatList.nLevel: 0 is below 1");

    // Starts again from a whole record, because the level of 0 set above would still be reported.
    dic = WholeRecord("T_D");
    KestuCommon::GetArrayFromDictionary("arStatList", dic.get())->push(DicValue::Int(3));
    EXPECT_EQ(CheckRecordDictionary("T_D", dic.get()), "arStatList: an element is not an object");

    // With every member absent, the one named is the first that the check looks for.
    EXPECT_EQ(CheckRecordDictionary("T_D", Dictionary::create().get()), "nDestroyZ: missing");
    // Only a refusal is required for an unknown key; the wording is left open.
    EXPECT_NE(CheckRecordDictionary("X_D", WholeRecord("T_D").get()), "");
    // Guards the other direction: a check grown too strict would refuse what some record itself
    // saves.
    for (const std::string* key : SAVE_KEYS_IN_LOAD_ORDER) {
        EXPECT_EQ(CheckRecordDictionary(*key, WholeRecord(*key).get()), "") << *key;
    }
}

}  // namespace
