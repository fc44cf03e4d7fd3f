// Arbitrary save files. With the first byte odd the rest is taken as a save
// file's body and given the checksum it needs, so the records themselves are
// fuzzed; with it even, the bytes are imported as they are. A refused file
// changes nothing; an imported one leaves every record whole.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_game.h"
#include "game/persistence/save_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzzgame::SetUpOnce();
    fuzzgame::Check(ready, "the game did not set up");
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        char line[32];
        std::snprintf(line, sizeof line, "checksum %08x\n", SaveFileChecksum(text));
        text += line;
    }
    std::vector<std::string> before;
    for (const std::string* key : SAVE_KEYS_IN_LOAD_ORDER) before.push_back(GameData::getInstance()->GetDataStr(*key));
    std::string error;
    const bool checked = CheckSaveText(text, &error);
    const bool imported = ImportSaveText(text, &error);
    fuzzgame::Check(checked == imported, "the check and the import disagree");
    if (imported) {
        fuzzgame::CheckEveryStoredRecord();
        std::string exported;
        fuzzgame::Check(ExportSaveText(&exported, &error), "an imported save does not export");
    } else {
        std::vector<std::string> after;
        for (const std::string* key : SAVE_KEYS_IN_LOAD_ORDER) after.push_back(GameData::getInstance()->GetDataStr(*key));
        fuzzgame::Check(after == before, "a refused save file changed the store");
    }
    return 0;
}
