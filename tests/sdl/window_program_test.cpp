// The program as a player starts it: in its window (under SDL's off-screen
// video, so no display is needed) and with --screenshot. What it says on the
// terminal, what it prints at the end, what it refuses before anything runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/sdl/sdl_audio.h"
#include "engine/services/log.h"
#include "tests/app/program_run.h"

namespace fs = std::filesystem;

namespace {

// Off-screen video, SDL's own software renderer and no desktop bus: nothing
// that keeps memory to the end of the process for the leak checker.
const std::vector<std::string> kOffscreen = {"SDL_VIDEODRIVER=offscreen", "SDL_RENDER_DRIVER=software",
                                             "SDL_FRAMEBUFFER_ACCELERATION=0", "DBUS_SESSION_BUS_ADDRESS=disabled:"};

const char* kNoSound = "audio: no audio device; sounds are silent\n";

// Whether SDL opens an audio device through ALSA here, asked as the game asks.
bool AlsaOpensADevice() {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    const std::string previous = before != nullptr ? before : "";
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    eng::LogSink sink = eng::setLogSink([](const std::string&) {});
    bool open = false;
    {
        eng::sdl::SdlAudioBackend probe;
        open = probe.deviceOpen();
    }
    eng::setLogSink(sink);
    if (before != nullptr) {
        setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    return open;
}

class WindowProgramTest : public testing::Test {
protected:
    void SetUp() override {
        root_ = (fs::temp_directory_path() / ("zd_window_program_" + std::to_string(::getpid()) + "_" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name()))
                    .string();
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    std::string WriteScript(const std::string& name, const std::string& text) {
        const std::string path = root_ + "/" + name;
        std::ofstream(path) << text;
        return path;
    }

    // Plays the window until its script's screenshot at 1 s is written, then
    // ends it as a player's Ctrl-C does (at most two minutes of waiting).
    zdtest::ProgramResult PlayTheWindow(std::vector<std::string> args, const std::vector<std::string>& environment) {
        const std::string shot = root_ + "/window.png", out = root_ + "/out.txt", err = root_ + "/err.txt";
        args.insert(args.end(), {"--speed", "4", "--data-dir", root_ + "/window-data", "--script",
                                 WriteScript("window-script.txt", "1 screenshot " + shot + "\n")});
        zdtest::ProgramResult r;
        // Else the last run's screenshot line would be read as this one's.
        fs::remove(out);
        const pid_t pid = zdtest::SpawnProgram(ZD_PROGRAM, args, out, err, environment);
        if (pid <= 0) return r;
        int status = 0;
        bool ended = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        for (;;) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            const bool shot = zdtest::ReadText(out).find("screenshot: ") != std::string::npos;
            if (shot || std::chrono::steady_clock::now() > deadline) break;
            usleep(50 * 1000);
        }
        if (!ended) {
            kill(pid, SIGTERM);
            waitpid(pid, &status, 0);
        }
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = zdtest::SplitLines(zdtest::ReadText(out));
        r.err = zdtest::ReadText(err);
        return r;
    }

    std::string root_;
};

// Where there is no sound card the terminal shows the game's one line, without
// --verbose too, and none of ALSA's own; with --verbose ALSA's words come as
// the game's log lines, with SDL's reason.
TEST_F(WindowProgramTest, WithoutASoundCardOneLineSaysSoAndALSAWritesNothing) {
    if (AlsaOpensADevice()) GTEST_SKIP() << "ALSA opens an audio device on this machine: there is no silence to see";
    std::vector<std::string> environment = kOffscreen;
    environment.push_back("SDL_AUDIODRIVER=alsa");
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "quiet");
        const zdtest::ProgramResult r =
            PlayTheWindow(verbose ? std::vector<std::string>{"--verbose"} : std::vector<std::string>{}, environment);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_FALSE(r.out.empty()) << r.err;
        EXPECT_EQ(r.out[0].rfind("screenshot: ", 0), 0u) << "the window played";
        EXPECT_EQ(zdtest::CountOf(r.err, "ALSA lib"), 0u) << r.err;
        EXPECT_EQ(zdtest::CountOf(r.err, kNoSound), 1u) << r.err;
        if (verbose) {
            EXPECT_NE(r.err.find("audio: SDL opens none: ALSA"), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.err, kNoSound);
        }
    }
}

// --dump-records, --dump-scene and --summary print at the end of every kind of
// run, as the headless runner prints them: the off-screen run of a seeded game
// prints the very lines the headless run does, after its screenshot's.
TEST_F(WindowProgramTest, TheDumpsPrintAtTheEndOfAScreenshotAndAWindowRun) {
    const std::string run = " --seconds 3 --seed 2 --clock 1700000000 --dump-records --dump-scene --summary";
    const std::string program = std::string(ZD_PROGRAM);
    const zdtest::ProgramResult headless =
        zdtest::RunProgram(program + " --headless --data-dir " + root_ + "/headless" + run, root_ + "/err.txt");
    ASSERT_EQ(headless.exitCode, 0) << headless.err;
    const size_t records = 11;
    ASSERT_GT(headless.out.size(), records + 1);
    EXPECT_EQ(headless.out[records].rfind("Scene ", 0), 0u);
    EXPECT_EQ(headless.out.back().rfind("stage ", 0), 0u);

    const std::string shot = root_ + "/shot.png";
    const zdtest::ProgramResult screenshot = zdtest::RunProgram(
        program + " --screenshot " + shot + " --data-dir " + root_ + "/screenshot" + run, root_ + "/err.txt");
    ASSERT_EQ(screenshot.exitCode, 0) << screenshot.err;
    std::vector<std::string> expected = headless.out;
    expected.insert(expected.begin(), "screenshot: " + shot);
    EXPECT_EQ(screenshot.out, expected);

    std::vector<std::string> environment = kOffscreen;
    environment.push_back("SDL_AUDIODRIVER=dummy");
    const zdtest::ProgramResult window = PlayTheWindow({"--dump-records", "--dump-scene", "--summary"}, environment);
    ASSERT_EQ(window.exitCode, 0) << window.err;
    ASSERT_GT(window.out.size(), records + 2) << window.err;
    EXPECT_EQ(window.out[0].rfind("screenshot: ", 0), 0u);
    for (size_t i = 0; i < records; ++i) {
        const std::string key = headless.out[i].substr(0, headless.out[i].find(' ') + 1);
        EXPECT_EQ(window.out[1 + i].rfind(key, 0), 0u) << window.out[1 + i];
    }
    EXPECT_EQ(window.out[1 + records].rfind("Scene ", 0), 0u);
    EXPECT_EQ(window.out.back().rfind("stage ", 0), 0u);
}

// A script that is a folder or no file at all is refused before the window or
// the off-screen run starts: exit 2, the reason, nothing written.
TEST_F(WindowProgramTest, AScriptThatIsNoReadableFileIsRefusedBeforeAnythingRuns) {
    std::string environment;
    for (const std::string& setting : kOffscreen) environment += setting + " ";
    const std::string data = root_ + "/data";
    const struct {
        std::string mode, script, reason;
    } cases[] = {
        {"", root_, "Is a directory"},
        {"", root_ + "/missing.txt", "No such file or directory"},
        {"--screenshot " + root_ + "/shot.png --seconds 1", root_, "Is a directory"},
        {"--screenshot " + root_ + "/shot.png --seconds 1", root_ + "/missing.txt", "No such file or directory"},
    };
    for (const auto& c : cases) {
        const std::string args = c.mode + " --script " + c.script + " --data-dir " + data;
        const zdtest::ProgramResult r = zdtest::RunProgram(environment + ZD_PROGRAM + " " + args, root_ + "/err.txt");
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_EQ(r.err, "zombie-defence: cannot read script " + c.script + ": " + c.reason + "\n") << args;
        EXPECT_TRUE(r.out.empty()) << args;
        EXPECT_FALSE(fs::exists(data)) << args;
        EXPECT_FALSE(fs::exists(root_ + "/shot.png")) << args;
    }
}

}  // namespace

namespace {

// --seconds and --report work in the window as in a headless run: the window
// ends by itself after that much game time, with the report's rows and the
// summary the headless run of the same seed prints.
TEST_F(WindowProgramTest, TheWindowPlaysItsSecondsAndWritesItsReport) {
    const std::string run = " --seconds 3 --seed 2 --clock 1700000000 --summary --report ";
    const zdtest::ProgramResult headless = zdtest::RunProgram(
        std::string(ZD_PROGRAM) + " --headless --data-dir " + root_ + "/headless" + run + root_ + "/headless.csv",
        root_ + "/err.txt");
    ASSERT_EQ(headless.exitCode, 0) << headless.err;

    const std::string out = root_ + "/out.txt", err = root_ + "/window-err.txt";
    const std::vector<std::string> args = {"--speed", "8", "--data-dir", root_ + "/window", "--seconds", "3",
                                           "--seed", "2", "--clock", "1700000000", "--summary",
                                           "--report", root_ + "/window.csv"};
    const pid_t pid = zdtest::SpawnProgram(ZD_PROGRAM, args, out, err, kOffscreen);
    ASSERT_GT(pid, 0);
    int status = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!(ended = waitpid(pid, &status, WNOHANG) == pid) && std::chrono::steady_clock::now() < deadline)
        usleep(50 * 1000);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended) << "the window did not end after its --seconds";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << zdtest::ReadText(err);
    EXPECT_EQ(zdtest::SplitLines(zdtest::ReadText(out)), headless.out);
    EXPECT_EQ(zdtest::ReadText(root_ + "/window.csv"), zdtest::ReadText(root_ + "/headless.csv"));
}

}  // namespace
