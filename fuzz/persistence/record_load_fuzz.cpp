// Feeds arbitrary texts to the records: as the stored text of a record (first
// byte even) or as a cloud member text given to SetData (first byte odd); the
// first byte also picks the record. Every record must then save, stay readable
// and read back the fields it saved.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/services/clock.h"
#include "engine/services/log.h"
#include "engine/services/message_box.h"
#include "engine/services/settings_store.h"
#include "game/common/kestu_common.h"
#include "game/persistence/data_interface.h"
#include "host/host_activity.h"
#include "tests/persistence/all_records.h"

namespace {

class IdentityHost : public host::HostActivity {
public:
    host::Answer Encode_data(const std::string& text) override { return text; }
    host::Answer Decode_data(const std::string& text) override { return text; }
};

void Check(bool ok, const char* what) {
    if (ok) return;
    eng::setLogSink({});
    eng::log("persistence fuzz: %s", what);
    std::abort();
}

bool SetUpOnce() {
    static IdentityHost host;
    host::install(&host);
    eng::setLogSink([](const std::string&) {});
    eng::Clock::set(1700000000);
    return eng::SettingsStore::instance().open(":memory:");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = SetUpOnce();
    Check(ready, "the store did not open");
    if (size == 0) return 0;
    const uint8_t selector = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string& key = *SAVE_KEYS_IN_LOAD_ORDER[(selector >> 2) % 11];
    eng::SettingsStore& store = eng::SettingsStore::instance();
    KestuCommon::getInstance()->SetRandomSeed(selector);
    eng::clearShownMessageBoxes();

    // The dictionary's own text is stable: printing what was parsed and parsing it
    // again gives the same text.
    if (eng::RefPtr<Dictionary> parsed = DictionaryFromJson(text)) {
        const std::string printed = DictionaryToJson(*parsed);
        eng::RefPtr<Dictionary> again = DictionaryFromJson(printed);
        Check(again && DictionaryToJson(*again) == printed, "printed text does not read back the same");
    }

    std::unique_ptr<BaseData> record = MakeRecord(key);
    if (selector & 1) {
        store.setString(key, "NODATA");
        record->LoadData();
        record->SetData(text, (selector & 2) != 0);
    } else {
        store.setString(key, text);
        record->LoadData();
    }
    Check(record->GetDic() != nullptr, "a loaded record has no dictionary");
    record->SaveData();

    Check(GameData::getInstance()->LoadData(key) != nullptr, "a saved record is unreadable");

    // A text taken by SetData is merged with the default lists at the next load;
    // from then on a save and a load change nothing.
    std::unique_ptr<BaseData> reloaded = MakeRecord(key);
    reloaded->LoadData();
    if (selector & 1) {
        reloaded->SaveData();
        record = std::move(reloaded);
        reloaded = MakeRecord(key);
        reloaded->LoadData();
    }
    Check(FieldsText(*reloaded) == FieldsText(*record), "a saved record reads back different fields");
    return 0;
}
