// GameData: the store of encoded record texts, and the save-all commit.
#include "tests/persistence/store_fixture.h"

namespace {

using GameDataTest = StoreTest;

// The two cases read differently: a key never written gives an empty text, a cleared one gives
// NODATA. IsInitData is false for both, so it tells whether a record exists without comparing
// texts.
TEST_F(GameDataTest, NeverWrittenAndClearedKeysHoldNoRecord) {
    GameData* data = GameData::getInstance();
    EXPECT_FALSE(data->IsInitData("T_D"));
    EXPECT_EQ(data->GetDataStr("T_D"), "");

    StoreText("T_D", "{\"nGem\":1}");
    EXPECT_TRUE(data->IsInitData("T_D"));
    data->ClearData("T_D");
    EXPECT_FALSE(data->IsInitData("T_D"));
    EXPECT_EQ(data->GetDataStr("T_D"), "NODATA");
    // Clearing does not remove the key; it stores the marker, encoded like any record text.
    EXPECT_EQ(store().getString("T_D"), *host_.Encode_data("NODATA"));
}

TEST_F(GameDataTest, SaveWritesEncodedUnformattedTextAndLoadGivesNewDictionary) {
    eng::RefPtr<Dictionary> dic = Dictionary::create();
    KestuCommon::SetIntForDictionary("nGem", 12, dic.get());
    KestuCommon::SetStringForDictionary("strUserId", "a b", dic.get());
    GameData::getInstance()->SaveData("T_D", dic.get());

    const std::string text = "{\"nGem\":12,\"strUserId\":\"a b\"}";
    // The store holds the encoded form, while GetDataStr below gives back the plain JSON.
    EXPECT_EQ(store().getString("T_D"), *host_.Encode_data(text));
    EXPECT_EQ(GameData::getInstance()->GetDataStr("T_D"), text);

    eng::RefPtr<Dictionary> loaded = GameData::getInstance()->LoadData("T_D");
    ASSERT_TRUE(loaded);
    // A different object with the same content, so changing the loaded dictionary leaves the saved
    // one alone.
    EXPECT_NE(loaded.get(), dic.get());
    EXPECT_EQ(DictionaryToJson(*loaded), text);
}

TEST_F(GameDataTest, SaveOutsideSaveAllIsOnDiskBeforeItReturns) {
    const uint64_t before = store().syncCount();
    eng::RefPtr<Dictionary> dic = Dictionary::create();
    KestuCommon::SetIntForDictionary("nGem", 3, dic.get());
    GameData::getInstance()->SaveData("T_D", dic.get());
    EXPECT_EQ(store().syncCount(), before + 1);

    // Closing and reopening makes the store read the value from its file again.
    store().close();
    ASSERT_TRUE(store().open(dir_ + "/settings.db"));
    EXPECT_EQ(GameData::getInstance()->GetDataStr("T_D"), "{\"nGem\":3}");
}

TEST_F(GameDataTest, SaveAllOfElevenRecordsIsOneDiskSync) {
    eng::RefPtr<Dictionary> dic = Dictionary::create();
    const uint64_t before = store().syncCount();
    GameData::BeginSaveAll();
    // The same empty dictionary serves for all eleven keys; an empty object still counts as a
    // record, as the last loop shows.
    for (const std::string* key : SAVE_KEYS_IN_LOAD_ORDER) GameData::getInstance()->SaveData(*key, dic.get());
    // Nothing is synced while the save-all is open; EndSaveAll brings the single sync.
    EXPECT_EQ(store().syncCount(), before);
    EXPECT_TRUE(GameData::EndSaveAll());
    EXPECT_EQ(store().syncCount(), before + 1);
    for (const std::string* key : SAVE_KEYS_IN_LOAD_ORDER) EXPECT_TRUE(GameData::getInstance()->IsInitData(*key));
}

// With no encoder answer the stored record must survive: writing the empty text
// would wipe it.
TEST_F(GameDataTest, UnreachableEncoderLeavesTheStoredRecord) {
    StoreText("T_D", "{\"nGem\":5}");
    host_.cannotAnswer("Encode_data");
    eng::RefPtr<Dictionary> dic = Dictionary::create();
    GameData::getInstance()->SaveData("T_D", dic.get());
    // Clearing needs the encoder too, for its NODATA marker, so it must also leave the record as
    // it was.
    GameData::getInstance()->ClearData("T_D");
    host_.unscript("Encode_data");
    EXPECT_EQ(GameData::getInstance()->GetDataStr("T_D"), "{\"nGem\":5}");
    EXPECT_TRUE(Logged("host cannot encode"));
}

TEST_F(GameDataTest, EveryUnreadableTextIsKeptUnderABackupKeyOfItsOwn) {
    const std::string backupKey = "T_D" + UNREADABLE_KEY_SUFFIX;
    // Cut off after the comma, so it does not parse as JSON.
    StoreText("T_D", "{\"nGem\":5,");
    // The copy is compared in its stored, encoded form, not as decoded text.
    const std::string firstStored = store().getString("T_D");
    EXPECT_FALSE(GameData::getInstance()->LoadData("T_D"));
    EXPECT_EQ(store().getString(backupKey), firstStored);
    EXPECT_TRUE(Logged("T_D cannot be read"));

    // A later failure does not replace the copy already kept: it gets the next key.
    StoreText("T_D", "[2]");
    const std::string secondStored = store().getString("T_D");
    EXPECT_FALSE(GameData::getInstance()->LoadData("T_D"));
    EXPECT_EQ(store().getString(backupKey), firstStored);
    EXPECT_EQ(store().getString(backupKey + "_2"), secondStored);

    // The same text read again is not kept twice; a third one is.
    EXPECT_FALSE(GameData::getInstance()->LoadData("T_D"));
    // The text read again is the one kept under _2, so a repeat is recognised beyond the first
    // backup key.
    EXPECT_FALSE(store().hasKey(backupKey + "_3"));
    StoreText("T_D", "{\"nGem\":");
    EXPECT_FALSE(GameData::getInstance()->LoadData("T_D"));
    EXPECT_EQ(store().getString(backupKey + "_3"), store().getString("T_D"));
    // All three copies exist side by side, and the earlier two are unchanged.
    EXPECT_EQ(store().getString(backupKey), firstStored);
    EXPECT_EQ(store().getString(backupKey + "_2"), secondStored);
}

}  // namespace
