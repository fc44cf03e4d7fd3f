#pragma once
// One running game for any front end: the headless runner and the desktop
// window both boot, step and shut the game down through a GameSession.
//
// Order of use: fill Options (ParseOptions), construct, install the renderer and
// audio backend the front end wants, start(), then stepFrame() once per 1/60 s
// frame, feeding input in between, and shutdown() at the end.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/running-game/running_game.h"
#include "apps/zombie-defence/notice_view.h"

namespace host { class DesktopHost; }

struct Options {
    bool help = false;              // print the usage and exit
    bool version = false;           // print the version and exit
    bool headless = false;
    double seconds = 0.0;           // game time to run (headless); 0 = until quit
    std::string dataDir;            // store folder; empty = the default folder
    std::optional<uint32_t> seed;   // seeds GetRandom; none = unpredictable
    std::optional<int64_t> clock;   // wall clock at start (epoch s); none = system clock
    std::string lang;               // desktop host's language answer; empty = its default
    std::string country;            // desktop host's country answer; empty = its default
    std::string scriptPath;         // timed inputs
    bool dumpRecords = false;
    bool dumpScene = false;
    bool summary = false;           // at exit, one line of what happened
    std::string screenshotPath;     // window: save a screenshot here
    std::string exportSavePath;     // write the save file here, then exit
    bool force = false;             // --export-save may replace an existing file
    std::string importSavePath;     // read the save file into the store, then exit
    double speed = 1.0;             // window: game-time multiplier
    bool fullscreen = false;        // window: start full screen (F11 toggles)
    std::string autoplay;           // "idle", "greedy" or "engaged"; empty = nobody plays
    std::string reportPath;         // headless: balance report (CSV) written here
    bool verbose = false;           // every log line on stderr, not only errors
    std::string server;             // game server base address, ending in "/"; empty = offline
    std::string serverCa;           // an extra certificate authority for the game server
    std::string hostFaults;         // the desktop host's simulated failures (ParseHostFaults)
};

// The environment variable that names the game server when --server does not.
constexpr const char* kServerEnv = "ZD_GAME_SERVER";

// Picks the game server address: --server, else the environment's value (may be
// null). The address must be https, or http to a loopback host; it is stored
// with a trailing "/". False with a reason in *error for an address it refuses.
bool ChooseServer(Options* options, const char* environmentValue, std::string* error);

// The data folder used when --data-dir is not given:
// $XDG_DATA_HOME/zombie-defence, else ~/.local/share/zombie-defence.
std::string DefaultDataDir();

// A whole text that is a finite decimal number ("2", "-1.5", "+60").
bool ParseFiniteNumber(const std::string& text, double* out);

// SIGTERM and SIGINT ask the game to quit the way closing its window does (to
// the background, so everything is saved, then exit 0). The handler only sets a
// flag that quitRequested() reads between frames; a second signal kills at once.
void InstallQuitSignals();

// The usage text printed by --help, the line printed by --version, and what a
// refused command line prints on standard error (exit 2).
std::string UsageText();
std::string VersionText();
std::string RefusalText(const std::string& error);

// Parses the command line (argv[0] is the program): --name VALUE and
// --name=VALUE alike. On failure returns false with a one-line reason in
// *error; nothing is written anywhere.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);

// The language code of the locale, for a desktop player's game without --lang:
// LC_ALL, else LC_MESSAGES, else LANG, the first one set ("ko_KR.UTF-8" is
// "ko"); "" for none, or for "C" and "POSIX".
std::string LanguageFromEnvironment();

class GameSession {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    // The game's message boxes show on top of the scene like the host's
    // notices, this long each, one after another, before the host's.
    static constexpr double kMessageSeconds = 8.0;

    explicit GameSession(const Options& options);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Makes the data folder, opens the store in it, installs the desktop host and
    // the clock, seeds the random source and runs the launch sequence. False with
    // a reason in *error when the folder or the store cannot be opened.
    bool start(std::string* error);
    // Only the first steps of start(): the data folder, the store, the desktop
    // host and the clock, without the game (for work on the store alone).
    bool openStore(std::string* error);

    // One 1/60 s frame: the host's notice is put on the scene, then the game
    // steps (RunningGame::step).
    // draw false: the frame is not drawn (a front end catching up draws only
    // the last frame it steps; drawing never changes the game).
    void stepFrame(bool draw = true);
    double gameTime() const { return gameTime_; }
    int64_t frameCount() const { return frames_; }

    // Input, in design points (394 x 700, origin bottom left), and the trips
    // away, under RunningGame's rules.
    void touchBegan(float x, float y) { game_.touchBegan(x, y); }
    void touchMoved(float x, float y) { game_.touchMoved(x, y); }
    void touchEnded(float x, float y) { game_.touchEnded(x, y); }
    void backKey() { game_.backKey(); }

    // Going away also writes out what the desktop host keeps in its files.
    void enterBackground();
    void enterForeground() { game_.enterForeground(); }
    bool inBackground() const { return game_.inBackground(); }
    // Moves the wall clock (forwards or back) without stepping game time.
    void moveClock(double delta);

    // Goes to the background (so every record is saved) unless already there.
    void shutdown();
    // The game asked to close (host GoFinishClose), or a quit signal came.
    bool quitRequested() const;

    const Options& options() const { return options_; }
    const std::string& dataDir() const { return dataDir_; }
    host::DesktopHost* desktopHost() { return host_.get(); }

    // What the options ask to print at the end of a run, after shutdown(), in
    // this order: the records, the scene, the summary. Every front end prints it.
    std::vector<std::string> EndOfRunLines() const;
    // One line per save key in save-all order: key, a space, the decoded JSON.
    std::vector<std::string> DumpRecords() const;
    // The running scene's node tree, one node per line, indented by depth.
    std::vector<std::string> DumpScene() const;
    // "stage S (best B), kills K, gold G, gems M, devil D" from the records.
    std::string Summary() const;
    // After shutdown(): why the run's last save did not reach the store, or ""
    // when it did.
    std::string LastSaveFailure() const;

private:
    Options options_;
    std::string dataDir_;
    std::unique_ptr<host::DesktopHost> host_;
    RunningGame game_;
    NoticeView noticeView_;
    std::deque<host::DesktopHost::Notice> messages_;
    double messageLeft_ = 0.0;
    int messageSerial_ = 0;
    double gameTime_ = 0.0;
    int64_t frames_ = 0;
    bool storeOpen_ = false;
};

// What every front end returns at the end of a run, after shutdown(): rc, or 1
// with the reason on standard error when the last save did not reach the store.
int ExitCodeAfterLastSave(const GameSession& session, int rc);
