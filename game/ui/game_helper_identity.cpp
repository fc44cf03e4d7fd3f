// GameHelper's day rollover and the player's identity.
#include <climits>
#include <string>

#include "engine/services/clock.h"
#include "engine/services/log.h"
#include "game/common/battle_scene.h"
#include "game/common/capped.h"
#include "game/common/kestu_common.h"
#include "game/common/whole_game.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/shop_manager.h"
#include "game/economy/stat_manager.h"
#include "game/persistence/game_helper_data.h"
#include "game/persistence/game_logic_data.h"
#include "game/persistence/shop_data.h"
#include "game/persistence/stat_data.h"
#include "game/ui/game_helper.h"
#include "host/host_activity.h"

namespace {

// The ten-day package pays on its first ten days (day 1 when it is bought).
constexpr int kTenGemDays = 10;
constexpr int kTenGemReward = 123;
constexpr int kFreeRunGamesPerDay = 3;

// prefix + a random 40..50 + the clock + a random 1..10.
std::string NewUserId(const char* prefix = "C_brane_") {
    KestuCommon* common = KestuCommon::getInstance();
    // Drawn in this order, so a seeded run gives the same id.
    const int head = common->GetRandom(40, 50);
    const int tail = common->GetRandom(1, 10);
    return prefix + std::to_string(head) + std::to_string(eng::Clock::now()) + std::to_string(tail);
}

}  // namespace

// ---------------------------------------------------------------------------
// Day rollover

void GameHelper::CheckDay() {
    if (!m_pGameHelperData) return;
    GameHelperData& data = *m_pGameHelperData;
    const int today = KestuCommon::getDayMMdd();
    // 0 is no answer from the host, not a date: it must not count as a new day.
    if (today == 0 || data.nDay == today) return;
    data.nDay = today;
    data.nDayCount = AddCapped(data.nDayCount, 1);

    BattleScene* game = bBattleActive ? pGame.get() : nullptr;
    if (!data.bSR && data.nDayCount >= 2) {
        data.bSR = true;
        if (game != nullptr) game->ShowTuto(KestuCommon::GetStringFromKey("gold2", "gold2"), TALK_TYPE_GOD, false);
    }

    ShopData* shop = ShopManager::getInstance()->GetShopData();
    if (shop != nullptr && shop->bTenGemPackage) {
        shop->nTenGemCnt = AddCapped(shop->nTenGemCnt, 1);
        StatData* wallet = StatManager::getInstance()->GetStatData();
        if (shop->nTenGemCnt <= kTenGemDays && wallet != nullptr) {
            wallet->nGem = AddCapped(wallet->nGem, kTenGemReward);
            wallet->nDevil = AddCapped(wallet->nDevil, kTenGemReward);
            WholeGame::Live()->SaveDataAll();
            if (game != nullptr) {
                game->UpdateGem();
                game->UpdateDevil();
                const std::string format = KestuCommon::GetStringFromKey("day10_reward", "%d Step");
                game->ShowTuto(KestuCommon::FormatText(format, std::to_string(shop->nTenGemCnt)), TALK_TYPE_GOD,
                               false);
            }
        }
    }

    if (GameLogicData* logic = GameLogicManager::getInstance()->GetGameLogicData()) {
        logic->nRunGameFree = kFreeRunGamesPerDay;
        logic->nRunGameFree2 = kFreeRunGamesPerDay;
        logic->nRunGameFree3 = kFreeRunGamesPerDay;
    }
}

// ---------------------------------------------------------------------------
// Identity

bool GameHelper::IsEmptyId(const std::string& id) { return id.empty() || id == "1" || id == " "; }

void GameHelper::MakeUserId() {
    if (!m_pGameHelperData) return;
    const GameHelperData& d = *m_pGameHelperData;
    host::current().SetUserId(d.bIdFix ? d.strUserId : d.strTempUserId);
}

std::string GameHelper::GetUserId() {
    if (!m_pGameHelperData) return std::string();
    GameHelperData& d = *m_pGameHelperData;
    std::string& id = d.bIdFix ? d.strUserId : d.strTempUserId;
    if (IsEmptyId(id)) id = NewUserId();
    return id;
}

void GameHelper::SetTempID() {
    if (!m_pGameHelperData) return;
    std::string& id = m_pGameHelperData->strTempUserId;
    if (!id.empty() && id != "1") return;
    id = NewUserId("br2ne_");
    eng::log("GameHelper: this install's temporary player id is %s (until a sign-in gives one)", id.c_str());
}

std::string GameHelper::GetUserIdFromOS() {
    if (!m_pGameHelperData) return std::string();
    GameHelperData& d = *m_pGameHelperData;
    const std::string answer = host::current().GetGoogleIdFromJava().value_or("nothing_data");
    // No answer, or an answer that is no id, leaves the temporary id in use:
    // fixing an empty id would never let the real one in later.
    if (answer != "nothing_data" && !IsEmptyId(answer)) {
        d.strUserId = answer;
        d.bIdFix = true;
        MakeUserId();
    }
    return d.strUserId;
}

void GameHelper::AndroidPermission() { host::current().AndroidPermission(); }
