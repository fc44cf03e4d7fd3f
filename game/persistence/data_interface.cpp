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
    if (force || incomingStamp > currentStamp) {
        pDataDic = incoming;
        DicToData();
    }
}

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
    MemberIO io = MemberIO::Reader(pDataDic.get());
    Members(io);
}

void BaseData::DataToDic() {
    if (!pDataDic) {
        eng::messageBox("Call LoadData before call DataToDic", "Error");
        return;
    }
    MemberIO io = MemberIO::Writer(pDataDic.get());
    Members(io);
}
