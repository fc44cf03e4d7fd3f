/*
 * Records host calls in order and answers the ones that return something from a per-method script.
 * Methods without a result go straight to record, while those that return an Answer go through
 * reply, which records first and then picks a queued answer, the fixed one or the fallback passed
 * by the method. The recorded list and the script are separate state, so changing one leaves the
 * other as it was. Methods are matched by exact name text, so a misspelt name in a test scripts or
 * finds nothing.
 */
#include "host/test_host.h"

#include "host/base64.h"

namespace host {

// Sets the fixed answer but leaves queued ones in place, so they are still used up before this
// text is given.
void TestHost::answer(const std::string& method, const std::string& text) {
    Script& s = script_[method];
    s.scripted = true;
    s.fixed = text;
}

// Appends to whatever is already queued and leaves the scripted flag alone. Once the queue is used
// up, the method goes back to its fallback unless answer or cannotAnswer has set a fixed reply.
void TestHost::answerQueue(const std::string& method, std::vector<Answer> answers) {
    Script& s = script_[method];
    for (Answer& a : answers) s.queue.push_back(std::move(a));
}

void TestHost::unscript(const std::string& method) { script_.erase(method); }

// Forces an empty answer even where the method has a fallback, such as the default text of
// getStringFromKey. The queue is emptied too, since reply would otherwise hand out its entries
// first.
void TestHost::cannotAnswer(const std::string& method) {
    Script& s = script_[method];
    s.scripted = true;
    s.fixed = std::nullopt;
    s.queue.clear();
}

// Returns copies, in call order, so the result stays usable after clear().
std::vector<HostCall> TestHost::calls(const std::string& method) const {
    std::vector<HostCall> found;
    for (const HostCall& c : calls_) {
        if (c.method == method) found.push_back(c);
    }
    return found;
}

// Searches from the newest call backwards. The result is empty when the method was not called, so
// a test that reads args needs at least one such call.
std::optional<HostCall> TestHost::lastCall(const std::string& method) const {
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
        if (it->method == method) return *it;
    }
    return std::nullopt;
}

size_t TestHost::count(const std::string& method) const {
    size_t n = 0;
    for (const HostCall& c : calls_) n += c.method == method ? 1 : 0;
    return n;
}

void TestHost::record(const std::string& method, std::vector<std::string> args) {
    calls_.push_back({method, std::move(args)});
}

// Records before looking at the script, so a call counts even when its answer is empty. A queue of
// "a", "b" with fixed text "c" answers a, b, c, c and so on.
Answer TestHost::reply(const std::string& method, std::vector<std::string> args, const Answer& fallback) {
    record(method, std::move(args));
    auto it = script_.find(method);
    // Looked up with find rather than [], which would add an empty script for each method asked.
    if (it == script_.end()) return fallback;
    Script& s = it->second;
    if (!s.queue.empty()) {
        // Taken out of the queue before pop_front destroys the element. An empty Answer in the
        // queue is given as it is and does not fall through to the fixed one.
        Answer next = std::move(s.queue.front());
        s.queue.pop_front();
        return next;
    }
    return s.scripted ? s.fixed : fallback;
}

Answer TestHost::getStringFromKey(const std::string& key, const std::string& defaultText) {
    return reply("getStringFromKey", {key, defaultText}, defaultText);
}
Answer TestHost::GetPreferredLanguage() { return reply("GetPreferredLanguage", {}); }
Answer TestHost::GetISOCountry() { return reply("GetISOCountry", {}); }
// The base64 fallback is worked out before reply runs, even when a scripted answer then replaces
// it.
Answer TestHost::Encode_data(const std::string& text) { return reply("Encode_data", {text}, base64Encode(text)); }
Answer TestHost::Decode_data(const std::string& text) { return reply("Decode_data", {text}, base64Decode(text)); }
Answer TestHost::getDayMMdd() { return reply("getDayMMdd", {}); }
Answer TestHost::GetMyRank(const std::string& leaderboardId) { return reply("GetMyRank", {leaderboardId}); }
void TestHost::OpenURL(const std::string& link) { record("OpenURL", {link}); }
void TestHost::ShareSNS(const std::string& text, const std::string& picturePath) {
    record("ShareSNS", {text, picturePath});
}
void TestHost::hideLoading() { record("hideLoading"); }
// The argument order here is what tests compare against: text, then the delay in seconds, then the
// id.
void TestHost::showLocalNotification(const std::string& text, int delaySeconds, int id) {
    record("showLocalNotification", {text, std::to_string(delaySeconds), std::to_string(id)});
}
void TestHost::cancelLocalNotification(int id) { record("cancelLocalNotification", {std::to_string(id)}); }
void TestHost::SaveDataForCloud(const std::string& bundle) { record("SaveDataForCloud", {bundle}); }
void TestHost::LoadDataForCloud() { record("LoadDataForCloud"); }
Answer TestHost::CheckLoadDataForCloud() { return reply("CheckLoadDataForCloud", {}); }
Answer TestHost::LoadDataSuccess() { return reply("LoadDataSuccess", {}); }
void TestHost::Data_OK(const std::string& agreed) { record("Data_OK", {agreed}); }
void TestHost::SetUserId(const std::string& id) { record("SetUserId", {id}); }
Answer TestHost::GetGoogleIdFromJava() { return reply("GetGoogleIdFromJava", {}); }
void TestHost::AndroidPermission() { record("AndroidPermission"); }
void TestHost::GoFinishClose() { record("GoFinishClose"); }
void TestHost::GooglePlusLogIn() { record("GooglePlusLogIn"); }
void TestHost::GooglePlusLogOut() { record("GooglePlusLogOut"); }
Answer TestHost::isSignInGooglePlus() { return reply("isSignInGooglePlus", {}); }
Answer TestHost::isLoginCallDone() { return reply("isLoginCallDone", {}); }
void TestHost::AchievementsClear(const std::string& achievementId) { record("AchievementsClear", {achievementId}); }
void TestHost::RecordScore(const std::string& score, const std::string& leaderboardId) {
    record("RecordScore", {score, leaderboardId});
}
void TestHost::ShowLeaderboard() { record("ShowLeaderboard"); }
void TestHost::ShowAchievements() { record("ShowAchievements"); }
void TestHost::ShowMiddleAd() { record("ShowMiddleAd"); }
void TestHost::HideMiddleAd() { record("HideMiddleAd"); }
void TestHost::RefreshAd(const std::string& placement) { record("RefreshAd", {placement}); }
void TestHost::ShowFullAd(const std::string& placement) { record("ShowFullAd", {placement}); }
void TestHost::ShowVideoAd(const std::string& adType) { record("ShowVideoAd", {adType}); }
Answer TestHost::HasVideoAd() { return reply("HasVideoAd", {}); }
Answer TestHost::GetVideoRewardStatus() { return reply("GetVideoRewardStatus", {}); }
Answer TestHost::FinishRewardVideo() { return reply("FinishRewardVideo", {}); }

}  // namespace host
