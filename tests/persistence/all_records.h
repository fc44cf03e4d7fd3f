#pragma once
// The eleven records loaded, for tests, fuzzing and benchmarks (MakeRecord, the
// record of a key, is the game's own: data_interface.h).
#include <memory>
#include <string>
#include <vector>

#include "game/persistence/data_interface.h"

// All eleven, each loaded, in load order.
inline std::vector<std::unique_ptr<BaseData>> LoadAllRecords() {
    std::vector<std::unique_ptr<BaseData>> records;
    for (const std::string* key : SAVE_KEYS_IN_LOAD_ORDER) {
        records.push_back(MakeRecord(*key));
        records.back()->LoadData();
    }
    return records;
}

// The record's fields as JSON text (written into its own dictionary).
inline std::string FieldsText(BaseData& record) {
    record.DataToDic();
    return record.GetDic() ? DictionaryToJson(*record.GetDic()) : "";
}
