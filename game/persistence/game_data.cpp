/*
 * Keeps each record as encoded JSON text under its key in the settings store, with the host doing
 * the encoding and decoding. A save turns the dictionary into JSON, encodes it, sets it and
 * flushes; a load goes the opposite way and gives null when the text does not parse. Callers ask
 * IsInitData before LoadData, since a missing or cleared key is a normal state while a failed
 * parse is treated as damage and copied aside. Batches, pending writes and trouble reports all
 * belong to the one shared SettingsStore.
 */
#include "game/persistence/game_data.h"

#include "engine/services/log.h"
#include "engine/services/message_box.h"
#include "engine/services/settings_store.h"
#include "game/common/kestu_common.h"
#include "host/host_activity.h"

const std::string KEY_SCORE_DATA = "S_D";
const std::string KEY_AD_DATA = "A_D";
const std::string KEY_MONEY_DATA = "M_D";
const std::string KEY_COOLTIME_DATA = "C_D";
const std::string KEY_GAMEHELPER_DATA = "H_D";
const std::string KEY_QUEST_DATA = "Q_D";
const std::string KEY_STAT_DATA = "T_D";
const std::string KEY_TREASURE_DATA = "R_D";
const std::string KEY_SKILL_DATA = "I_D";
const std::string KEY_SHOP_DATA = "SH_D";
const std::string KEY_GAMELOGIC_DATA = "G_D";
// Not a key but the text a cleared record holds. It is not JSON, so calling LoadData on a cleared
// key without asking IsInitData first would file it as unreadable.
const std::string KEY_NODATA = "NODATA";

// Holds the same eleven keys that MakeRecord knows; a record added to one has to be added to the
// other, and the bound raised.
const std::string* const SAVE_KEYS_IN_LOAD_ORDER[11] = {
    &KEY_GAMEHELPER_DATA, &KEY_COOLTIME_DATA, &KEY_MONEY_DATA, &KEY_AD_DATA,
    &KEY_SCORE_DATA,      &KEY_QUEST_DATA,    &KEY_STAT_DATA,  &KEY_TREASURE_DATA,
    &KEY_SKILL_DATA,      &KEY_SHOP_DATA,     &KEY_GAMELOGIC_DATA,
};

const std::string UNREADABLE_KEY_SUFFIX = "_UNREADABLE";

namespace {

eng::SettingsStore& Store() { return eng::SettingsStore::instance(); }

// An unreachable host decodes to the empty text.
std::string Decode(const std::string& stored) { return host::current().Decode_data(stored).value_or(""); }

// Writes an encoded text and flushes. Without an encoder answer the stored value
// is left alone: writing the empty text would wipe the record.
void WriteEncoded(const std::string& key, const std::string& text) {
    host::Answer encoded = host::current().Encode_data(text);
    if (!encoded) {
        eng::log("Save of %s skipped: the host cannot encode; the stored record is kept", key.c_str());
        return;
    }
    Store().setString(key, *encoded);
    Store().flush();
}

// Keeps every unreadable text of a key, each under a key of its own
// (key_UNREADABLE, then key_UNREADABLE_2, _3...), so no damage overwrites another.
void KeepUnreadable(const std::string& key, const std::string& stored) {
    std::string backupKey = key + UNREADABLE_KEY_SUFFIX;
    // Stops at the first free name or at an identical copy. If C_D_UNREADABLE holds a different
    // text, n = 2 makes C_D_UNREADABLE_2 the next name tried. Loading the same damaged text
    // repeatedly therefore adds no further keys.
    for (int n = 2; Store().hasKey(backupKey); ++n) {
        if (Store().getString(backupKey) == stored) {
            eng::log("Stored record %s cannot be read (%zu bytes); this text is already kept in %s", key.c_str(),
                     stored.size(), backupKey.c_str());
            return;
        }
        backupKey = key + UNREADABLE_KEY_SUFFIX + "_" + std::to_string(n);
    }
    // The text goes in as it was stored, still encoded, so a failed decoding takes nothing away
    // from the copy.
    Store().setString(backupKey, stored);
    Store().flush();
    eng::log("Stored record %s cannot be read (%zu bytes); kept in %s", key.c_str(), stored.size(),
             backupKey.c_str());
}

void TellSaveTrouble(eng::SettingsStore::Trouble trouble) {
    std::string text;
    switch (trouble) {
        case eng::SettingsStore::Trouble::NoSpace:
            text = KestuCommon::GetStringFromKey(
                "save_failed_space",
                "Your progress cannot be saved: there is no space left on this device. The game keeps trying.");
            break;
        case eng::SettingsStore::Trouble::CannotWrite:
            text = KestuCommon::GetStringFromKey(
                "save_failed_write",
                "Your progress cannot be saved: the save file cannot be written. The game keeps trying.");
            break;
        // None stands for the end of an earlier trouble. WatchSaves filters it out of its own
        // call, so a start without trouble shows no box.
        case eng::SettingsStore::Trouble::None:
            text = KestuCommon::GetStringFromKey("save_kept_again", "Your progress is being saved again.");
            break;
    }
    eng::messageBox(text, KestuCommon::GetStringFromKey("notify", "Notify"));
}

}  // namespace

GameData* GameData::getInstance() {
    static GameData instance;
    return &instance;
}

bool GameData::IsInitData(const std::string& key) {
    if (!Store().hasKey(key)) return false;
    // A text that cannot be decoded also counts as data, because it differs from the cleared
    // marker. That sends it on to LoadData, which keeps a copy, instead of letting it pass for a
    // new record.
    return Decode(Store().getString(key)) != KEY_NODATA;
}

eng::RefPtr<Dictionary> GameData::LoadData(const std::string& key) {
    const std::string stored = Store().getString(key);
    eng::RefPtr<Dictionary> dic = DictionaryFromJson(Decode(stored));
    if (!dic) KeepUnreadable(key, stored);
    return dic;
}

void GameData::SaveData(const std::string& key, const Dictionary* dic) {
    if (!dic) return;
    WriteEncoded(key, DictionaryToJson(*dic));
}

// Overwrites the record with the marker and leaves the key in place. The marker is encoded like a
// record because IsInitData compares after decoding; if the host cannot encode, the old record
// stays.
void GameData::ClearData(const std::string& key) { WriteEncoded(key, KEY_NODATA); }

std::string GameData::GetDataStr(const std::string& key) {
    if (!Store().hasKey(key)) return "";
    // A cleared record answers with the marker text itself, so a caller expecting JSON has to
    // allow for that as well as for the empty text.
    return Decode(Store().getString(key));
}

void GameData::BeginSaveAll() { Store().beginBatch(); }

bool GameData::EndSaveAll() { return Store().commitBatch(); }

bool GameData::AllSaved() { return Store().pendingCount() == 0; }

std::string GameData::DamagedStoreCopy() {
    const auto& recovery = Store().recovery();
    if (!recovery) return "";
    const size_t slash = recovery->damagedCopy.rfind('/');
    // Gives the file name alone: "saves/old/data.bak" becomes "data.bak", and a path without a
    // slash is returned whole.
    return slash == std::string::npos ? recovery->damagedCopy : recovery->damagedCopy.substr(slash + 1);
}

void GameData::WatchSaves() {
    Store().setTroubleListener(TellSaveTrouble);
    // Trouble that began before the listener was set is asked for once here, so that the player
    // hears of it too.
    if (Store().trouble() != eng::SettingsStore::Trouble::None) TellSaveTrouble(Store().trouble());
}
