/*
 * Checks the calls KestuCommon makes to the host platform, the defaults it uses without an answer,
 * and how it captures the screen. Host tests install a TestHost that records each method with its
 * text arguments and returns prepared answers, or passes back the default when none is set.
 * Capture goes through the director's renderer instead, so that test substitutes a fake one and a
 * log sink. KestuCommon, the director, the log sink and the language code are shared by the
 * process, so what a test installs has to be taken out again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/renderer.h"
#include "engine/services/log.h"
#include "game/common/kestu_common.h"
#include "host/test_host.h"

namespace {

using Args = std::vector<std::string>;

class HostTest : public testing::Test {
protected:
    void SetUp() override { host::install(&testHost); }
    void TearDown() override {
        host::install(nullptr);
        // A push source may refer to a local variable of the test that set it, and that variable
        // is gone by now.
        common->SetPushOffSource(nullptr);
    }

    host::TestHost testHost;
    KestuCommon* common = KestuCommon::getInstance();
};

TEST_F(HostTest, TextsComeFromTheHostAndNothingWhenItCannotAnswer) {
    // Nothing has been prepared yet, so the host hands back the default it was given. The recorded
    // arguments show that the default travels with the key.
    EXPECT_EQ(KestuCommon::GetStringFromKey("start", "Start"), "Start");
    EXPECT_EQ(testHost.lastCall("getStringFromKey")->args, (Args{"start", "Start"}));

    testHost.answer("getStringFromKey", "Commencer");
    EXPECT_EQ(KestuCommon::GetStringFromKey("start", "Start"), "Commencer");

    // Without an answer the text is empty, not the default.
    testHost.cannotAnswer("getStringFromKey");
    EXPECT_EQ(KestuCommon::GetStringFromKey("start", "Start"), "");
}

TEST_F(HostTest, FontNamesAreTextsWithThonburiAsDefault) {
    EXPECT_EQ(KestuCommon::GetFont(), "Thonburi");
    EXPECT_EQ(testHost.lastCall("getStringFromKey")->args, (Args{"font_name", "Thonburi"}));
    EXPECT_EQ(KestuCommon::GetFontForNumber(), "Thonburi");
    EXPECT_EQ(testHost.lastCall("getStringFromKey")->args, (Args{"font_name_number", "Thonburi"}));
    EXPECT_EQ(KestuCommon::GetSystemFont(), "Thonburi");
    EXPECT_EQ(testHost.lastCall("getStringFromKey")->args, (Args{"font_system_name", "Thonburi"}));
}

TEST_F(HostTest, QueriesFallBackToTheirDefaults) {
    EXPECT_EQ(KestuCommon::GetLanguage(), "en");
    EXPECT_EQ(KestuCommon::GetISOCountry(), "US");
    // The date is returned as a number: no prepared answer gives 0, and the text "1225" gives
    // 1225. The rank stays text, so its missing value is an empty string.
    EXPECT_EQ(KestuCommon::getDayMMdd(), 0);
    EXPECT_EQ(KestuCommon::GetMyRank("raid"), "");
    EXPECT_EQ(testHost.lastCall("GetMyRank")->args, (Args{"raid"}));

    testHost.answer("GetPreferredLanguage", "ko-KR");
    testHost.answer("GetISOCountry", "KR");
    testHost.answer("getDayMMdd", "1225");
    testHost.answer("GetMyRank", "17");
    EXPECT_EQ(KestuCommon::GetLanguage(), "ko-KR");
    EXPECT_EQ(KestuCommon::GetISOCountry(), "KR");
    EXPECT_EQ(KestuCommon::getDayMMdd(), 1225);
    EXPECT_EQ(KestuCommon::GetMyRank("raid"), "17");
}

TEST_F(HostTest, LocalPushCancelsThenSchedulesUnlessSwitchedOff) {
    bool pushOff = true;
    // The flag is captured by reference, so changing it below alters the next answer without
    // installing a new source.
    common->SetPushOffSource([&pushOff] { return pushOff; });
    common->SetLocalPush(87000, "come back", 90);
    // With push switched off even the cancel is skipped, so an earlier notification is left as it
    // was.
    EXPECT_TRUE(testHost.calls().empty());

    pushOff = false;
    common->SetLocalPush(600, "come back", 1);
    const auto& calls = testHost.calls();
    ASSERT_EQ(calls.size(), 2u);
    // The cancel comes first and carries the same id. In the reverse order it could remove the
    // notification just scheduled.
    EXPECT_EQ(calls[0].method, "cancelLocalNotification");
    EXPECT_EQ(calls[0].args, (Args{"1"}));
    EXPECT_EQ(calls[1].method, "showLocalNotification");
    EXPECT_EQ(calls[1].args, (Args{"come back", "600", "1"}));
}

TEST_F(HostTest, WrappersPassTheirArgumentsThrough) {
    KestuCommon::OpenURL("https://example.com/page");
    KestuCommon::ShareSNS("share text", "/data/screenshot.png");
    KestuCommon::HideSystemLoadingUI();
    KestuCommon::DelLocalPush(90);
    const auto& calls = testHost.calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].method, "OpenURL");
    EXPECT_EQ(calls[0].args, (Args{"https://example.com/page"}));
    EXPECT_EQ(calls[1].method, "ShareSNS");
    EXPECT_EQ(calls[1].args, (Args{"share text", "/data/screenshot.png"}));
    EXPECT_EQ(calls[2].method, "hideLoading");
    EXPECT_EQ(calls[3].method, "cancelLocalNotification");
    EXPECT_EQ(calls[3].args, (Args{"90"}));
}

TEST_F(HostTest, DownLinkIsKoreanForAKoreanHostOrPlatformLanguage) {
    struct Case {
        const char* hostLanguage;  // null: the host cannot answer
        const char* platformLanguage;
        bool korean;
    };
    // A language counts as Korean when it is "ko" alone or "ko" followed by a hyphen, from either
    // source. A plain prefix test would wrongly accept "kok", and "ko_KR" from the host does not
    // match because of its underscore.
    const Case cases[] = {
        {nullptr, "en", false}, {"en", "en", false}, {"ko", "en", true}, {"ko-KR", "en", true},
        {"ko_KR", "en", false}, {"en", "ko", true}, {"en", "ko-KR", true}, {"en", "kok", false},
    };
    GameLinks links;
    links.downLink = "https://store.example/game";
    links.downLinkKorean = "https://store.example/game-ko";
    common->SetLinks(links);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hostLanguage ? c.hostLanguage : "(none)") + " / " + c.platformLanguage);
        // Prepared answers last from one row to the next, so a row without a host language must
        // withdraw the previous one explicitly.
        if (c.hostLanguage) testHost.answer("GetPreferredLanguage", c.hostLanguage);
        else testHost.cannotAnswer("GetPreferredLanguage");
        eng::Application::setCurrentLanguageCode(c.platformLanguage);
        EXPECT_EQ(common->GetDownLink(), c.korean ? links.downLinkKorean : links.downLink);
    }
    // The language code and the links are global, so they are put back for the tests that follow.
    eng::Application::setCurrentLanguageCode("en");
    common->SetLinks(GameLinks());
}

// Stands in for the real renderer: it draws nothing, notes the requested path and reports whatever
// result the test has chosen. It works through pointers because the director takes ownership of
// it, while the test still needs to switch the result and read the path.
class FakeRenderer : public eng::Renderer {
public:
    explicit FakeRenderer(bool* succeed, std::string* asked) : succeed_(succeed), asked_(asked) {}
    void draw(eng::Scene*) override {}
    bool capture(const std::string& path) override {
        *asked_ = path;
        return *succeed_;
    }

private:
    bool* succeed_;
    std::string* asked_;
};

TEST(ScreenCaptureTest, KeepsTheLastSavedPathAndLogsFailures) {
    std::vector<std::string> logged;
    eng::LogSink previous = eng::setLogSink([&logged](const std::string& line) { logged.push_back(line); });
    bool succeed = false;
    std::string asked;
    eng::Director::getInstance()->setRenderer(std::make_unique<FakeRenderer>(&succeed, &asked));
    KestuCommon* common = KestuCommon::getInstance();
    // The singleton may already hold a path from an earlier capture, so the failed attempt is
    // compared with this value and not with an empty string.
    const std::string before = common->GetScreenShotImgPath();

    EXPECT_FALSE(common->ScreenCapture());
    EXPECT_EQ(common->GetScreenShotImgPath(), before);
    // Counting exact matches lets other log lines pass but still catches a failure reported twice.
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "Capture screen failed."), 1);

    succeed = true;
    EXPECT_TRUE(common->ScreenCapture());
    const std::string saved = common->GetScreenShotImgPath();
    EXPECT_EQ(saved, asked);
    EXPECT_NE(saved.find("screenshot.png"), std::string::npos);

    succeed = false;
    // Clearing the log makes the next count cover this attempt alone. The failure comes after a
    // success, so the path to keep is now a real one.
    logged.clear();
    EXPECT_FALSE(common->ScreenCapture());
    EXPECT_EQ(common->GetScreenShotImgPath(), saved);
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "Capture screen failed."), 1);

    // The renderer and the sink both refer to locals of this test and must go before it returns.
    // The checks above use EXPECT, which carries on after a failure; an ASSERT could leave early
    // and skip this.
    eng::Director::getInstance()->setRenderer(nullptr);
    eng::setLogSink(previous);
}

}  // namespace
