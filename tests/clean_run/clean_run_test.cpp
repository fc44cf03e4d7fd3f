// A whole headless run makes no call the engine refuses: the scripted first
// session, and ten minutes of an engaged player's taps, through the runner's
// own loop.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "apps/zombie-defence/game_session.h"
#include "apps/zombie-defence/headless_runner.h"
#include "engine/services/context.h"
#include "engine/services/log.h"
#include "tests/engine_services/temp_dir.h"

namespace {

struct HeadlessRun {
    const char* name;
    double seconds;
    const char* script;    // under the source tree; "" for none
    const char* autoplay;  // "" for nobody
};

void PrintTo(const HeadlessRun& run, std::ostream* os) { *os << run.name; }

class CleanRunTest : public testing::TestWithParam<HeadlessRun> {};

TEST_P(CleanRunTest, RefusesNoEngineCall) {
    const HeadlessRun& run = GetParam();
    eng::Context engine;
    std::vector<std::string> log;
    eng::setLogSink([&log](const std::string& line) { log.push_back(line); });
    zdtest::TempDir dir;
    Options options;
    options.headless = true;
    options.seconds = run.seconds;
    options.seed = 7;
    options.clock = 1800000000;
    options.dataDir = dir.path("data");
    if (*run.script) options.scriptPath = std::string(ZD_SOURCE_DIR) + "/" + run.script;
    options.autoplay = run.autoplay;

    ASSERT_EQ(RunHeadless(options), 0);
    std::string caught;
    for (const std::string& line : engine.misuses().lines()) caught += "\n  " + line;
    EXPECT_EQ(engine.misuses().count(), 0u) << caught;
}

INSTANTIATE_TEST_SUITE_P(Runs, CleanRunTest,
                         testing::Values(HeadlessRun{"FirstSession", 120, "scripts/first-session.txt", ""},
                                         HeadlessRun{"EngagedPlay", 600, "", "engaged"}),
                         [](const testing::TestParamInfo<HeadlessRun>& info) { return std::string(info.param.name); });

}  // namespace
