#include "game/online/server_helper.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/services/clock.h"
#include "engine/services/http_client.h"
#include "engine/services/log.h"
#include "engine/services/message_box.h"
#include "game/common/battle_scene.h"
#include "game/common/capped.h"
#include "game/common/kestu_common.h"
#include "game/common/whole_game.h"
#include "game/economy/cool_time_manager.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/shop_manager.h"
#include "game/economy/stat_manager.h"
#include "game/online/ad_manager.h"
#include "game/persistence/game_helper_data.h"
#include "game/persistence/dictionary.h"
#include "game/persistence/game_data.h"
#include "game/persistence/game_logic_data.h"
#include "game/persistence/stat_data.h"
#include "game/persistence/stat_item.h"
#include "game/ui/game_helper.h"

namespace {

std::string Seconds() { return std::to_string(eng::Clock::now()); }

// A gift's id as the game keeps and names it: a whole number from 1 to 2^53
// (every one a double holds exactly), in decimal.
std::optional<std::string> GiftIdText(const DicValue& id) {
    const double value = id.doubleValue();
    if (!id.is(DicValue::Kind::Number) || !(value >= 1 && value <= 9007199254740992.0) || value != std::floor(value))
        return std::nullopt;
    return std::to_string(static_cast<long long>(value));
}

// A positive decimal amount that fits an int, else 0.
int GiftAmount(const std::string& text) {
    // Nine digits cannot overflow an int (999999999 is below 2147483647), while ten could. The
    // digit test also refuses signs and spaces, so "-5" gives 0.
    if (text.empty() || text.size() > 9) return 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
    }
    return std::atoi(text.c_str());
}

}  // namespace

ServerHelper* ServerHelper::getInstance() {
    static ServerHelper* instance = [] {
        auto* helper = new ServerHelper();
        helper->retain();  // never released
        return helper;
    }();
    return instance;
}

std::string ServerHelper::UserIdForRequest() {
    GameHelper* helper = GameHelper::getInstance();
    const GameHelperData* data = helper->GetGameHelperData();
    // While the id is not fixed it is refreshed before each request, so two requests may carry
    // different ids.
    if (data != nullptr && !data->bIdFix) helper->GetUserIdFromOS();
    return helper->GetUserId();
}

std::string ServerHelper::ServerUrl(const std::string& path) {
    const std::string& base = KestuCommon::getInstance()->GetLinks().gameServer;
    // An empty base must stay empty: RequestServer knows a missing server by the empty url, and a
    // bare "GetServerTime.php" would be posted. The path is appended as it is, so the base has to
    // bring its own closing slash.
    return base.empty() ? std::string() : base + path;
}

void ServerHelper::GetCurrentServerTime() {
    const std::string body = eng::formEncode(
        {{"userid", UserIdForRequest()}, {"app", "brane"}, {"g_date", Seconds()}, {"gift_ack", GiftAck()}});
    RequestServer(ServerUrl("GetServerTime.php"), body, kCheckTime);
}

void ServerHelper::InsertUserData() {
    if (!GameHelper::getInstance()->bServerReached) return;
    const GameLogicData* logic = GameLogicManager::getInstance()->GetGameLogicData();
    const StatData* stat = StatManager::getInstance()->GetStatData();
    const StatItem* magic = StatManager::getInstance()->GetStatItem(STAT_TYPE_WOMAN_MA_ATK);
    if (logic == nullptr || stat == nullptr) return;
    const std::string body = eng::formEncode({
        {"userid", UserIdForRequest()},
        {"stage", std::to_string(logic->nStage)},
        {"level", std::to_string(magic ? magic->nLevel : 0)},
        {"gem", std::to_string(stat->nGem)},
        {"devil", std::to_string(stat->nDevil)},
        {"u_date", Seconds()},
        {"gift_ack", GiftAck()},
    });
    RequestServer(ServerUrl("BraneInsertData.php"), body, kInsertUser);
}

void ServerHelper::RequestServer(const std::string& url, const std::string& body, const std::string& kind) {
    if (url.empty()) {
        // No server is set: answered at once as a request that got no reply.
        if (!offlineSaid_) eng::log("ServerHelper: no game server address is set; the game runs offline");
        offlineSaid_ = true;
        eng::HttpResponse none;
        none.tag = kind;
        none.error = "no game server address";
        // Here the completion runs inside this call, so its effects are in place before the
        // caller's next statement, unlike after a real post.
        onHttpRequestCompleted(nullptr, none);
        return;
    }
    offlineSaid_ = false;
    eng::HttpClient& client = eng::HttpClient::instance();
    // The singleton is never released, so the callback may hold it.
    client.post(url, body, kind,
                [this, &client](const eng::HttpResponse& response) { onHttpRequestCompleted(&client, response); });
}

void ServerHelper::onHttpRequestCompleted(eng::HttpClient* client, const eng::HttpResponse& response) {
    (void)client;
    if (!response.ok) {
        ControllServerData(response.tag, 0, std::string());
        return;
    }
    ControllServerData(response.tag, response.status, response.body);
}

void ServerHelper::ControllServerData(const std::string& kind, long status, const std::string& body) {
    KestuCommon::HideSystemLoadingUI();
    if (kind != kCheckTime) return;  // INSERT_USER's reply says nothing we use

    if (status == 200) {
        ApplyServerTime(body);
        return;
    }
    if (status == 0) eng::log("ServerHelper: the time check (CHK_TIME) got no reply; the timers run on the device clock");
    else eng::log("ServerHelper: the time check (CHK_TIME) got HTTP status %ld; the timers run on the device clock", status);
    GameHelper::getInstance()->bServerReached = false;
    CoolTimeManager::getInstance()->AdjustCoolTime();
}

void ServerHelper::ApplyServerTime(const std::string& body) {
    // Exactly one JSON object: a reply cut short or with anything after it is no reply.
    eng::RefPtr<Dictionary> reply = DictionaryFromJson(body);
    CoolTimeManager* coolTime = CoolTimeManager::getInstance();
    if (!reply) {
        eng::log("ServerHelper: the server's time reply is not a JSON object (%zu bytes); the timers run on the device clock", body.size());
        GameHelper::getInstance()->bServerReached = false;
        coolTime->AdjustCoolTime();
        return;
    }
    // The server answered: uploads go on, and a gift it handed out is the
    // player's, whatever else of the reply is refused.
    GameHelper::getInstance()->bServerReached = true;

    const DicValue* adType = reply->find("adtype");
    if (adType && adType->is(DicValue::Kind::Number)) AdManager::getInstance()->SetAdType(adType->intValue());

    // Seconds after 1970 that a clock can show (up to the end of 9999); a server
    // that reports sub-second time still tells the time: its whole seconds count.
    const DicValue* currentTime = reply->find("currentTime");
    const double seconds =
        std::trunc(currentTime && currentTime->is(DicValue::Kind::Number) ? currentTime->doubleValue() : 0);
    if (!(seconds > 0) || !eng::Clock::InRange(seconds)) {
        // Without the server's clock the reply cannot anchor anything.
        eng::log("ServerHelper: the server's time reply holds no time a clock shows; the timers run on the device clock");
        coolTime->AdjustCoolTime();
    } else {
        const int64_t serverTime = static_cast<int64_t>(seconds);
        coolTime->SetTimeServerGap(static_cast<long>(serverTime));
        // A clock set forward would credit the timers time that never passed.
        const int64_t ahead = eng::Clock::now() - serverTime;
        if (ahead > kClockToleranceSeconds) {
            eng::log("ServerHelper: the device clock is %lld s ahead of the server; timers not credited",
                     static_cast<long long>(ahead));
        } else {
            coolTime->AdjustCoolTime();
        }
    }

    const DicValue* gift = reply->find("gift");
    if (gift && gift->is(DicValue::Kind::String)) TakeGift(gift->stringValue(), reply->find("gift_id"));
}

std::string ServerHelper::GiftAck() {
    const GameHelperData* data = GameHelper::getInstance()->GetGameHelperData();
    // Named before its save is on disk, a gift would be lost to a kill.
    if (data == nullptr || data->arGiftIds.empty() || !GameData::AllSaved()) return "0";
    return data->arGiftIds.back();
}

void ServerHelper::TakeGift(const std::string& gift, const DicValue* id) {
    if (id == nullptr) {
        ApplyGift(gift);  // the server hands it out once
        return;
    }
    GameHelperData* data = GameHelper::getInstance()->GetGameHelperData();
    const std::optional<std::string> idText = GiftIdText(*id);
    if (!idText || data == nullptr) {
        // It could not be named back: granted, it would come again and again.
        eng::log("ServerHelper: a gift came with an id the game cannot keep; not granted");
        return;
    }
    std::vector<std::string>& granted = data->arGiftIds;
    if (std::find(granted.begin(), granted.end(), *idText) != granted.end()) {
        eng::log("ServerHelper: gift #%s was granted before; it is acknowledged again", idText->c_str());
        return;
    }
    granted.push_back(*idText);
    if (granted.size() > GameHelperData::kGiftIdsKept)
        granted.erase(granted.begin(), granted.end() - GameHelperData::kGiftIdsKept);
    // The id goes into the save of the grant: after a kill both are stored or neither.
    // A gift that grants nothing is still kept, so that it is acknowledged.
    if (!ApplyGift(gift)) WholeGame::Live()->SaveDataAll();
}

bool ServerHelper::ApplyGift(const std::string& gift) {
    if (gift.empty() || gift == "NO") return false;
    ShopManager* shop = ShopManager::getInstance();
    if (gift == "adskip") {
        shop->BuyDoneAdSkip();
    } else if (gift == "skill_package") {
        shop->BuyDoneSkillPackage();
    } else if (gift == "gem_package") {
        shop->BuyDoneTenGemPackage();
    } else if (gift == "monster_package") {
        shop->BuyDoneFiveMnsterPackage();
    } else {
        const size_t first = gift.find('_');
        if (first == std::string::npos) return false;
        return ApplyCurrencyGift(gift.substr(0, first), GiftAmount(gift.substr(gift.rfind('_') + 1)));
    }
    return true;  // the shop's grants save before they are shown
}

bool ServerHelper::ApplyCurrencyGift(const std::string& kind, int amount) {
    StatData* stat = StatManager::getInstance()->GetStatData();
    if (stat == nullptr || amount <= 0) return false;
    const std::string amountText = std::to_string(amount);
    std::string text;
    if (kind == "Gem") {
        stat->nGem = AddCapped(stat->nGem, amount);
        text = KestuCommon::FormatText(KestuCommon::GetStringFromKey("iap_money_done", "Get %s Gems!"), amountText);
    } else if (kind == "Devil") {
        stat->nDevil = AddCapped(stat->nDevil, amount);
        text = KestuCommon::FormatText(KestuCommon::GetStringFromKey("ger_reward_devil", "ger_reward_devil"),
                                       amountText);
    } else {
        return false;
    }
    // Stored before the player is told: a kill in between leaves the gift granted.
    WholeGame::Live()->SaveDataAll();

    GameHelper* helper = GameHelper::getInstance();
    if (BattleScene* game = helper->pGame.get()) {
        if (kind == "Gem") {
            game->UpdateGem();
        } else {
            game->UpdateDevil();
        }
    }
    if (helper->bBattleActive && helper->pGame) {
        helper->pGame->ShowTuto(text, TALK_TYPE_TREASURE, false);
    } else {
        eng::messageBox(text, KestuCommon::GetStringFromKey("notify", "Notify"));
    }
    return true;
}
