/*
 * Tests the game's talk with its server: the time request, the upload of progress and the gifts
 * that come with a time reply. Where the request or the network matters, a test starts a loopback
 * server, points the game's links at it, sends, and lets a frame deliver the reply. Where only the
 * reading of a reply matters, it hands the text straight to ControllServerData. Most outcomes are
 * read from shared managers, so tests over a table reset or reload them between cases, or carry
 * the running state on deliberately.
 */
#include "game/online/server_helper.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/services/http_client.h"
#include "engine/services/message_box.h"
#include "game/common/kestu_common.h"
#include "game/economy/cool_time_manager.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/shop_manager.h"
#include "game/economy/stat_manager.h"
#include "game/persistence/cool_time_item.h"
#include "game/persistence/shop_data.h"
#include "game/persistence/stat_item.h"
#include "tests/engine_services/loopback_server.h"
#include "tests/online/online_fixture.h"

namespace {

using zdtest::LoopbackServer;

// Holds what tests against a loopback server share. The HTTP client and the links outlive a single
// test, so SetUp keeps the links and TearDown puts links and timeouts back.
class ServerTest : public OnlineTest {
protected:
    // A proxy from the environment would take loopback requests elsewhere.
    static void SetUpTestSuite() {
        // Both spellings of each name go, and for the whole test process, since nothing sets them
        // again.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            unsetenv(name);
        }
    }

    void SetUp() override {
        OnlineTest::SetUp();
        links_ = KestuCommon::getInstance()->GetLinks();
        // Short limits keep the case of a server that never answers from holding up the run.
        client().setTimeouts(1, 1);
        // A running scene, so frames run and deliver the replies.
        director()->runWithScene(eng::Scene::create());
    }

    void TearDown() override {
        // Replies still on their way are finished and delivered while the game's objects exist,
        // before the base class takes them down.
        client().waitIdle(30);
        client().dispatchCompleted();
        client().setTimeouts(10, 20);
        KestuCommon::getInstance()->SetLinks(links_);
        OnlineTest::TearDown();
    }

    static eng::HttpClient& client() { return eng::HttpClient::instance(); }
    static ServerHelper* server() { return ServerHelper::getInstance(); }

    void UseServer(const std::string& base) {
        // Starts from the links kept in SetUp, not the current ones, so only the game server
        // differs however often this is called.
        GameLinks links = links_;
        links.gameServer = base;
        KestuCommon::getInstance()->SetLinks(links);
    }

    // The request goes out on the worker; the next frame delivers its reply.
    void WaitAndDeliver() {
        // The wait has to come before the frame, or the frame could run with no reply to deliver.
        // A failed assertion here ends only this helper; the test itself goes on.
        ASSERT_TRUE(client().waitIdle(30));
        Step();
    }

    // Skips the four characters of the blank line that ends the headers. The request must contain
    // one.
    static std::string BodyOf(const std::string& request) { return request.substr(request.find("\r\n\r\n") + 4); }

    // "MAN_COOL" running at 10 s, last stamped 5 s ago: an adjustment brings it to 15.
    static CoolTimeItem& RunningTimer() {
        CoolTimeItem& item = *CoolTimeManager::getInstance()->GetCoolTimeItem("MAN_COOL");
        item.bEnableCoolTime = true;
        item.bCoolTimeDone = false;
        item.bAdjustCoolTime = false;
        item.nNowCoolTimeSec = 10;
        item.nLastPrevCoolTime = static_cast<double>(kNow - 5);
        return item;
    }

    // Looked up at each call, so it still gives the current record after InitSetting has loaded
    // them all again.
    static GameHelperData& ids() { return *helper()->GetGameHelperData(); }

    GameLinks links_;
};

// Each row gives a reply and the state it must leave. The timer tells how the clock was judged: 10
// + 5 = 15 when it was adjusted, 10 when it was left alone. A failed request still adjusts it, by
// the device's clock. The last two rows mark the limit: 1700000000 - 1699999400 = 600 seconds
// ahead is accepted, 601 is not.
TEST_F(ServerTest, TheTimeReplyDecidesWhetherTheGameIsOnline) {
    const std::string good = R"({"currentTime":1699999990,"adtype":3,"gift":"NO"})";
    struct Case {
        const char* name;
        std::optional<std::string> reply;  // none: the server never answers
        bool reached;
        int adType;
        int timerCount;  // 15 when the timers were re-anchored
    };
    const Case cases[] = {
        {"good reply", LoopbackServer::reply(200, good), true, 3, 15},
        {"server error", LoopbackServer::reply(500, good), false, 1, 15},
        {"not JSON", LoopbackServer::reply(200, "<html>busy</html>"), false, 1, 15},
        // The server answered: uploads go on, on the device's clock.
        {"JSON without the time", LoopbackServer::reply(200, R"({"adtype":3})"), true, 3, 15},
        {"a time no clock shows", LoopbackServer::reply(200, R"({"currentTime":-1e300,"adtype":3})"), true, 3, 15},
        {"timeout", std::nullopt, false, 1, 15},
        {"device 600 s ahead", LoopbackServer::reply(200, R"({"currentTime":1699999400})"), true, 1, 15},
        {"device 601 s ahead", LoopbackServer::reply(200, R"({"currentTime":1699999399})"), true, 1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Application::InitSetting();
        // Starts from the opposite of what is expected, so the flag is right only if the reply set
        // it.
        helper()->bServerReached = !c.reached;
        // Comes after InitSetting, which loads the records anew; a timer fetched earlier would not
        // be the one in use.
        CoolTimeItem& timer = RunningTimer();
        // Forgets the calls of earlier cases, so that the count of one below belongs to this
        // request alone.
        host_.clear();

        LoopbackServer loopback(c.reply);
        UseServer(loopback.url(""));
        server()->GetCurrentServerTime();
        WaitAndDeliver();

        EXPECT_EQ(helper()->bServerReached, c.reached);
        EXPECT_EQ(ads()->GetAdType(), c.adType);
        EXPECT_EQ(timer.nNowCoolTimeSec, c.timerCount);
        // The loading screen must go away once on every path, failures and timeouts included, or
        // the player would be stuck behind it.
        EXPECT_EQ(host_.count("hideLoading"), 1u);
    }
}

// Only exactly one JSON object is a reply (the server was reached), and only its
// "currentTime" that is a time after 1970, up to the end of 9999, counts as the
// server's time; a fraction is cut off.
TEST_F(ServerTest, OnlyAStrictTimeReplyCounts) {
    struct Case {
        std::string body;
        bool reached;
        bool timeCounts;
    };
    // The edges: 0.5 is cut to 0 and so is no time after 1970, while 253402300799.9 is cut to the
    // last second of 9999 and counts. 1e999 is too large for a double. A line break after the
    // object is allowed, but a letter, a second object or a zero byte makes the whole reply
    // unreadable.
    const std::vector<Case> cases = {
        {R"({"currentTime":1700000000})", true, true},
        {R"({"currentTime":1700000000})" "\n", true, true},
        {R"({"currentTime":1})", true, true},
        {R"({"currentTime":0})", true, false},
        {R"({"currentTime":-5})", true, false},
        {R"({"currentTime":1700000000.5})", true, true},
        {R"({"currentTime":0.5})", true, false},
        {R"({"currentTime":253402300799.9})", true, true},
        {R"({"currentTime":253402300799})", true, true},
        {R"({"currentTime":253402300798})", true, true},
        {R"({"currentTime":253402300800})", true, false},
        {R"({"currentTime":1e999})", true, false},
        {R"({"currentTime":-1e999})", true, false},
        {R"({"currentTime":"1700000000"})", true, false},
        {R"({"currentTime":true})", true, false},
        {R"({"currentTime":null})", true, false},
        {R"({"currentTime":1700000000}x)", false, false},
        {R"({"currentTime":1700000000}{"currentTime":1700000000})", false, false},
        {R"({"currentTime":1700000000})" + std::string(1, '\0'), false, false},
        {R"([{"currentTime":1700000000}])", false, false},
        {R"({"currentTime":1700000000)", false, false},
        {"", false, false},
    };
    // A marker that no row's time produces: the gap is the device's time minus the server's, so
    // 1700000000 gives 0 and 1 gives 1699999999. A changed value therefore means that the time was
    // taken.
    constexpr long kUntouched = 424242;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        helper()->bServerReached = !c.reached;
        CoolTimeManager::getInstance()->GetCoolTimeData()->nGap = kUntouched;
        // Hands over status and body directly, so the table needs no server or frame for each row.
        server()->ControllServerData(ServerHelper::kCheckTime, 200, c.body);
        EXPECT_EQ(helper()->bServerReached, c.reached);
        EXPECT_EQ(CoolTimeManager::getInstance()->GetCoolTimeData()->nGap != kUntouched, c.timeCounts);
    }
}

// A gift the server handed out is granted with any reply the game can read,
// even when its time is refused: the server will not hand it out again.
TEST_F(ServerTest, AGiftComesWithAnyReadableReply) {
    struct Case {
        std::string body;
        int gems;
    };
    // The last row differs from the first only by the letter after the object. That makes the
    // reply unreadable, so its gift is not granted.
    const std::vector<Case> cases = {
        {R"({"currentTime":1699999990,"gift":"Gem_50"})", 50},
        {R"({"currentTime":"soon","gift":"Gem_50"})", 50},
        {R"({"gift":"Gem_50"})", 50},
        {R"({"currentTime":1699999990,"gift":"Gem_50"}x)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Read anew for each row, since the gifts of earlier rows stay in the balance.
        const int gems = StatManager::getInstance()->GetStatData()->nGem;
        server()->ControllServerData(ServerHelper::kCheckTime, 200, c.body);
        EXPECT_EQ(StatManager::getInstance()->GetStatData()->nGem, gems + c.gems);
    }
}

TEST_F(ServerTest, AGoodReplyStoresTheGapToTheServerClock) {
    LoopbackServer loopback(LoopbackServer::reply(200, R"({"currentTime":1699999990,"gift":"NO"})"));
    UseServer(loopback.url(""));
    server()->GetCurrentServerTime();
    WaitAndDeliver();
    // Device time minus server time: 1700000000 - 1699999990 = 10, positive when the device is
    // ahead.
    EXPECT_EQ(CoolTimeManager::getInstance()->GetCoolTimeData()->nGap, 10);
}

// A server reporting sub-second time: the time anchors the timers by its whole
// seconds, and the gift it hands out with it is granted.
TEST_F(ServerTest, AFractionalTimeIsStillATimeAndItsGiftIsGranted) {
    const int gems = StatManager::getInstance()->GetStatData()->nGem;
    // Cut to 1699999990, the time gives the same gap of 10 as a whole-second reply.
    LoopbackServer loopback(LoopbackServer::reply(200, R"({"currentTime":1699999990.5,"gift":"Gem_50"})"));
    UseServer(loopback.url(""));
    server()->GetCurrentServerTime();
    WaitAndDeliver();
    EXPECT_TRUE(helper()->bServerReached);
    EXPECT_EQ(CoolTimeManager::getInstance()->GetCoolTimeData()->nGap, 10);
    EXPECT_EQ(StatManager::getInstance()->GetStatData()->nGem, gems + 50);

    // A second server takes the upload, so the request read below cannot be the time request.
    LoopbackServer uploads(LoopbackServer::reply(200, "{}"));
    UseServer(uploads.url(""));
    server()->InsertUserData();
    WaitAndDeliver();
    // rfind from position 0 can match only at the start, so this tests the request line and
    // nothing further in.
    EXPECT_EQ(uploads.request().rfind("POST /BraneInsertData.php HTTP/1.1\r\n", 0), 0u) << "progress is still sent";
}

TEST_F(ServerTest, WithoutAServerAddressTheGameGoesOfflineAtOnceAndSaysSoOnce) {
    {
        // First brings the game online with a good reply, so that being offline below is the work
        // of the call without an address.
        LoopbackServer loopback(LoopbackServer::reply(200, R"({"currentTime":1699999990,"gift":"NO"})"));
        UseServer(loopback.url(""));
        server()->GetCurrentServerTime();
        WaitAndDeliver();
    }
    UseServer("");
    // Set up after the first reply, which could already have adjusted it; the 15 below then comes
    // from the offline path.
    CoolTimeItem& timer = RunningTimer();
    logs_.clear();
    server()->GetCurrentServerTime();
    // Checked without waiting or running a frame: with no address the game goes offline within the
    // call itself.
    EXPECT_FALSE(helper()->bServerReached);
    EXPECT_EQ(timer.nNowCoolTimeSec, 15);
    server()->GetCurrentServerTime();
    // Forced back on, because an upload is not sent while the server counts as unreached and would
    // then never get as far as the missing address.
    helper()->bServerReached = true;
    server()->InsertUserData();
    int said = 0;
    // Each comparison adds 0 or 1. Three calls found no address, and together they may log it
    // once.
    for (const std::string& line : logs_) said += line.find("no game server address") != std::string::npos;
    EXPECT_EQ(said, 1);
}

// Compares whole bodies, so the order of the fields, their encoding and the gift named in gift_ack
// are all fixed here. With no gift granted the field is 0.
TEST_F(ServerTest, RequestsCarryTheirFieldsFormEncodedAndTheIdIsNotLogged) {
    ids().bIdFix = true;
    // Holds the characters that form encoding must change. Sent as it is, the & would end the id
    // and add a second stage field of 99; encoded, it becomes %26, the = becomes %3D and the space
    // %20.
    ids().strUserId = "g7&stage=99 x";
    GameLogicManager::getInstance()->GetGameLogicData()->nStage = 12;
    StatManager::getInstance()->GetStatItem(STAT_TYPE_WOMAN_MA_ATK)->nLevel = 5;
    StatData* stat = StatManager::getInstance()->GetStatData();
    stat->nGem = 34;
    stat->nDevil = 56;

    struct Case {
        // A pointer to a member function lets one table drive both kinds of request.
        void (ServerHelper::*send)();
        const char* requestLine;
        std::vector<std::string> giftIds;  // granted before
        const char* body;
    };
    const Case cases[] = {
        {&ServerHelper::GetCurrentServerTime, "POST /GetServerTime.php HTTP/1.1\r\n", {},
         "userid=g7%26stage%3D99%20x&app=brane&g_date=1700000000&gift_ack=0"},
        {&ServerHelper::InsertUserData, "POST /BraneInsertData.php HTTP/1.1\r\n", {},
         "userid=g7%26stage%3D99%20x&stage=12&level=5&gem=34&devil=56&u_date=1700000000&gift_ack=0"},
        // The last gift granted is named.
        {&ServerHelper::GetCurrentServerTime, "POST /GetServerTime.php HTTP/1.1\r\n", {"41", "42"},
         "userid=g7%26stage%3D99%20x&app=brane&g_date=1700000000&gift_ack=42"},
        {&ServerHelper::InsertUserData, "POST /BraneInsertData.php HTTP/1.1\r\n", {"41"},
         "userid=g7%26stage%3D99%20x&stage=12&level=5&gem=34&devil=56&u_date=1700000000&gift_ack=41"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Replaces the list instead of adding to it, so each row names only its own last id: 41
        // and 42 give 42.
        ids().arGiftIds = c.giftIds;
        LoopbackServer loopback(LoopbackServer::reply(200, R"({"currentTime":1700000000})"));
        UseServer(loopback.url(""));
        (server()->*c.send)();
        WaitAndDeliver();
        EXPECT_EQ(loopback.request().rfind(c.requestLine, 0), 0u) << loopback.request();
        EXPECT_EQ(BodyOf(loopback.request()), c.body);
    }
    // The id must be missing from the log both as it is and as it was encoded for the request.
    EXPECT_FALSE(Logged("g7&stage"));
    EXPECT_FALSE(Logged("g7%26stage"));
    EXPECT_EQ(host_.count("GetGoogleIdFromJava"), 0u) << "a fixed id is not asked again";
}

TEST_F(ServerTest, AnIdNotFixedYetIsFirstAskedOfTheGamesService) {
    ids().bIdFix = false;
    LoopbackServer loopback(LoopbackServer::reply(200, "{}"));
    UseServer(loopback.url(""));
    server()->InsertUserData();
    WaitAndDeliver();
    EXPECT_EQ(host_.count("GetGoogleIdFromJava"), 1u);
    // Compares with the plain id, so this holds only for an id that form encoding leaves
    // unchanged. The field after it is included to show that the id ends there.
    EXPECT_EQ(BodyOf(loopback.request()).rfind("userid=" + helper()->GetUserId() + "&stage=", 0), 0u);
}

TEST_F(ServerTest, AfterAFailedTimeRequestNoProgressIsSent) {
    {
        LoopbackServer loopback(LoopbackServer::reply(500, "down"));
        UseServer(loopback.url(""));
        server()->GetCurrentServerTime();
        WaitAndDeliver();
    }
    // The rest of the test means something only if the failed request really took the game
    // offline.
    ASSERT_FALSE(helper()->bServerReached);
    LoopbackServer loopback(LoopbackServer::reply(200, "{}"));
    UseServer(loopback.url(""));
    server()->InsertUserData();
    // The client is used directly instead of through WaitAndDeliver, because the number of replies
    // delivered is part of the proof: 0 means that no request was made.
    ASSERT_TRUE(client().waitIdle(30));
    EXPECT_EQ(client().dispatchCompleted(), 0);
    EXPECT_TRUE(loopback.request().empty());
}

TEST_F(ServerTest, GiftsOfCurrencyArePaidAndAnnounced) {
    struct Case {
        const char* gift;
        int gems;
        int devil;
        const char* message;  // "" for none
    };
    // Amounts are added to 100 gems and 10 devil. A gift pays only with a known currency in front
    // and a positive amount at the end, so "Gem_" and "Gem_-5" pay nothing. 9999999999 is beyond
    // an int and is refused, not cut down to the largest one.
    const Case cases[] = {
        {"Gem_50", 150, 10, "Get 50 Gems!"},
        {"Devil_7", 100, 17, "ger_reward_devil"},
        {"Gem_x_9", 109, 10, "Get 9 Gems!"},  // the amount is the last part
        {"Coin_5", 100, 10, ""},
        {"NO", 100, 10, ""},
        {"", 100, 10, ""},
        {"Gem_", 100, 10, ""},
        {"Gem_-5", 100, 10, ""},
        {"Gem_9999999999", 100, 10, ""},
    };
    StatData* stat = StatManager::getInstance()->GetStatData();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gift);
        // Both balances are set back for each row, so a payment into the wrong currency shows as
        // well.
        stat->nGem = 100;
        stat->nDevil = 10;
        eng::clearShownMessageBoxes();
        server()->ControllServerData(ServerHelper::kCheckTime, 200,
                                     std::string(R"({"currentTime":1700000000,"gift":")") + c.gift + "\"}");
        EXPECT_EQ(stat->nGem, c.gems);
        EXPECT_EQ(stat->nDevil, c.devil);
        const auto& boxes = eng::shownMessageBoxes();
        if (*c.message == '\0') {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].message, c.message);
            EXPECT_EQ(boxes[0].title, "Notify");
        }
    }
}

TEST_F(ServerTest, PackageGiftsAreTheShopsGrants) {
    struct Case {
        const char* gift;
        // A pointer to the flag that the package must set, so that one loop serves every package.
        bool ShopData::*taken;
    };
    const Case cases[] = {
        {"adskip", &ShopData::bVideoNo},
        {"skill_package", &ShopData::bSkillPackage},
        {"gem_package", &ShopData::bTenGemPackage},
        {"monster_package", &ShopData::bFiveMnsterPackage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gift);
        Application::InitSetting();
        ShopData* shop = ShopManager::getInstance()->GetShopData();
        // Gifts are stored, so flags from earlier rows survive the InitSetting above. Each row
        // uses a flag of its own, which must still be off here.
        ASSERT_FALSE(shop->*c.taken);
        server()->ControllServerData(ServerHelper::kCheckTime, 200,
                                     std::string(R"({"currentTime":1700000000,"gift":")") + c.gift + "\"}");
        EXPECT_TRUE(shop->*c.taken);
        EXPECT_FALSE(adData().Ad_Show_Ok) << "every package turns advertising off";
    }
}

TEST_F(ServerTest, AGiftNeverOverflowsTheBalance) {
    StatData* stat = StatManager::getInstance()->GetStatData();
    // Leaves room for 647 more gems. Adding 999999 would pass the largest int, so the balance
    // stops at 2147483647 instead of turning negative.
    stat->nGem = 2147483000;
    server()->ControllServerData(ServerHelper::kCheckTime, 200, R"({"currentTime":1700000000,"gift":"Gem_999999"})");
    EXPECT_EQ(stat->nGem, 2147483647);
}

// A gift the server sends once survives a kill right after its message: the
// restart (every record loaded again from the store) still has it.
TEST_F(ServerTest, AGiftIsStoredBeforeThePlayerIsTold) {
    struct Case {
        const char* gift;
        int gems;   // added to nGem
        int devil;  // added to nDevil
        bool ShopData::*taken;
    };
    // Packages bring currency besides their flag: gem_package adds 123 to both balances, while
    // adskip adds nothing.
    const Case cases[] = {
        {"Gem_50", 50, 0, nullptr},
        {"Devil_7", 0, 7, nullptr},
        {"skill_package", 200, 0, &ShopData::bSkillPackage},
        {"gem_package", 123, 123, &ShopData::bTenGemPackage},
        {"monster_package", 700, 0, &ShopData::bFiveMnsterPackage},
        {"adskip", 0, 0, &ShopData::bVideoNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gift);
        Application::InitSetting();
        // Read after the reload, because the store still holds what earlier rows granted; only the
        // difference is checked.
        const int gems = StatManager::getInstance()->GetStatData()->nGem;
        const int devil = StatManager::getInstance()->GetStatData()->nDevil;
        eng::clearShownMessageBoxes();
        server()->ControllServerData(ServerHelper::kCheckTime, 200,
                                     std::string(R"({"currentTime":1700000000,"gift":")") + c.gift + "\"}");
        EXPECT_EQ(eng::shownMessageBoxes().size(), 1u) << "the player was told";

        Application::InitSetting();  // the kill and the restart: only the store is left
        const StatData* after = StatManager::getInstance()->GetStatData();
        EXPECT_EQ(after->nGem, gems + c.gems);
        EXPECT_EQ(after->nDevil, devil + c.devil);
        // Currency gifts set no flag and have a null pointer here, which must not be followed.
        if (c.taken != nullptr) {
            EXPECT_TRUE(ShopManager::getInstance()->GetShopData()->*c.taken);
        }
    }
}

// A reply as the server sends it to a game that names its gifts.
std::string GiftReply(const std::string& gift, const std::string& id) {
    // The id goes in as raw JSON, not as quoted text, so a caller can also pass true, null or a
    // quoted "10" to build a malformed id. An empty id leaves the member out altogether.
    return R"({"currentTime":1700000000,"adtype":1,"gift":")" + gift + "\"" + (id.empty() ? "" : ",\"gift_id\":" + id) + "}";
}

// However often a gift with an id comes (its reply lost, the game killed before
// naming it), it is granted once; a gift without one is granted as it comes.
TEST_F(ServerTest, AGiftWithAnIdIsGrantedOnceHoweverOftenItComes) {
    StatData* stat = StatManager::getInstance()->GetStatData();
    stat->nGem = 100;
    using Ids = std::vector<std::string>;
    struct Case {
        const char* what;
        std::string reply;
        int gems;
        Ids ids;
    };
    const Ids three = {"7", "8", "9"};
    // The rows form one sequence: balance and ids carry over, so their order matters. 150 plus 5
    // is 155, and two gifts without an id make 157. An id that is present but malformed blocks the
    // grant, unlike a missing one, so 157 stays until the valid 2^53 makes it 158. Beyond 2^53 a
    // double cannot hold every whole number, so two ids could look alike.
    const std::vector<Case> cases = {
        {"granted", GiftReply("Gem_50", "7"), 150, {"7"}},
        {"the same again", GiftReply("Gem_50", "7"), 150, {"7"}},
        {"the next", GiftReply("Gem_5", "8"), 155, {"7", "8"}},
        {"an earlier one again", GiftReply("Gem_50", "7"), 155, {"7", "8"}},
        {"one that grants nothing is kept, to be named", GiftReply("Coin_5", "9"), 155, three},
        {"no id: granted", GiftReply("Gem_1", ""), 156, three},
        {"no id: granted each time", GiftReply("Gem_1", ""), 157, three},
        {"an id in text", GiftReply("Gem_1", "\"10\""), 157, three},
        {"an id of 0", GiftReply("Gem_1", "0"), 157, three},
        {"a negative id", GiftReply("Gem_1", "-3"), 157, three},
        {"a fraction", GiftReply("Gem_1", "10.5"), 157, three},
        {"beyond 2^53", GiftReply("Gem_1", "9007199254740994"), 157, three},
        {"true", GiftReply("Gem_1", "true"), 157, three},
        {"null", GiftReply("Gem_1", "null"), 157, three},
        {"2^53 is one", GiftReply("Gem_1", "9007199254740992"), 158, {"7", "8", "9", "9007199254740992"}},
        {"NO", GiftReply("NO", ""), 158, {"7", "8", "9", "9007199254740992"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server()->ControllServerData(ServerHelper::kCheckTime, 200, c.reply);
        EXPECT_EQ(stat->nGem, c.gems);
        // Compares the whole list with its order, since the last entry is the one the next request
        // names.
        EXPECT_EQ(ids().arGiftIds, c.ids);
    }
}

// A kill after the grant's save leaves the grant and its id stored together,
// so the gift offered again after the restart is not granted again.
TEST_F(ServerTest, AGrantAndItsIdAreStoredInTheSameCommit) {
    // Counting commits shows what comparing values cannot: had the grant and its id been saved one
    // after the other, a kill between them would leave just one of them.
    struct Case {
        const char* gift;
        int gems, devil;
        bool ShopData::*taken;
        unsigned commits;  // the last holds the grant and its id
    };
    // A package first saves that ads are off, on its own: the same however often.
    const Case cases[] = {
        {"Gem_50", 50, 0, nullptr, 1},
        {"Devil_7", 0, 7, nullptr, 1},
        {"Coin_5", 0, 0, nullptr, 1},
        {"skill_package", 200, 0, &ShopData::bSkillPackage, 2},
        {"adskip", 0, 0, &ShopData::bVideoNo, 2},
    };
    int id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gift);
        // A new id for each row, 21 to 25. The store keeps the ids of earlier rows, and a repeated
        // one would be taken for a gift already granted.
        const std::string reply = GiftReply(c.gift, std::to_string(++id));
        Application::InitSetting();
        const int gems = StatManager::getInstance()->GetStatData()->nGem;
        const int devil = StatManager::getInstance()->GetStatData()->nDevil;
        // Read after InitSetting, so that only the commits made by the reply are counted.
        const uint64_t commits = store().syncCount();
        server()->ControllServerData(ServerHelper::kCheckTime, 200, reply);
        EXPECT_EQ(store().syncCount(), commits + c.commits);

        // The first round checks what the grant stored. The second comes after the gift was
        // offered again and shows that this changed neither the balance nor the last id.
        for (int restart = 0; restart < 2; ++restart) {
            Application::InitSetting();  // only the store is left
            EXPECT_EQ(ids().arGiftIds.back(), std::to_string(id));
            EXPECT_EQ(StatManager::getInstance()->GetStatData()->nGem, gems + c.gems);
            EXPECT_EQ(StatManager::getInstance()->GetStatData()->nDevil, devil + c.devil);
            if (c.taken != nullptr) {
                EXPECT_TRUE(ShopManager::getInstance()->GetShopData()->*c.taken);
            }
            server()->ControllServerData(ServerHelper::kCheckTime, 200, reply);  // offered again
        }
    }
}

TEST_F(ServerTest, TheLast64GrantedIdsAreKept) {
    std::vector<std::string>& granted = ids().arGiftIds;
    // Fills the list to its limit, so that the next id must push out the oldest one: 65 goes in, 1
    // drops out, and the list runs from 2 to 65.
    for (int i = 1; i <= 64; ++i) granted.push_back(std::to_string(i));
    server()->ControllServerData(ServerHelper::kCheckTime, 200, GiftReply("Gem_1", "65"));
    // Loads the list back from the store, so the limit is checked on what was saved. The reference
    // taken above is not used past this point.
    Application::InitSetting();
    ASSERT_EQ(ids().arGiftIds.size(), 64u);
    EXPECT_EQ(ids().arGiftIds.front(), "2");
    EXPECT_EQ(ids().arGiftIds.back(), "65");
}

// A grant whose save did not reach the disk is not named: a kill then would lose
// it. The server offers it again meanwhile, and the game does not grant it twice.
TEST_F(ServerTest, AGrantIsNamedOnlyOnceItsSaveIsOnDisk) {
    ids().arGiftIds = {"6"};
    // Puts id 6 on disk, so that there is an earlier gift the game may name before the saves begin
    // to fail.
    Application::SaveDataAll();
    // Makes the blocked saves give up after 20 ms instead of waiting for a lock that this test
    // itself holds.
    store().setBusyTimeoutMs(20);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ + "/settings.db").c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes SQLite's write lock at once rather than at the first write, and holds it
    // until the ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);  // the store cannot commit

    StatData* stat = StatManager::getInstance()->GetStatData();
    const int gems = stat->nGem;
    // Returns the gift_ack of one time request. The request leaves before its reply is handled, so
    // the value shows the state before this round's offer of gift 7. The field is the last in the
    // body, so everything after the nine characters of its name is the value.
    const auto ackSent = [&] {
        LoopbackServer loopback(LoopbackServer::reply(200, GiftReply("Gem_50", "7")));
        UseServer(loopback.url(""));
        server()->GetCurrentServerTime();
        WaitAndDeliver();
        const std::string body = BodyOf(loopback.request());
        return body.substr(body.find("gift_ack=") + 9);
    };
    // Still 6, as gift 7 arrives only with the reply to this request; it is granted then, but its
    // save is blocked.
    EXPECT_EQ(ackSent(), "6");
    EXPECT_EQ(ackSent(), "0") << "7 is granted, but its save failed";
    // Gift 7 has come twice by now and was paid once, so the game knows the id even while it will
    // not name it.
    EXPECT_EQ(stat->nGem, gems + 50);

    // The lock must go before SaveDataAll, or that save would fail like the others.
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    store().setBusyTimeoutMs(5000);
    Application::SaveDataAll();
    // With the save on disk the id may be named, and the further offer in this reply still adds
    // nothing.
    EXPECT_EQ(ackSent(), "7");
    EXPECT_EQ(stat->nGem, gems + 50);
}

}  // namespace
