/*
 * Tests saving all of the game's records to the cloud as one JSON bundle and loading such a bundle
 * back. A save goes through the helper to a fake host, whose last call holds the bundle; a load
 * scripts the host's answers, polls twice and runs a frame. The tests then compare the records in
 * memory, their text in the store and the layer on screen. A bundle is applied as a whole, with a
 * restart into the intro, or it changes nothing.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/services/message_box.h"
#include "game/common/kestu_common.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/money_manager.h"
#include "game/economy/quest_manager.h"
#include "game/economy/score_manager.h"
#include "game/economy/shop_manager.h"
#include "game/economy/skill_manager.h"
#include "game/economy/stat_manager.h"
#include "game/economy/treasure_manager.h"
#include "game/economy/cool_time_manager.h"
#include "game/persistence/cool_time_item.h"
#include "game/persistence/data_interface.h"
#include "game/ui/game_helper.h"
#include "tests/online/online_fixture.h"

namespace {

// Bundle order.
const std::vector<std::string> kBundleKeys = {"A_D", "M_D", "S_D", "C_D", "Q_D", "T_D",
                                              "R_D", "I_D", "SH_D", "G_D", "H_D"};

// Gives the tests two views of the same eleven records: AllFields reads them from memory and
// AllStored from the store. A difference between the two means something has not been saved.
class CloudTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        // The scene is left empty on purpose: RunningLayer returns "" for it, so any other name
        // shows that the game has moved to a scene of its own.
        director()->runWithScene(eng::Scene::create());
        Step();
    }

    // Asks the managers on each call instead of keeping pointers, because a load replaces the
    // records. A key that matches none of the tests falls through to the helper's record, so a
    // misspelt key would not be noticed here.
    static BaseData* Record(const std::string& key) {
        if (key == KEY_AD_DATA) return AdManager::getInstance()->GetAdData();
        if (key == KEY_MONEY_DATA) return MoneyManager::getInstance()->GetMoneyData();
        if (key == KEY_SCORE_DATA) return ScoreManager::getInstance()->GetScoreData();
        if (key == KEY_COOLTIME_DATA) return CoolTimeManager::getInstance()->GetCoolTimeData();
        if (key == KEY_QUEST_DATA) return QuestManager::getInstance()->GetQuestData();
        if (key == KEY_STAT_DATA) return StatManager::getInstance()->GetStatData();
        if (key == KEY_TREASURE_DATA) return TreasureManager::getInstance()->GetTreasureData();
        if (key == KEY_SKILL_DATA) return SkillManager::getInstance()->GetSkillData();
        if (key == KEY_SHOP_DATA) return ShopManager::getInstance()->GetShopData();
        if (key == KEY_GAMELOGIC_DATA) return GameLogicManager::getInstance()->GetGameLogicData();
        return helper()->GetGameHelperData();
    }

    // Every record's fields as the game holds them.
    static std::map<std::string, std::string> AllFields() {
        std::map<std::string, std::string> fields;
        for (const std::string& key : kBundleKeys) fields[key] = FieldsText(*Record(key));
        return fields;
    }

    std::map<std::string, std::string> AllStored() {
        std::map<std::string, std::string> stored;
        for (const std::string& key : kBundleKeys) stored[key] = StoredText(key);
        return stored;
    }

    // The bundle the host received from the last cloud save.
    std::string SavedBundle() {
        auto call = host_.lastCall("SaveDataForCloud");
        // An empty string means that there was no such call, or that it did not carry exactly one
        // argument.
        return call && call->args.size() == 1 ? call->args[0] : "";
    }

    static std::string RunningLayer() {
        eng::Scene* scene = director()->getRunningScene();
        if (scene == nullptr || scene->getChildren().empty()) return "";
        return scene->getChildren().front()->typeName();
    }

    // The host hands back bundle on the second poll.
    void LoadFromCloud(const std::string& bundle) {
        // Both answers are set before the first poll. The "0" makes that poll find nothing ready,
        // and the "1" lets the next one fetch the bundle.
        host_.answerQueue("CheckLoadDataForCloud", {std::string("0"), std::string("1")});
        host_.answer("LoadDataSuccess", bundle);
        helper()->LoadDataForCloud();
        helper()->CheckLoadDataForCloud();
        helper()->CheckLoadDataForCloud();
        // A change of scene shows only after a frame, so RunningLayer is read after this.
        Step();
    }
};

TEST_F(CloudTest, TheBundleIsEveryStoredRecordInItsOrderAfterASaveOfAll) {
    StatManager::getInstance()->GetStatData()->nGem = 777;  // not saved yet
    helper()->GetGameHelperData()->strUserId = "player-42";
    helper()->SaveDataForCloud();

    // The expected text is put together after the save, from what the store then holds, so it
    // covers the order of the keys and the exact separators.
    std::string expected = "{";
    for (const std::string& key : kBundleKeys) {
        if (expected.size() > 1) expected += ", ";
        expected += "\"" + key + "\":" + StoredText(key);
    }
    expected += "}";
    EXPECT_EQ(SavedBundle(), expected);
    // Comparing bundle and store alone would also pass if both held the old count. Finding 777 in
    // the store shows that the save wrote the records from memory first.
    EXPECT_NE(StoredText(KEY_STAT_DATA).find("\"nGem\":777"), std::string::npos);
    EXPECT_TRUE(Logged("CLOUD_SAVE save go : "));
    // The log may tell that a save went out, but not the player's id.
    EXPECT_FALSE(Logged("player-42"));
}

TEST_F(CloudTest, ABundleLoadedIntoAFreshStoreReplacesEveryRecordAndRestarts) {
    StatManager::getInstance()->GetStatData()->nGem = 321;
    GameLogicManager::getInstance()->GetGameLogicData()->nStage = 48;
    GameLogicManager::getInstance()->GetGameLogicData()->nBestStage = 48;
    adData().nAdSkipCnt = 1;
    helper()->GetGameHelperData()->nDayCount = 9;
    // A player with an id: the restarted intro makes one only for a player without.
    helper()->GetGameHelperData()->strTempUserId = "br2ne_4517000000003";
    // The bundle and the fields are both taken after the save, so anything the save itself changes
    // in the records is in both.
    helper()->SaveDataForCloud();
    const std::string bundle = SavedBundle();
    const std::map<std::string, std::string> saved = AllFields();

    // Another device: a new store, its own newer records.
    store().close();
    ASSERT_TRUE(store().open(dir_ + "/other-device.db"));
    // Loads the records from the new, empty store; the next call then writes them there, so this
    // device has a stored state of its own to be replaced.
    Application::InitSetting();
    Application::SaveDataAll();
    // If the new device's records already equalled the saved ones, the comparison after the load
    // would prove nothing.
    ASSERT_NE(AllFields(), saved);

    // The cloud's stat record is older than this device's, and still wins.
    eng::RefPtr<Dictionary> old = DictionaryFromJson(bundle);
    ASSERT_TRUE(old);
    // A flag of 1 is as old as can be, so a load that kept the newer of two records would keep
    // this device's stat record and fail below.
    KestuCommon::SetIntForDictionary("TIME_FLAG", 1, KestuCommon::GetDicFromDictionary(KEY_STAT_DATA, old.get()));
    LoadFromCloud(DictionaryToJson(*old));

    EXPECT_FALSE(helper()->bCloudLoadPending);
    EXPECT_TRUE(Logged("CheckLoadDataForCloud 0"));
    EXPECT_TRUE(Logged("CheckLoadDataForCloud 1"));
    EXPECT_EQ(AllFields(), saved);
    // The cloud load's, then the restarted intro's server-time request (no server here).
    EXPECT_EQ(host_.count("hideLoading"), 2u);
    EXPECT_EQ(RunningLayer(), "Intro");
}

TEST_F(CloudTest, ABundleThatCannotBeAppliedChangesNothing) {
    helper()->SaveDataForCloud();
    // One bundle lacks a whole record, the other has text where a record belongs.
    eng::RefPtr<Dictionary> partial = DictionaryFromJson(SavedBundle());
    ASSERT_TRUE(partial);
    partial->remove(KEY_GAMEHELPER_DATA);
    eng::RefPtr<Dictionary> wrongKind = DictionaryFromJson(SavedBundle());
    KestuCommon::SetStringForDictionary(KEY_STAT_DATA, "x", wrongKind.get());
    // The saved bundle with one member of one record changed (null: removed).
    auto changed = [&](const std::string& key, const char* member, const DicValue* value) {
        // Parses the saved bundle anew each time, so that one change never carries over into the
        // next bundle.
        eng::RefPtr<Dictionary> bundle = DictionaryFromJson(SavedBundle());
        Dictionary* record = KestuCommon::GetDicFromDictionary(key, bundle.get());
        // A null member empties the whole record; a member with a null value is removed; otherwise
        // the value is put in its place.
        if (member == nullptr) {
            record->clear();
        } else if (value == nullptr) {
            record->remove(member);
        } else {
            record->set(member, *value);
        }
        return DictionaryToJson(*bundle);
    };
    const DicValue lots = DicValue::String("lots"), minusOne = DicValue::Int(-1), zero = DicValue::Int(0);
    // The member it goes into, bVideoNo, is a bool, so 5 is a number it cannot stand for.
    const DicValue foreign = DicValue::Int(5);

    const std::vector<std::string> bundles = {
        "nothing_data", "", "0", "{\"A_D\":", "[1,2]", "{}", DictionaryToJson(*partial), DictionaryToJson(*wrongKind),
        changed(KEY_STAT_DATA, nullptr, nullptr),          // "T_D":{}
        changed(KEY_STAT_DATA, "nGem", &lots),
        changed(KEY_STAT_DATA, "nDevil", &minusOne),
        changed(KEY_GAMELOGIC_DATA, "nStage", &zero),
        changed(KEY_SKILL_DATA, "arMonsterList", nullptr),
        changed(KEY_MONEY_DATA, "nCoin", nullptr),
        changed(KEY_AD_DATA, "nAdcnt", &lots),
        changed(KEY_SHOP_DATA, "bVideoNo", &foreign),
    };
    const std::map<std::string, std::string> stored = AllStored();
    // A reload makes new record objects, so an unchanged address shows that none took place, even
    // if the reloaded values would have been the same.
    const AdData* records = &adData();
    for (const std::string& bundle : bundles) {
        SCOPED_TRACE(bundle.substr(0, 40));
        LoadFromCloud(bundle);
        EXPECT_FALSE(helper()->bCloudLoadPending);
        EXPECT_EQ(AllStored(), stored);
        EXPECT_EQ(&adData(), records) << "the records were not reloaded";
        EXPECT_EQ(RunningLayer(), "");
        // Told, unless the slot was simply empty.
        EXPECT_EQ(eng::shownMessageBoxes().size(), bundle == "nothing_data" ? 0u : 1u);
        // The boxes pile up otherwise, and the count of one would hold only for the first refused
        // bundle.
        eng::clearShownMessageBoxes();
    }
}

// Applying a bundle stamps the timers with the time of the load, so a bundle
// made a day ago does not finish a day of every timer.
TEST_F(CloudTest, TimersGoOnFromTheCountTheBundleCarries) {
    CoolTimeItem& timer = *CoolTimeManager::getInstance()->GetCoolTimeItem("TREA_COOL2");
    timer.bEnableCoolTime = true;
    timer.bCoolTimeDone = false;
    timer.nNowCoolTimeSec = 100;
    helper()->SaveDataForCloud();
    const std::string bundle = SavedBundle();

    // One day passes between save and load. A timer that counted it would go from 100 to 86500
    // seconds and be done.
    eng::Clock::advance(86400);
    LoadFromCloud(bundle);
    // Looked up again because the load replaced the records; the reference taken above belongs to
    // the old ones.
    const CoolTimeItem* loaded = CoolTimeManager::getInstance()->GetCoolTimeItem("TREA_COOL2");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->nNowCoolTimeSec, 100);
    EXPECT_FALSE(loaded->bCoolTimeDone);
}

}  // namespace
