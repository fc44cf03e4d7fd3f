#include "apps/zombie-defence/headless_runner.h"

#include <cmath>
#include <ctime>
#include <iostream>

#include "apps/zombie-defence/script.h"

int RunHeadless(const Options& options) {
    Script script;
    std::string error;
    if (!options.scriptPath.empty() && !script.Load(options.scriptPath, &error)) {
        std::cerr << "zombie-defence: " << error << "\n";
        return 2;
    }
    const int64_t clockAtStart = options.clock.value_or(static_cast<int64_t>(std::time(nullptr)));
    if (!script.CheckClock(clockAtStart, &error)) {
        std::cerr << "zombie-defence: " << options.scriptPath << ": " << error << "\n";
        return 2;
    }

    GameSession session(options);
    if (!session.start(&error)) {
        std::cerr << "zombie-defence: " << error << "\n";
        return 1;
    }
    const long long frames = std::llround(options.seconds / GameSession::kFrameSeconds);
    for (long long i = 0; i < frames && !session.quitRequested(); ++i) {
        script.RunDue(session.gameTime(), &session);
        session.stepFrame();
    }
    script.RunDue(session.gameTime(), &session);
    session.shutdown();

    if (options.dumpRecords) {
        for (const std::string& line : session.DumpRecords()) std::cout << line << "\n";
    }
    if (options.dumpScene) {
        for (const std::string& line : session.DumpScene()) std::cout << line << "\n";
    }
    std::cout.flush();
    return 0;
}
