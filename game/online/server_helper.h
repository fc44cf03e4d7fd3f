#pragma once
// ServerHelper: the game server client. "CHK_TIME" asks for the server time
// (start-up and every return to the foreground): it anchors the cool-time
// timers to the server clock, sets the ad type and may carry a gift.
// "INSERT_USER" uploads the player's progress (a game starts, the app goes to
// the background). Both are form-encoded POSTs through eng::HttpClient; the
// replies come back on the main thread and are told apart by the request tag.
//
// A gift may come with a "gift_id": the server then hands it out again until
// the game names that id as gift_ack, which every request carries. The grant
// and its id are stored in one save before the id is named, and an id granted
// once is never granted again, so a kill or a lost reply anywhere leaves the
// gift granted exactly once. A gift without an id is granted as it comes.
//
// The server's base address is GameLinks::gameServer (the desktop programs set
// it from --server or ZD_GAME_SERVER). Empty means no game server: every time
// request fails at once and the game runs on device time, sending no progress.
#include <cstdint>
#include <string>

#include "engine/core/ref.h"

namespace eng {
class HttpClient;
struct HttpResponse;
}  // namespace eng
class DicValue;

class ServerHelper : public eng::Ref {
public:
    static constexpr const char* kCheckTime = "CHK_TIME";
    static constexpr const char* kInsertUser = "INSERT_USER";
    // A device clock this far ahead of the server's is taken as set forward to
    // hurry the timers: the reply then credits no time to them.
    static constexpr int64_t kClockToleranceSeconds = 600;

    // Created on first use and never released.
    static ServerHelper* getInstance();

    // Sends "CHK_TIME": userid, app "brane", g_date (the device clock), gift_ack.
    void GetCurrentServerTime();
    // Sends "INSERT_USER" (userid, stage, level, gem, devil, u_date, gift_ack);
    // nothing while the server has not been reached.
    void InsertUserData();

    // One POST of a form-encoded body, tagged with its kind.
    void RequestServer(const std::string& url, const std::string& body, const std::string& kind);
    // The HTTP client's completion. A transfer that got no answer (no network,
    // refused, timed out) is handled as status 0.
    void onHttpRequestCompleted(eng::HttpClient* client, const eng::HttpResponse& response);
    // The reply of one request by kind.
    void ControllServerData(const std::string& kind, long status, const std::string& body);

private:
    ServerHelper() = default;
    // The id to send, refreshed from the games service while it is not fixed.
    static std::string UserIdForRequest();
    static std::string ServerUrl(const std::string& path);
    void ApplyServerTime(const std::string& body);
    // The id of the last gift granted, once the save that holds it is on disk;
    // "0" when there is none.
    static std::string GiftAck();
    // A gift with its id (null: none), granted unless that id was.
    static void TakeGift(const std::string& gift, const DicValue* id);
    // "adskip", a package name, "Gem_<n>" or "Devil_<n>"; "NO" or anything else
    // grants nothing. True when it granted (and so saved).
    static bool ApplyGift(const std::string& gift);
    static bool ApplyCurrencyGift(const std::string& kind, int amount);

    bool offlineSaid_ = false;  // the missing address is logged once until a server is used
};
