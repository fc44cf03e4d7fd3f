/*
 * Runs one game from opening its store to the last save, with or without a window. start checks
 * the assets, opens the store and starts the application; stepFrame then advances it by a fixed
 * time step, and shutdown settles network replies and flushes what is to be kept. Much of the
 * state lives in process-wide singletons (settings store, clock, director, HTTP client, host),
 * which openStore and start set up before the application starts. The dump methods and
 * LastSaveFailure only read that state, for reporting when a run ends.
 */
#include "apps/zombie-defence/game_session.h"

#include "apps/zombie-defence/asset_root.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "engine/core/director.h"
#include "engine/core/file_utils.h"
#include "engine/core/label.h"
#include "engine/core/sprite.h"
#include "engine/platform/headless/headless_renderer.h"
#include "engine/services/clock.h"
#include "engine/services/http_client.h"
#include "engine/services/message_box.h"
#include "engine/services/settings_store.h"
#include "game/app/application.h"
#include "game/common/kestu_common.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/stat_manager.h"
#include "game/persistence/game_logic_data.h"
#include "game/persistence/stat_data.h"
#include "game/persistence/game_data.h"
#include "host/desktop_host.h"

namespace {

// A signal handler may write only a few kinds of object, and this is one of them, so the handler
// just sets the flag and quitRequested reads it later from ordinary code.
volatile std::sig_atomic_t gQuitSignalled = 0;

extern "C" void OnQuitSignal(int) { gQuitSignalled = 1; }

// %g keeps six significant digits and drops trailing zeros: 12.50 gives "12.5" and 1234567 gives
// "1.23457e+06".
std::string FormatNumber(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

// One line of text: line breaks and quotes escaped.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out + "\"";
}

// Walks the tree parent first, adding one line a node and two spaces of indent a level, so the
// nesting can be read back from the text. At most one of picture or text is added, for the first
// type that matches.
void DumpNode(const eng::Node* node, int depth, std::vector<std::string>* lines) {
    std::ostringstream line;
    line << std::string(static_cast<size_t>(depth) * 2, ' ') << node->typeName() << " tag=" << node->getTag()
         << " z=" << node->getLocalZOrder() << " pos=(" << FormatNumber(node->getPositionX()) << ","
         << FormatNumber(node->getPositionY()) << ") size=(" << FormatNumber(node->getContentSize().width) << ","
         << FormatNumber(node->getContentSize().height) << ") opacity=" << static_cast<int>(node->getOpacity());
    if (const auto* sprite = dynamic_cast<const eng::Sprite*>(node)) {
        line << " picture=" << Quote(sprite->getPictureName());
    } else if (const auto* nine = dynamic_cast<const eng::Scale9Sprite*>(node)) {
        line << " picture=" << Quote(nine->getPictureName());
    } else if (const auto* label = dynamic_cast<const eng::Label*>(node)) {
        line << " text=" << Quote(label->getString());
    }
    lines->push_back(line.str());
    for (const auto& child : node->getChildren()) DumpNode(child.get(), depth + 1, lines);
}

}  // namespace

void InstallQuitSignals() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;  // a second signal takes the default way out
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

GameSession::GameSession(const Options& options) : options_(options) {}

// shutdown comes first because it still needs the host. The presenter captures this session, so it
// is taken away before the object goes, and the host is uninstalled only while it is still this
// session's own, so one installed later by someone else stays.
GameSession::~GameSession() {
    shutdown();
    if (game_.started()) eng::setMessageBoxPresenter(nullptr);
    if (host_ && &host::current() == host_.get()) host::install(nullptr);
}

// The checks that can fail come before the application starts: on false the reason is in *error,
// when that is given, and the game has not been started. The asset check stands before openStore,
// so a broken installation leaves the player's store untouched.
bool GameSession::start(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = why;
        return false;
    };
    if (game_.started()) return fail("the game is already running");
    // A game with no pictures or texts would play on unseen, and save that.
    if (const std::string problem = AssetProblem(FindAssetRoot()); !problem.empty()) return fail(problem);
    if (!openStore(error)) return false;

    if (options_.seed) KestuCommon::getInstance()->SetRandomSeed(*options_.seed);
    if (!options_.server.empty()) {
        // The links are copied, changed in one field and put back, so the other links keep their
        // values.
        GameLinks links = KestuCommon::getInstance()->GetLinks();
        links.gameServer = options_.server;
        KestuCommon::getInstance()->SetLinks(links);
    }
    eng::HttpClient::instance().setCaFile(options_.serverCa);

    eng::Director* director = eng::Director::getInstance();
    // A renderer that is already set is kept; only a run without one gets the headless renderer.
    if (director->getRenderer() == nullptr) director->setRenderer(std::make_unique<eng::HeadlessRenderer>());

    eng::setMessageBoxPresenter([this](const std::string& message, const std::string& title) {
        // Only a message that arrives at an empty queue starts the timer. A later one waits behind
        // it, and stepFrame gives it a full period once the one before is gone.
        if (messages_.empty()) messageLeft_ = kMessageSeconds;
        // Below zero, so a message never shares a serial with a host notice.
        messages_.push_back({title, {message}, --messageSerial_});
    });
    game_.start(std::make_unique<Application>());
    return true;
}

// Sets up the store, clock, file paths and host without starting the game. storeOpen_ is set only
// at the very end, so a call after success does nothing and a call after a failure tries
// everything again.
bool GameSession::openStore(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = why;
        return false;
    };
    if (storeOpen_) return true;
    dataDir_ = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
    std::error_code ec;
    // Owner only: the store holds the player's ids. A folder that was there keeps its mode.
    if (std::filesystem::create_directories(dataDir_, ec))
        std::filesystem::permissions(dataDir_, std::filesystem::perms::owner_all, ec);
    if (ec || !std::filesystem::is_directory(dataDir_))
        return fail("cannot create the data folder " + dataDir_ + (ec ? ": " + ec.message() : ""));
    if (!eng::SettingsStore::instance().openRecovering(dataDir_ + "/settings.db"))
        return fail("cannot open the store in " + dataDir_);

    // The clock option, when given, replaces the system time as the starting point, so a run can
    // begin at a chosen moment.
    eng::Clock::set(options_.clock.value_or(static_cast<int64_t>(std::time(nullptr))));

    eng::FileUtils* files = eng::FileUtils::getInstance();
    // The root must be set before the host is made, since the host is given it back through
    // getAssetRoot.
    files->setAssetRoot(FindAssetRoot());
    files->setWritablePath(dataDir_);
    host_ = std::make_unique<host::DesktopHost>(files->getAssetRoot(), dataDir_);
    if (!options_.lang.empty()) host_->setLanguage(options_.lang);
    if (!options_.country.empty()) host_->setCountry(options_.country);
    host::HostFaults faults;
    // The faults are applied only when the option parses; otherwise the host is left as it was
    // built.
    if (host::ParseHostFaults(options_.hostFaults, &faults, nullptr)) host_->setFaults(faults);
    if (options_.seed) host_->setPlayerIdSeed(*options_.seed);
    host::install(host_.get());
    eng::Application::setCurrentLanguageCode(options_.lang.empty() ? "en" : options_.lang);
    storeOpen_ = true;
    return true;
}

// Advances the game by exactly kFrameSeconds however much real time has passed; a caller that
// wants real speed must choose how many steps to run. Queued messages are shown ahead of the
// host's own notice.
void GameSession::stepFrame(bool draw) {
    if (!game_.started()) return;
    noticeView_.update(messages_.empty() ? host_->notice() : &messages_.front());
    // Headless runs repeat: a reply lands at the start of the frame after its request.
    if (options_.headless) eng::HttpClient::instance().finishPending();
    game_.step(kFrameSeconds, draw);
    // The time left runs down only while a message is queued. Repeated subtraction leaves rounding
    // errors, so half a frame is allowed for: with 3 seconds at 60 frames a second, a remainder of
    // 0.000001 after 180 steps ends the message there and not one frame later.
    if (!messages_.empty() && (messageLeft_ -= kFrameSeconds) <= kFrameSeconds / 2) {
        messages_.pop_front();
        messageLeft_ = kMessageSeconds;
    }
    ++frames_;
    // Multiplying the frame count, not adding up steps, keeps rounding errors from piling up in
    // long runs.
    gameTime_ = static_cast<double>(frames_) * kFrameSeconds;
}

void GameSession::enterBackground() {
    // The host is flushed only when the game reports that it did go to the background.
    if (game_.enterBackground() && host_) host_->flush();
}

void GameSession::moveClock(double delta) {
    eng::Clock::advance(delta);
}

void GameSession::shutdown() {
    if (!game_.started()) return;
    // A reply still on its way is applied before the last save, and the
    // background's upload is sent before the program ends.
    eng::HttpClient& http = eng::HttpClient::instance();
    http.finishPending();
    enterBackground();
    http.finishPending();
    // Flushed after both waits, so that changes made by the last replies are written too.
    eng::SettingsStore::instance().flush();
    if (host_) host_->flush();  // also when the run ends already in the background
}

// Either a signal or the host can ask for the end; the host is tested for null because it does not
// exist before openStore.
bool GameSession::quitRequested() const {
    return gQuitSignalled != 0 || (host_ && host_->quitRequested());
}

std::vector<std::string> GameSession::EndOfRunLines() const {
    std::vector<std::string> lines;
    if (options_.dumpRecords) lines = DumpRecords();
    if (options_.dumpScene) {
        const std::vector<std::string> scene = DumpScene();
        lines.insert(lines.end(), scene.begin(), scene.end());
    }
    if (options_.summary) lines.push_back(Summary());
    return lines;
}

// An empty string means the last save is on disk. With no trouble reported, writes that are still
// pending count as a failure too.
std::string GameSession::LastSaveFailure() const {
    const eng::SettingsStore& store = eng::SettingsStore::instance();
    const std::string where = dataDir_ + "/settings.db";
    switch (store.trouble()) {
        case eng::SettingsStore::Trouble::None:
            return store.pendingCount() == 0 ? "" : "the last save did not reach " + where;
        case eng::SettingsStore::Trouble::NoSpace:
            return "the last save failed: no space left for " + where + "; it holds the last save that succeeded";
        case eng::SettingsStore::Trouble::CannotWrite:
            return "the last save failed: " + where + " cannot be written; it holds the last save that succeeded";
    }
    return "";
}

// A failed save turns any exit code into 1, even one that was already an error; otherwise rc
// passes through unchanged.
int ExitCodeAfterLastSave(const GameSession& session, int rc) {
    const std::string why = session.LastSaveFailure();
    if (why.empty()) return rc;
    std::fprintf(stderr, "zombie-defence: %s\n", why.c_str());
    return 1;
}

std::vector<std::string> GameSession::DumpRecords() const {
    std::vector<std::string> lines;
    for (const std::string* key : SAVE_KEYS_IN_LOAD_ORDER)
        lines.push_back(*key + " " + GameData::getInstance()->GetDataStr(*key));
    return lines;
}

std::vector<std::string> GameSession::DumpScene() const {
    std::vector<std::string> lines;
    // With no running scene the result is an empty list.
    if (const eng::Node* scene = eng::Director::getInstance()->getRunningScene()) DumpNode(scene, 0, &lines);
    return lines;
}

// Data that is not there yet prints as zeros. %.0f rounds to whole numbers, and snprintf cuts the
// line at 159 characters.
std::string GameSession::Summary() const {
    const GameLogicData* logic = GameLogicManager::getInstance()->GetGameLogicData();
    const StatData* stat = StatManager::getInstance()->GetStatData();
    char line[160];
    std::snprintf(line, sizeof line, "stage %d (best %d), kills %.0f, gold %.0f, gems %d, devil %d",
                  logic ? logic->nStage : 0, logic ? logic->nBestStage : 0, stat ? stat->nDestroyZ : 0.0,
                  stat ? stat->nGold : 0.0, stat ? stat->nGem : 0, stat ? stat->nDevil : 0);
    return line;
}
