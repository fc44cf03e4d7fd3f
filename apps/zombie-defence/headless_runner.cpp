/*
 * Runs the game for a set span of game time with no window. Whatever refuses the run with code 2
 * (the script, its screenshot lines, the report file) is settled before the session starts; a
 * failed start returns 1. In each frame the script acts first, then the player, then the game
 * steps and the report looks at the result. A quit request ends the loop early.
 */
#include "apps/zombie-defence/headless_runner.h"

#include <cmath>
#include <iostream>
#include <memory>

#include "apps/zombie-defence/autoplay.h"
#include "apps/zombie-defence/play_report.h"
#include "apps/zombie-defence/script.h"
#include "engine/services/audio.h"

int RunHeadless(const Options& options, const std::string& whyNoPixels) {
    Script script;
    std::string error;
    if (!LoadScript(options, &script, &error)) {
        std::cerr << "zombie-defence: " << error << "\n";
        return 2;
    }
    if (const ScriptStep* shot = script.FirstScreenshot()) {
        std::cerr << "zombie-defence: " << options.scriptPath << ": line " << shot->line
                  << ": cannot take a screenshot: " << whyNoPixels << "\n";
        return 2;
    }

    PlayReport report;
    if (!options.reportPath.empty() && !report.Open(options.reportPath, &error)) {
        std::cerr << "zombie-defence: " << error << "\n";
        return 2;
    }
    std::unique_ptr<AutoPlayer> player;
    AutoplayPolicy policy;
    if (ParseAutoplayPolicy(options.autoplay, &policy)) player = std::make_unique<AutoPlayer>(policy);

    // Nobody listens, and a recording of every effect would grow all run long.
    eng::Audio::instance().setBackend(std::make_unique<eng::SilentAudioBackend>());
    GameSession session(options);
    if (!session.start(&error)) {
        std::cerr << "zombie-defence: " << error << "\n";
        return 1;
    }
    // Rounded, since dividing by the inexact 1/60 can land just beside a whole number: 60 s gives
    // 3600 frames. Zero seconds gives none, yet the game still starts and shuts down.
    const long long frames = std::llround(options.seconds / GameSession::kFrameSeconds);
    for (long long i = 0; i < frames && !session.quitRequested(); ++i) {
        script.RunDue(session.gameTime(), &session);
        if (player) player->BeforeFrame(&session);
        session.stepFrame();
        report.AfterFrame(session);
    }
    // Script steps that came due during the last frame run here, while the game is still up.
    script.RunDue(session.gameTime(), &session);
    session.shutdown();
    report.Close(session);

    for (const std::string& line : session.EndOfRunLines()) std::cout << line << "\n";
    std::cout.flush();
    return ExitCodeAfterLastSave(session, 0);
}
