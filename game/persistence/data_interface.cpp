/*
 * Moves a record's fields to and from a dictionary, and that dictionary to and from the store
 * behind GameData. A single Members visit serves reading, writing and checking; the MemberIO
 * handed to it decides which. LoadData has to come first, because it creates the mirror dictionary
 * that saving and replacing work on, and those steps refuse to run without one. TIME_FLAG is kept
 * in the dictionary beside the members and decides which of two copies of a record is newer.
 */
#include "game/persistence/data_interface.h"

#include <cmath>

#include "engine/services/clock.h"
#include "engine/services/log.h"
#include "engine/services/message_box.h"
#include "game/common/kestu_common.h"
#include "game/persistence/record_io.h"

namespace {

const char* const kTimeFlag = "TIME_FLAG";

}  // namespace

void BaseData::LoadData() {
    GameData* store = GameData::getInstance();
    eng::RefPtr<Dictionary> dic;
    if (store->IsInitData(strSaveKey)) {
        dic = store->LoadData(strSaveKey);
        if (!dic) {
            eng::messageBox("Saved data " + strSaveKey +
                                " could not be read. A copy was kept and this part of the game starts from its defaults.",
                            "Error");
        }
    }
    // Reached for a missing or cleared key and also for a text that failed to parse. In the second
    // case the defaults saved below overwrite that text, so GameData::LoadData must already have
    // copied it aside.
    if (!dic) {
        // Stored as created, so the stamp stays 0 until the first real save.
        dic = Dictionary::create();
        WriteDefaultMembers(dic.get());
        KestuCommon::SetIntForDictionary(kTimeFlag, 0, dic.get());
        store->SaveData(strSaveKey, dic.get());
    }
    pDataDic = dic;
    DicToData();
    MergeDefaults();
}

void BaseData::SaveData() {
    DataToDic();
    // DataToDic has already reported a missing dictionary; this only keeps the stamp and the save
    // from using null.
    if (!pDataDic) return;
    KestuCommon::SetDoubleForDictionary(kTimeFlag, static_cast<double>(eng::Clock::now()), pDataDic.get());
    GameData::getInstance()->SaveData(strSaveKey, pDataDic.get());
}

void BaseData::SetData(const std::string& json, bool force) {
    if (!pDataDic) {
        eng::messageBox("Call LoadData before call SetData", "Error");
        return;
    }
    eng::RefPtr<Dictionary> incoming = DictionaryFromJson(json);
    if (!incoming) {
        eng::log("SetData %s: the text is not a JSON object; the record is unchanged", strSaveKey.c_str());
        return;
    }
    // Whole seconds compared as doubles: no 32-bit limit on the stamp.
    const double incomingStamp = std::trunc(KestuCommon::GetDoubleFromDictionary(kTimeFlag, incoming.get()));
    const double currentStamp = std::trunc(KestuCommon::GetDoubleFromDictionary(kTimeFlag, pDataDic.get()));
    // An equal stamp loses: against a current 100, an incoming 100.9 truncates to 100 and is
    // dropped, while 101 is taken. A record never saved holds 0, so a copy stamped 1 or later
    // replaces it. Nothing is written to the store here; the change lasts only if SaveData
    // follows.
    if (force || incomingStamp > currentStamp) {
        pDataDic = incoming;
        DicToData();
    }
}

// DataRecord passes in a freshly constructed record. Members is protected, so the call on that
// other object has to be made from inside BaseData.
void BaseData::WriteMembersOf(BaseData& record, Dictionary* dic) {
    MemberIO io = MemberIO::Writer(dic);
    record.Members(io);
}

void BaseData::ClearData() { GameData::getInstance()->ClearData(strSaveKey); }

std::string BaseData::DataToString() { return GameData::getInstance()->GetDataStr(strSaveKey); }

void BaseData::DicToData() {
    if (!pDataDic) {
        eng::messageBox("Call LoadData before call DicToData", "Error");
        return;
    }
    MemberIO::Context context(strSaveKey);
    MemberIO io = MemberIO::Reader(pDataDic.get());
    Members(io);
    AfterRead();
}

std::string BaseData::CheckMembers(const Dictionary* dic) {
    if (!dic) return "not a JSON object";
    std::string problem;
    MemberIO io = MemberIO::Checker(dic, &problem);
    Members(io);
    const DicValue* stamp = dic->find(kTimeFlag);
    // The stamp is looked at only when the members passed, so the first problem found is the one
    // returned. A dictionary without a stamp still counts as whole.
    if (problem.empty() && stamp && !stamp->is(DicValue::Kind::Number)) problem = std::string(kTimeFlag) + ": not a number";
    return problem;
}

// The record returned holds its constructor's values and has no dictionary until LoadData. A key
// without a line here gives null, which CheckRecordDictionary turns into its own message.
std::unique_ptr<BaseData> MakeRecord(const std::string& key) {
    if (key == KEY_GAMEHELPER_DATA) return std::make_unique<GameHelperData>();
    if (key == KEY_COOLTIME_DATA) return std::make_unique<CoolTimeData>();
    if (key == KEY_MONEY_DATA) return std::make_unique<MoneyData>();
    if (key == KEY_AD_DATA) return std::make_unique<AdData>();
    if (key == KEY_SCORE_DATA) return std::make_unique<ScoreData>();
    if (key == KEY_QUEST_DATA) return std::make_unique<QuestData>();
    if (key == KEY_STAT_DATA) return std::make_unique<StatData>();
    if (key == KEY_TREASURE_DATA) return std::make_unique<TreasureData>();
    if (key == KEY_SKILL_DATA) return std::make_unique<SkillData>();
    if (key == KEY_SHOP_DATA) return std::make_unique<ShopData>();
    if (key == KEY_GAMELOGIC_DATA) return std::make_unique<GameLogicData>();
    return nullptr;
}

std::string CheckRecordDictionary(const std::string& key, const Dictionary* dic) {
    std::unique_ptr<BaseData> record = MakeRecord(key);
    if (!record) return "no record is saved under " + key;
    return record->CheckMembers(dic);
}

void BaseData::DataToDic() {
    if (!pDataDic) {
        eng::messageBox("Call LoadData before call DataToDic", "Error");
        return;
    }
    MemberIO io = MemberIO::Writer(pDataDic.get());
    Members(io);
}
