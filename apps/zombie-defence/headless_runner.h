#pragma once
// The headless runner: the whole game with no window, for scripted runs,
// debugging and outside checks. Returns the process exit code: 0 done, 1 the
// game could not start, 2 a bad script (reported before anything is written).
// It draws no pixels, so a script's screenshot lines are refused (code 2), with
// `whyNoPixels` as the reason.
#include <string>

#include "apps/zombie-defence/game_session.h"

int RunHeadless(const Options& options,
                const std::string& whyNoPixels = "the headless runner draws no pixels (run without --headless)");
