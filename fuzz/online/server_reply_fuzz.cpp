// Arbitrary bodies of a server time reply (with status 200, or another status
// when the first byte says so). The game must stay sound: wallets never below
// zero, every record still whole after a save of all.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_game.h"
#include "game/economy/stat_manager.h"
#include "game/online/server_helper.h"
#include "game/persistence/stat_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzzgame::SetUpOnce();
    fuzzgame::Check(ready, "the game did not set up");
    if (size == 0) return 0;
    const long status = data[0] == 0xFF ? 500 : 200;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    eng::clearShownMessageBoxes();
    ServerHelper::getInstance()->ControllServerData(ServerHelper::kCheckTime, status, body);

    const StatData* stat = StatManager::getInstance()->GetStatData();
    fuzzgame::Check(stat != nullptr && stat->nGem >= 0 && stat->nDevil >= 0, "a wallet went below zero");
    Application::SaveDataAll();
    fuzzgame::CheckEveryStoredRecord();
    return 0;
}
