#pragma once
// The contract of every stored record, and the plumbing the eleven records share.
// Including this header gives every record class.
#include <memory>
#include <string>

#include "engine/core/ref.h"
#include "game/persistence/dictionary.h"
#include "game/persistence/game_data.h"

class MemberIO;  // game/persistence/record_io.h

class DataInterface {
public:
    virtual void LoadData() = 0;
    virtual void SaveData() = 0;
    virtual void SetData(const std::string& json, bool force) = 0;
    virtual void ClearData() = 0;
    virtual std::string DataToString() = 0;
    virtual void DicToData() = 0;
    virtual void DataToDic() = 0;
    // Declared after the seven operations so they keep their slots.
    virtual ~DataInterface() = default;
};

// What the records have in common: their save key, their mirror dictionary, and
// the load / save / replace steps. A record supplies how its fields map to
// members, its defaults, and the merge of its default lists.
class BaseData : public DataInterface {
public:
    // Stored or default state, then the default lists merged in. A stored text
    // that cannot be read is kept aside (see GameData::LoadData), reported once
    // with an "Error" box, and the record starts from its defaults.
    void LoadData() override;
    // DataToDic, "TIME_FLAG" = now, GameData::SaveData.
    void SaveData() override;
    // Replaces the state with json when force is set or its "TIME_FLAG" is newer.
    // Text that is not a JSON object changes nothing.
    void SetData(const std::string& json, bool force) override;
    // Clears the stored record; the fields keep their values.
    void ClearData() override;
    // The JSON text as last saved, not the state in memory.
    std::string DataToString() override;
    void DicToData() override;
    void DataToDic() override;

    // Why dic cannot be this record's stored form: the first member that is
    // missing, of the wrong kind or out of range; empty when it is whole.
    std::string CheckMembers(const Dictionary* dic);

    const std::string& GetSaveKey() const { return strSaveKey; }
    // Null until LoadData.
    Dictionary* GetDic() const { return pDataDic.get(); }

protected:
    explicit BaseData(std::string key) : strSaveKey(std::move(key)) {}

    // Visits every member in table order; DicToData reads, DataToDic writes.
    virtual void Members(MemberIO& io) = 0;
    // Every member at its default, lists as empty arrays (see DataRecord).
    virtual void WriteDefaultMembers(Dictionary* dic) = 0;
    static void WriteMembersOf(BaseData& record, Dictionary* dic);
    // Runs after each load; lists merge their defaults here.
    virtual void MergeDefaults() {}
    // Runs after every read of the members (a load, a replace): rules between members.
    virtual void AfterRead() {}

private:
    std::string strSaveKey;
    eng::RefPtr<Dictionary> pDataDic;
};

// A record's defaults are the members of a freshly constructed one, so the
// defaults live in one place: the field initialisers.
template <class Derived>
class DataRecord : public BaseData {
protected:
    using BaseData::BaseData;
    void WriteDefaultMembers(Dictionary* dic) final {
        Derived fresh;
        WriteMembersOf(fresh, dic);
    }
};

#include "game/persistence/ad_data.h"
#include "game/persistence/cool_time_data.h"
#include "game/persistence/game_helper_data.h"
#include "game/persistence/game_logic_data.h"
#include "game/persistence/money_data.h"
#include "game/persistence/quest_data.h"
#include "game/persistence/score_data.h"
#include "game/persistence/shop_data.h"
#include "game/persistence/skill_data.h"
#include "game/persistence/stat_data.h"
#include "game/persistence/treasure_data.h"

// A fresh record of the one saved under key (null for an unknown key).
std::unique_ptr<BaseData> MakeRecord(const std::string& key);
// BaseData::CheckMembers of the record saved under key.
std::string CheckRecordDictionary(const std::string& key, const Dictionary* dic);
