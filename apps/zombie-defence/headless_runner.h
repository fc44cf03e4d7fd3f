#pragma once
// The headless runner: the whole game with no window, for scripted runs,
// debugging and outside checks. Returns the process exit code: 0 done, 1 the
// game could not start, 2 a bad script (reported before anything is written).
#include "apps/zombie-defence/game_session.h"

int RunHeadless(const Options& options);
