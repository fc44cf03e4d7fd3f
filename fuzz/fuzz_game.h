#pragma once
// What the game-level fuzz targets share: a store in memory, a host whose
// encoder is the identity, a fixed clock, quiet logs, every record loaded.
#include <cstdlib>
#include <string>

#include "engine/services/clock.h"
#include "engine/services/log.h"
#include "engine/services/message_box.h"
#include "engine/services/settings_store.h"
#include "game/app/application.h"
#include "game/common/kestu_common.h"
#include "game/persistence/data_interface.h"
#include "host/host_activity.h"

namespace fuzzgame {

class IdentityHost : public host::HostActivity {
public:
    host::Answer Encode_data(const std::string& text) override { return text; }
    host::Answer Decode_data(const std::string& text) override { return text; }
};

inline bool SetUpOnce() {
    static IdentityHost host;
    host::install(&host);
    eng::setLogSink([](const std::string&) {});
    eng::Clock::set(1700000000);
    KestuCommon::getInstance()->SetRandomSeed(1);
    if (!eng::SettingsStore::instance().open(":memory:")) return false;
    Application::InitSetting();
    return true;
}

[[noreturn]] inline void Fail(const char* what) {
    eng::setLogSink({});
    eng::log("fuzz: %s", what);
    std::abort();
}

inline void Check(bool ok, const char* what) {
    if (!ok) Fail(what);
}

// Every stored record is whole: all its members, of the right kind, in range.
inline void CheckEveryStoredRecord() {
    for (const std::string* key : SAVE_KEYS_IN_LOAD_ORDER) {
        eng::RefPtr<Dictionary> dic = GameData::getInstance()->LoadData(*key);
        Check(dic && CheckRecordDictionary(*key, dic.get()).empty(), "a stored record is not whole");
    }
}

}  // namespace fuzzgame
