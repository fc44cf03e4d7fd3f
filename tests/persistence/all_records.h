#pragma once
// The eleven records by key, for tests, fuzzing and benchmarks.
#include <memory>
#include <string>
#include <vector>

#include "game/persistence/data_interface.h"

inline std::unique_ptr<BaseData> MakeRecord(const std::string& key) {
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
