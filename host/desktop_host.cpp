/*
 * Simulates on a desktop the services the game asks of its platform: texts, sign-in, scores, cloud
 * save, ads and notifications. Slow requests such as a sign-in, a cloud load or a video only start
 * a countdown; update, fed with the elapsed time, ends it and sets the state that the game polls.
 * Sign-in, achievements and best scores live in memory, are loaded by the constructor and go back
 * to disk together in one JSON file. New scores wait a while for that write, so flush has to be
 * called before the host goes away. Results meant for the player are put in a single notice, which
 * the next one replaces.
 */
#include "host/desktop_host.h"

#include <cJSON.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "engine/services/clock.h"
#include "engine/services/files.h"
#include "engine/services/log.h"
#include "host/base64.h"

namespace host {
namespace {

// Names inside the data folder, resolved by dataPath. The cloud slot holds the bundle just as it
// was given; the other two are JSON objects.
const char* kNotifications = "notifications.json";
const char* kCloudSlot = "cloud_slot.txt";
const char* kGamesService = "games_service.json";

// A games-service id for this install: "g_" and 16 random hex digits (from the
// seed and the data folder when a seed is given, so seeded runs repeat and two
// folders are still two players).
std::string NewPlayerId(const std::optional<uint32_t>& seed, const std::string& dataDir) {
    std::random_device device;
    uint32_t mixed = seed.value_or(0);
    // Folds each byte of the folder's path into the seed. The arithmetic is unsigned, so overflow
    // simply wraps and the result is the same on every run.
    for (unsigned char c : dataDir) mixed = (mixed ^ c) * 16777619u;
    std::mt19937 seeded(mixed);
    auto draw = [&]() -> unsigned { return seed ? static_cast<unsigned>(seeded()) : device(); };
    char id[24];
    // Drawn in a statement of its own: C++ leaves the order of argument evaluation open, so two
    // draws inside one call could swap the halves and a seeded id would not repeat everywhere.
    const unsigned high = draw();
    std::snprintf(id, sizeof id, "g_%08x%08x", high, draw());
    return id;
}

using Json = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

Json parseJson(const std::string& text) { return Json(cJSON_ParseWithLength(text.data(), text.size()), cJSON_Delete); }

// Null both for a file that cannot be read and for one that is not an object, but only the second
// is logged. Callers take null as "nothing stored yet".
Json readJsonObject(const std::string& path) {
    std::string text;
    if (!eng::readFile(path, &text)) return Json(nullptr, cJSON_Delete);
    Json json = parseJson(text);
    // cJSON_IsObject is false for null too, so this also catches a text that did not parse.
    if (!cJSON_IsObject(json.get())) {
        eng::log("DesktopHost: %s is not a JSON object; ignored", path.c_str());
        return Json(nullptr, cJSON_Delete);
    }
    return json;
}

bool writeJson(const std::string& path, const cJSON* json) {
    char* text = cJSON_PrintUnformatted(json);
    if (!text) return false;
    bool ok = eng::writeFileAtomic(path, text);
    cJSON_free(text);
    return ok;
}

// Counts a simulated delay down; true on the frame it runs out.
bool countDown(double& left, double dt) {
    // Zero or less means "not running", which is why the end is reported once and not again on
    // later frames.
    if (left <= 0) return false;
    left -= dt;
    // The tolerance absorbs rounding: ten steps of 0.1 from 1.0 leave about 1.4e-16 instead of 0,
    // which would otherwise cost one more frame.
    if (left > 1e-9) return false;
    left = 0;
    return true;
}

}  // namespace

// Reads a comma-separated list into a local copy, so *faults changes only when every name is
// known. An empty name counts as unknown, so both an empty list and a trailing comma are refused.
// The error pointer may be null.
bool ParseHostFaults(const std::string& list, HostFaults* faults, std::string* error) {
    HostFaults parsed;
    size_t start = 0;
    while (start <= list.size()) {
        // Without a further comma, find gives npos and min turns it into the list's end. For
        // "cloud" that is 5, so start becomes 6, past the size of 5, and the loop stops.
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string name = list.substr(start, comma - start);
        if (name == "sign-in") parsed.signInFails = true;
        else if (name == "no-video") parsed.noVideo = true;
        else if (name == "video-closed") parsed.videoClosedEarly = true;
        else if (name == "cloud") parsed.cloudRefused = true;
        else {
            if (error) *error = "unknown host fault \"" + name + "\" (sign-in, no-video, video-closed, cloud)";
            return false;
        }
        start = comma + 1;
    }
    *faults = parsed;
    return true;
}

DesktopHost::DesktopHost(std::string assetRoot, std::string dataDir)
    : assetRoot_(std::move(assetRoot)), dataDir_(std::move(dataDir)) {
    loadGamesService();
}

std::string DesktopHost::dataPath(const std::string& fileName) const {
    return dataDir_.empty() ? fileName : dataDir_ + "/" + fileName;
}

// Only drops the cached texts; the next lookup loads the new catalogue. Setting the same language
// again keeps the cache.
void DesktopHost::setLanguage(const std::string& language) {
    if (language == language_) return;
    language_ = language;
    textsLoaded_ = false;
    texts_.clear();
}

void DesktopHost::setCountry(const std::string& country) { country_ = country; }

std::string DesktopHost::TextsFile(const std::string& assetRoot, const std::string& language) {
    // The full code is tried before its language part: "pt-BR" looks for pt-BR.json, then pt.json.
    // The result is empty when neither is a file.
    std::vector<std::string> names = {language};
    size_t dash = language.find_first_of("-_");
    if (dash != std::string::npos) names.push_back(language.substr(0, dash));
    for (const std::string& name : names) {
        // A language code names a file: keep it to a plain name.
        if (name.empty() || name.find_first_of("/\\.") != std::string::npos) continue;
        std::string path = assetRoot + "/strings/" + name + ".json";
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return "";
}

namespace {

// The texts of a catalogue; false with why when it has none to give. Members
// that are not texts are skipped: their callers' defaults stand in.
bool ReadTexts(const std::string& path, std::map<std::string, std::string>* texts, std::string* why) {
    auto refuse = [why](const char* reason) {
        *why = reason;
        return false;
    };
    std::error_code ec;
    std::string text;
    if (!std::filesystem::exists(path, ec)) return refuse("it is missing");
    if (!eng::readFile(path, &text)) return refuse("it cannot be read");
    Json json = parseJson(text);
    if (!json) return refuse("it is not JSON (damaged or cut short)");
    if (!cJSON_IsObject(json.get())) return refuse("it is not an object of texts");
    // Collected apart from *texts, so a refused catalogue leaves the caller's map as it was and
    // the fallback starts from a clean one.
    std::map<std::string, std::string> read;
    for (const cJSON* item = json->child; item; item = item->next) {
        if (cJSON_IsString(item) && item->string) read[item->string] = item->valuestring;
    }
    if (read.empty()) return refuse("it holds no texts");
    *texts = std::move(read);
    return true;
}

}  // namespace

const std::map<std::string, std::string>& DesktopHost::texts() {
    if (textsLoaded_) return texts_;
    // Set before reading, so a failed load is not repeated at every lookup; setLanguage with
    // another language clears it.
    textsLoaded_ = true;
    // A language without texts plays in English. A catalogue that cannot be read
    // gives way to the other language's: the keys' defaults are not all texts for
    // a reader (most are the key itself), so they come last.
    const std::string english = assetRoot_ + "/strings/en.json";
    const std::string korean = assetRoot_ + "/strings/ko.json";
    std::string path = TextsFile(assetRoot_, language_);
    // Korean is shipped: its file gone is damage, said like any other.
    if (path.empty()) path = language_.substr(0, language_.find_first_of("-_")) == "ko" ? korean : english;
    std::string why;
    if (ReadTexts(path, &texts_, &why)) return texts_;
    const std::string other = path == english ? korean : english;
    std::string otherWhy;
    const bool replaced = ReadTexts(other, &texts_, &otherWhy);
    // insert reports true only for a path not seen before, so switching languages back and forth
    // does not repeat the message.
    if (reportedTexts_.insert(path).second) {
        eng::logNotice("The texts in %s cannot be used: %s. %s", path.c_str(), why.c_str(),
                       replaced ? ("The texts in " + other + " are shown instead.").c_str()
                                : "The game shows its built-in texts.");
    }
    return texts_;
}

Answer DesktopHost::getStringFromKey(const std::string& key, const std::string& defaultText) {
    const auto& table = texts();
    auto it = table.find(key);
    return it != table.end() ? it->second : defaultText;
}

std::string DesktopHost::say(const std::string& key, const std::string& defaultText) {
    return getStringFromKey(key, defaultText).value_or(defaultText);
}

// Board and achievement ids are the service's codes; the player reads names.
std::string DesktopHost::serviceName(const std::string& id) { return say("desktop_name_" + id, id); }

Answer DesktopHost::Encode_data(const std::string& text) { return base64Encode(text); }

// A text that is not base64 gives no answer rather than an empty one, since empty is itself a
// valid decoded text. The log gets its size, not its content.
Answer DesktopHost::Decode_data(const std::string& text) {
    Answer decoded = base64Decode(text);
    if (!decoded) eng::log("DesktopHost: Decode_data got a text that is not base64 (%zu bytes)", text.size());
    return decoded;
}

// The date is the player's local one, month then day with leading zeros: 5 March gives "0305".
// There is no answer when the time cannot be converted.
Answer DesktopHost::getDayMMdd() {
    time_t now = static_cast<time_t>(eng::Clock::now());
    struct tm local {};
    if (!localtime_r(&now, &local)) return std::nullopt;
    char digits[8];
    std::strftime(digits, sizeof digits, "%m%d", &local);
    return std::string(digits);
}

// This install's player is the only one on the board, so a board with a score ranks 1; "0" means
// no score yet.
Answer DesktopHost::GetMyRank(const std::string& leaderboardId) {
    return std::string(bestScores_.count(leaderboardId) ? "1" : "0");
}

void DesktopHost::OpenURL(const std::string& link) { eng::log("DesktopHost: OpenURL %s", link.c_str()); }

void DesktopHost::ShareSNS(const std::string& text, const std::string& picturePath) {
    eng::log("DesktopHost: ShareSNS \"%s\" with %s", text.c_str(), picturePath.c_str());
    showNotice(say("desktop_shared", "Shared"),
               {text, picturePath.empty() ? say("desktop_no_picture", "without a picture")
                                          : say("desktop_with_picture", "with") + " " + picturePath});
}

// Only records the notification, under its id as the member name. A missing or unusable file is
// replaced by a new object holding just this entry.
void DesktopHost::showLocalNotification(const std::string& text, int delaySeconds, int id) {
    std::string path = dataPath(kNotifications);
    Json json = readJsonObject(path);
    if (!json) json = Json(cJSON_CreateObject(), cJSON_Delete);
    std::string name = std::to_string(id);
    // cJSON adds a member without looking for one of the same name, so the old entry has to go
    // first or the id would be there twice.
    cJSON_DeleteItemFromObjectCaseSensitive(json.get(), name.c_str());
    cJSON* entry = cJSON_AddObjectToObject(json.get(), name.c_str());
    cJSON_AddStringToObject(entry, "text", text.c_str());
    cJSON_AddNumberToObject(entry, "delay", delaySeconds);
    cJSON_AddNumberToObject(entry, "due", static_cast<double>(eng::Clock::now() + delaySeconds));
    writeJson(path, json.get());
}

void DesktopHost::cancelLocalNotification(int id) {
    std::string path = dataPath(kNotifications);
    Json json = readJsonObject(path);
    std::string name = std::to_string(id);
    // Returning here spares a write when there is nothing to cancel.
    if (!json || !cJSON_HasObjectItem(json.get(), name.c_str())) return;
    cJSON_DeleteItemFromObjectCaseSensitive(json.get(), name.c_str());
    writeJson(path, json.get());
}

// A refused save returns before the write, so the slot keeps the bundle it had. Each outcome ends
// in a notice.
void DesktopHost::SaveDataForCloud(const std::string& bundle) {
    if (faults_.cloudRefused) {
        eng::log("DesktopHost: the cloud slot refused a save of %zu bytes", bundle.size());
        showNotice(say("desktop_cloud_save_failed", "Cloud save failed"),
                   {say("desktop_cloud_refused_save", "The cloud slot refused the save")});
        return;
    }
    if (eng::writeFileAtomic(dataPath(kCloudSlot), bundle)) {
        showNotice(say("desktop_cloud_save", "Cloud save"), {say("desktop_cloud_saved", "Saved to the cloud slot") + " (" +
                                                             std::to_string(bundle.size()) + " " +
                                                             say("desktop_bytes", "bytes") + ")"});
    } else {
        showNotice(say("desktop_cloud_save_failed", "Cloud save failed"),
                   {say("desktop_cloud_unwritable", "The cloud slot could not be written")});
    }
}

// Clears the last result along with starting the delay; otherwise the game's poll would take the
// previous load for this one. A call during a load starts the wait over.
void DesktopHost::LoadDataForCloud() {
    cloudLoadLeft_ = kCloudLoadSeconds;
    cloudLoadDone_ = false;
    cloudLoaded_.clear();
}

Answer DesktopHost::CheckLoadDataForCloud() { return std::string(cloudLoadDone_ ? "1" : "0"); }

// Also "nothing_data" while the load is running and after a refused one, so it tells something
// only once CheckLoadDataForCloud answers "1".
Answer DesktopHost::LoadDataSuccess() { return cloudLoaded_.empty() ? std::string("nothing_data") : cloudLoaded_; }

// The id is given out only while signed in, though it stays stored after a sign-out. A new one is
// saved at once so that later runs return the same.
Answer DesktopHost::GetGoogleIdFromJava() {
    if (!signedIn_) return std::string("nothing_data");
    // A file from before ids were kept gets its id now.
    if (playerId_.empty()) {
        playerId_ = NewPlayerId(idSeed_, dataDir_);
        saveGamesService();
    }
    return playerId_;
}

void DesktopHost::GooglePlusLogIn() {
    // A request made while one is pending leaves its countdown alone, so repeated presses don't
    // postpone the sign-in.
    if (signInLeft_ <= 0) signInLeft_ = kSignInSeconds;
}

void DesktopHost::GooglePlusLogOut() {
    // Stops a pending sign-in too; left running, it would sign the player in again a moment later.
    signInLeft_ = 0;
    signedIn_ = false;
    saveGamesService();
}

void DesktopHost::AchievementsClear(const std::string& achievementId) {
    // The insert fails for an achievement already unlocked, so the file is written only for a new
    // one.
    if (achievementId.empty() || !achievements_.insert(achievementId).second) return;
    saveGamesService();
}

void DesktopHost::RecordScore(const std::string& score, const std::string& leaderboardId) {
    char* end = nullptr;
    double value = std::strtod(score.c_str(), &end);
    // Each test catches something else: an empty score ends at its terminator like a good one,
    // "12a" stops at the "a", and "inf" or "nan" parse to the end but are not finite.
    if (score.empty() || *end != '\0' || !std::isfinite(value)) {
        eng::log("DesktopHost: RecordScore ignored a score that is not a number: \"%s\"", score.c_str());
        return;
    }
    auto it = bestScores_.find(leaderboardId);
    // Only a better score goes on, so an equal one starts no save. A board's first score is kept
    // whatever its value.
    if (it != bestScores_.end() && it->second >= value) return;
    bestScores_[leaderboardId] = value;
    // A synced write on the game's thread every hundred kills would stall frames.
    if (scoreSaveLeft_ <= 0) scoreSaveLeft_ = kScoreSaveSeconds;
}

void DesktopHost::ShowLeaderboard() {
    eng::log("DesktopHost: ShowLeaderboard (%zu boards)", bestScores_.size());
    std::vector<std::string> lines;
    for (const auto& [board, best] : bestScores_) {
        char score[32];
        std::snprintf(score, sizeof score, "%.0f", best);
        lines.push_back(serviceName(board) + ": " + say("desktop_rank_best", "rank 1, best") + " " + score);
    }
    if (lines.empty()) lines.push_back(say("desktop_no_score", "No score recorded yet"));
    showNotice(say("desktop_leaderboards", "Leaderboards"), std::move(lines));
}

void DesktopHost::ShowAchievements() {
    eng::log("DesktopHost: ShowAchievements (%zu unlocked)", achievements_.size());
    std::string count = say("desktop_unlocked", "%d unlocked");
    const size_t at = count.find("%d");
    // The number is put in by search and replace, so the catalogue's text is never used as a
    // printf format, and one without %d is shown as it is.
    if (at != std::string::npos) count.replace(at, 2, std::to_string(achievements_.size()));
    std::vector<std::string> lines = {count};
    // Numbered ids in number order: "_2" before "_10".
    std::vector<std::string> ids(achievements_.begin(), achievements_.end());
    std::sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const std::string& id : ids) lines.push_back(serviceName(id));
    showNotice(say("desktop_achievements", "Achievements"), std::move(lines));
}

void DesktopHost::RefreshAd(const std::string& placement) {
    eng::log("DesktopHost: RefreshAd %s", placement.c_str());
}

void DesktopHost::ShowFullAd(const std::string& placement) {
    ++fullAds_;
    eng::log("DesktopHost: ShowFullAd %s", placement.c_str());
}

// Starts a simulated video unless one is running. The finished and earned flags are cleared first,
// so the poll cannot read the previous video's result.
void DesktopHost::ShowVideoAd(const std::string& adType) {
    if (videoShowing()) return;
    videoFinished_ = false;
    videoEarned_ = false;
    if (faults_.noVideo) {
        // Asked all the same: it ends at once, unearned, so the game is not left waiting.
        eng::log("DesktopHost: ShowVideoAd %s: no video to show", adType.c_str());
        videoFinished_ = true;
        return;
    }
    // An early close is a shorter countdown; update then ends it as finished but not earned.
    videoLeft_ = faults_.videoClosedEarly ? kVideoSeconds / 2 : kVideoSeconds;
    eng::log("DesktopHost: ShowVideoAd %s", adType.c_str());
}

void DesktopHost::closeVideo() {
    if (!videoShowing()) return;
    // Zeroing the countdown keeps update from ending this video later as one watched to the end.
    videoLeft_ = 0;
    videoFinished_ = true;
    videoEarned_ = false;
}

void DesktopHost::update(double dt) {
    // Written as a negation so that a NaN step is turned away along with zero and negative ones.
    if (!(dt > 0)) return;
    if (countDown(signInLeft_, dt)) {
        if (faults_.signInFails) {
            eng::log("DesktopHost: the sign-in failed");
        } else {
            signedIn_ = true;
            // A returning player keeps the id; only the first sign-in makes one. A failed sign-in
            // changes nothing and writes nothing.
            if (playerId_.empty()) playerId_ = NewPlayerId(idSeed_, dataDir_);
            saveGamesService();
        }
    }
    if (countDown(cloudLoadLeft_, dt)) {
        std::string slot;
        // The refusal is tested first, so a refused load never reads the file. Refused, unreadable
        // and empty slots all leave cloudLoaded_ empty.
        cloudLoaded_ = !faults_.cloudRefused && eng::readFile(dataPath(kCloudSlot), &slot) ? slot : std::string();
        if (faults_.cloudRefused) eng::log("DesktopHost: the cloud slot refused a load");
        // Set however the load went, since the game polls this flag to learn that the wait is
        // over.
        cloudLoadDone_ = true;
        if (faults_.cloudRefused) {
            showNotice(say("desktop_cloud_load_failed", "Cloud load failed"),
                       {say("desktop_cloud_refused_load", "The cloud slot refused the load")});
        } else {
            showNotice(say("desktop_cloud_load", "Cloud load"),
                       {cloudLoaded_.empty() ? say("desktop_cloud_empty", "The cloud slot is empty")
                                             : say("desktop_cloud_loaded", "Loaded the cloud slot") + " (" +
                                                   std::to_string(cloudLoaded_.size()) + " " +
                                                   say("desktop_bytes", "bytes") + ")"});
        }
    }
    countDown(noticeLeft_, dt);
    // When a sign-in has just saved, this delay is already back at 0, so the file is not written
    // twice in one frame.
    if (countDown(scoreSaveLeft_, dt)) saveGamesService();
    if (countDown(videoLeft_, dt)) {
        videoFinished_ = true;
        videoEarned_ = !faults_.videoClosedEarly;
        if (faults_.videoClosedEarly) eng::log("DesktopHost: the player closed the video early");
    }
}

void DesktopHost::showNotice(std::string title, std::vector<std::string> lines) {
    // A long list would cover the game: the first few lines tell enough.
    constexpr size_t kMaxLines = 5;
    if (lines.size() > kMaxLines) {
        // One row is kept for the summary: of 8 lines the first 4 stay and "and 4 more" makes the
        // fifth row.
        const size_t more = lines.size() - (kMaxLines - 1);
        lines.resize(kMaxLines - 1);
        lines.push_back("and " + std::to_string(more) + " more");
    }
    notice_.title = std::move(title);
    notice_.lines = std::move(lines);
    // Changes with every notice, even when the title and lines are the same as before.
    ++notice_.serial;
    noticeLeft_ = kNoticeSeconds;
}

// Each member is checked by type on its own, so a missing or wrong one keeps its default while the
// rest still load.
void DesktopHost::loadGamesService() {
    Json json = readJsonObject(dataPath(kGamesService));
    if (!json) return;
    signedIn_ = cJSON_IsTrue(cJSON_GetObjectItemCaseSensitive(json.get(), "signedIn"));
    const cJSON* id = cJSON_GetObjectItemCaseSensitive(json.get(), "playerId");
    // An empty id counts as none, so a real one is made when it is next needed.
    if (cJSON_IsString(id) && id->valuestring[0] != '\0') playerId_ = id->valuestring;
    const cJSON* list = cJSON_GetObjectItemCaseSensitive(json.get(), "achievements");
    for (const cJSON* item = cJSON_IsArray(list) ? list->child : nullptr; item; item = item->next) {
        if (cJSON_IsString(item)) achievements_.insert(item->valuestring);
    }
    const cJSON* scores = cJSON_GetObjectItemCaseSensitive(json.get(), "scores");
    for (const cJSON* item = cJSON_IsObject(scores) ? scores->child : nullptr; item; item = item->next) {
        if (cJSON_IsNumber(item) && item->string) bestScores_[item->string] = item->valuedouble;
    }
}

// Scores are the only change written late; the others are saved as they happen, so there is
// nothing to do without a pending score.
void DesktopHost::flush() {
    if (scoreSaveLeft_ > 0) saveGamesService();
}

void DesktopHost::saveGamesService() {
    scoreSaveLeft_ = 0;  // the scores go with every write
    Json json(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddBoolToObject(json.get(), "signedIn", signedIn_);
    if (!playerId_.empty()) cJSON_AddStringToObject(json.get(), "playerId", playerId_.c_str());
    cJSON* list = cJSON_AddArrayToObject(json.get(), "achievements");
    // The array takes ownership of each string, and the whole tree is freed with json at the end.
    for (const std::string& id : achievements_) cJSON_AddItemToArray(list, cJSON_CreateString(id.c_str()));
    cJSON* scores = cJSON_AddObjectToObject(json.get(), "scores");
    for (const auto& [board, value] : bestScores_) cJSON_AddNumberToObject(scores, board.c_str(), value);
    writeJson(dataPath(kGamesService), json.get());
}

}  // namespace host
