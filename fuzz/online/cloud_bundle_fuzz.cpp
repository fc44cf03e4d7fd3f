// Arbitrary cloud bundles. Applied or refused, the store must stay whole, and a
// refused bundle must change nothing at all.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_game.h"

namespace {

std::vector<std::string> StoredTexts() {
    std::vector<std::string> texts;
    for (const std::string* key : SAVE_KEYS_IN_LOAD_ORDER) texts.push_back(GameData::getInstance()->GetDataStr(*key));
    return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzzgame::SetUpOnce();
    fuzzgame::Check(ready, "the game did not set up");
    const std::string bundle(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> before = StoredTexts();
    if (Application::LoadDataByCloud(bundle)) {
        Application::InitSetting();
        fuzzgame::CheckEveryStoredRecord();
    } else {
        fuzzgame::Check(StoredTexts() == before, "a refused bundle changed the store");
    }
    return 0;
}
