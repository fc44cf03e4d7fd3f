// The cloud bundle: the eleven stored records packed into one JSON object for
// the games service's saved-game slot, and unpacked over the records again.
#include <string>
#include <vector>

#include "engine/services/log.h"
#include "game/app/application.h"
#include "game/common/kestu_common.h"
#include "game/economy/cool_time_manager.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/money_manager.h"
#include "game/economy/quest_manager.h"
#include "game/economy/score_manager.h"
#include "game/economy/shop_manager.h"
#include "game/economy/skill_manager.h"
#include "game/economy/stat_manager.h"
#include "game/economy/treasure_manager.h"
#include "game/online/ad_manager.h"
#include "game/persistence/data_interface.h"
#include "game/ui/game_helper.h"

namespace {

struct BundledRecord {
    const std::string& key;
    DataInterface* record;
};

// Bundle order, which is also the order a bundle is applied in.
std::vector<BundledRecord> BundledRecords() {
    return {
        {KEY_AD_DATA, AdManager::getInstance()->GetAdData()},
        {KEY_MONEY_DATA, MoneyManager::getInstance()->GetMoneyData()},
        {KEY_SCORE_DATA, ScoreManager::getInstance()->GetScoreData()},
        {KEY_COOLTIME_DATA, CoolTimeManager::getInstance()->GetCoolTimeData()},
        {KEY_QUEST_DATA, QuestManager::getInstance()->GetQuestData()},
        {KEY_STAT_DATA, StatManager::getInstance()->GetStatData()},
        {KEY_TREASURE_DATA, TreasureManager::getInstance()->GetTreasureData()},
        {KEY_SKILL_DATA, SkillManager::getInstance()->GetSkillData()},
        {KEY_SHOP_DATA, ShopManager::getInstance()->GetShopData()},
        {KEY_GAMELOGIC_DATA, GameLogicManager::getInstance()->GetGameLogicData()},
        {KEY_GAMEHELPER_DATA, GameHelper::getInstance()->GetGameHelperData()},
    };
}

}  // namespace

std::string Application::DataForClude() {
    std::string bundle = "{";
    for (const BundledRecord& entry : BundledRecords()) {
        const std::string text = entry.record ? entry.record->DataToString() : std::string();
        // A hole would make the whole bundle unreadable in the cloud.
        if (!DictionaryFromJson(text)) {
            eng::log("CLOUD_SAVE: record %s has no stored text to pack; nothing is sent", entry.key.c_str());
            return std::string();
        }
        if (bundle.size() > 1) bundle += ", ";
        bundle += "\"" + entry.key + "\":" + text;
    }
    return bundle + "}";
}

bool Application::LoadDataByCloud(const std::string& bundle) {
    if (bundle.empty()) return false;
    eng::RefPtr<Dictionary> dic = DictionaryFromJson(bundle);
    if (!dic) {
        eng::log("LoadDataByCloud: the cloud slot is not a JSON object (%zu bytes); nothing applied", bundle.size());
        return false;
    }
    const std::vector<BundledRecord> records = BundledRecords();
    // All or nothing: half a cloud game mixed with half the local one is worse than either.
    // Every member whole: a record with a member missing, of the wrong kind or
    // out of range would play as nonsense (negative gems, missing pictures).
    for (const BundledRecord& entry : records) {
        const Dictionary* member = KestuCommon::GetDicFromDictionary(entry.key, dic.get());
        if (entry.record == nullptr || member == nullptr) {
            eng::log("LoadDataByCloud: the bundle lacks record %s; nothing applied", entry.key.c_str());
            return false;
        }
        const std::string problem = CheckRecordDictionary(entry.key, member);
        if (!problem.empty()) {
            eng::log("LoadDataByCloud: record %s of the bundle cannot be used (%s); nothing applied", entry.key.c_str(),
                     problem.c_str());
            return false;
        }
    }
    GameData::BeginSaveAll();
    for (const BundledRecord& entry : records) {
        const Dictionary* member = KestuCommon::GetDicFromDictionary(entry.key, dic.get());
        entry.record->SetData(DictionaryToJson(*member), true);
        entry.record->SaveData();
    }
    if (!GameData::EndSaveAll()) eng::logLine("LoadDataByCloud: the store did not commit; the previous save stays");
    return true;
}
