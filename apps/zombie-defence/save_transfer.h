#pragma once
// --export-save and --import-save: the store to a save file and back, without
// running the game. Exit codes: 0 done, 1 the store cannot be opened, 2 the file
// cannot be written or is refused (said on standard error; nothing changed).
#include "apps/zombie-defence/game_session.h"

int RunExportSave(const Options& options);
int RunImportSave(const Options& options);
