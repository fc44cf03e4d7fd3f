/*
 * Checks the host used by other tests, which records calls and gives scripted answers, and the
 * global slot through which the game reaches its host. A call is recorded by method name with its
 * arguments as text, whether or not it gets an answer. An answer comes from the queue first, then
 * from the fixed script, then from the built-in behaviour. An empty Answer means that the host
 * could not say, which leaves the caller with its own default.
 */
#include "host/test_host.h"

#include <gtest/gtest.h>

#include "host/host_activity.h"

namespace {

using host::Answer;
using host::TestHost;

TEST(TestHost, RecordsEveryCallWithItsArguments) {
    TestHost h;
    h.cancelLocalNotification(7);
    h.showLocalNotification("Come back!", 3600, 7);
    h.Data_OK("0");
    h.RecordScore("120", "board_stage");
    h.showLocalNotification("Again", 60, 8);

    ASSERT_EQ(h.calls().size(), 5u);
    EXPECT_EQ(h.calls()[0].method, "cancelLocalNotification");
    EXPECT_EQ(h.calls()[0].args, std::vector<std::string>{"7"});
    auto shown = h.calls("showLocalNotification");
    ASSERT_EQ(shown.size(), 2u);
    // Numbers are recorded as text too, so 3600 is compared as "3600".
    EXPECT_EQ(shown[0].args, (std::vector<std::string>{"Come back!", "3600", "7"}));
    EXPECT_EQ(h.lastCall("showLocalNotification")->args[2], "8");
    EXPECT_EQ(h.lastCall("Data_OK")->args, std::vector<std::string>{"0"});
    EXPECT_EQ(h.count("RecordScore"), 1u);
    // Asking for a call that never came gives an empty result, so it must be checked before its
    // arguments are read.
    EXPECT_FALSE(h.lastCall("OpenURL").has_value());
    h.clear();
    EXPECT_TRUE(h.calls().empty());
}

TEST(TestHost, UnscriptedAnswersLetTheCallerKeepItsDefault) {
    TestHost h;
    EXPECT_EQ(h.getStringFromKey("logout", "Log Out"), Answer("Log Out"));
    EXPECT_EQ(h.GetPreferredLanguage(), std::nullopt);
    EXPECT_EQ(h.HasVideoAd(), std::nullopt);
    EXPECT_EQ(h.LoadDataSuccess(), std::nullopt);
    // The last text begins with a zero byte, so its length 3 is passed; otherwise the string would
    // be empty.
    for (const std::string& text : std::vector<std::string>{"", "{\"nGold\":1}", "NODATA", std::string("\0\xff\x80", 3)}) {
        Answer encoded = h.Encode_data(text);
        ASSERT_TRUE(encoded.has_value());
        EXPECT_EQ(h.Decode_data(*encoded), Answer(text));
    }
    EXPECT_NE(h.Encode_data("NODATA"), Answer("NODATA"));  // a missing decode shows
    EXPECT_EQ(h.lastCall("getStringFromKey")->args, (std::vector<std::string>{"logout", "Log Out"}));
}

TEST(TestHost, ScriptAnswersQueueFirstThenFixed) {
    TestHost h;
    h.answer("isLoginCallDone", "1");
    // The queue wins although the fixed answer was set first. An empty entry in it is an answer of
    // its own, and once both entries are used up the fixed "1" repeats.
    h.answerQueue("isLoginCallDone", {std::string("0"), std::nullopt});
    EXPECT_EQ(h.isLoginCallDone(), Answer("0"));
    EXPECT_EQ(h.isLoginCallDone(), std::nullopt);
    EXPECT_EQ(h.isLoginCallDone(), Answer("1"));
    EXPECT_EQ(h.isLoginCallDone(), Answer("1"));
    EXPECT_EQ(h.count("isLoginCallDone"), 4u);

    h.answer("getStringFromKey", "scripted");
    EXPECT_EQ(h.getStringFromKey("k", "d"), Answer("scripted"));
    // Overrides the scripted text, and unscript() then brings back the built-in behaviour, which
    // returns the default passed in.
    h.cannotAnswer("getStringFromKey");
    EXPECT_EQ(h.getStringFromKey("k", "d"), std::nullopt);
    h.unscript("getStringFromKey");
    EXPECT_EQ(h.getStringFromKey("k", "d"), Answer("d"));

    h.cannotAnswer("Encode_data");  // the host cannot be reached
    EXPECT_EQ(h.Encode_data("x"), std::nullopt);
}

TEST(HostActivity, CurrentIsTheStubUntilAHostIsInstalled) {
    // With no host installed even a text lookup gives nothing, whereas TestHost would return the
    // default "d".
    EXPECT_EQ(host::current().getStringFromKey("k", "d"), std::nullopt);
    EXPECT_EQ(host::current().Encode_data("x"), std::nullopt);
    TestHost h;
    host::install(&h);
    EXPECT_EQ(&host::current(), &h);
    host::current().GoFinishClose();
    EXPECT_EQ(h.count("GoFinishClose"), 1u);
    // The slot holds the address of a local object, so it has to be emptied before the test ends.
    // The stub answers again from here on.
    host::install(nullptr);
    EXPECT_NE(&host::current(), &h);
    EXPECT_EQ(host::current().isSignInGooglePlus(), std::nullopt);
}

}  // namespace
