#pragma once
// The save store: each record is one stored-settings value holding its JSON
// object text, passed through the host's encoder.
#include <string>

#include "engine/core/ref.h"
#include "game/persistence/dictionary.h"

// Save keys, then the marker of a key that holds no record.
extern const std::string KEY_SCORE_DATA;      // "S_D"
extern const std::string KEY_AD_DATA;         // "A_D"
extern const std::string KEY_MONEY_DATA;      // "M_D"
extern const std::string KEY_COOLTIME_DATA;   // "C_D"
extern const std::string KEY_GAMEHELPER_DATA; // "H_D"
extern const std::string KEY_QUEST_DATA;      // "Q_D"
extern const std::string KEY_STAT_DATA;       // "T_D"
extern const std::string KEY_TREASURE_DATA;   // "R_D"
extern const std::string KEY_SKILL_DATA;      // "I_D"
extern const std::string KEY_SHOP_DATA;       // "SH_D"
extern const std::string KEY_GAMELOGIC_DATA;  // "G_D"
extern const std::string KEY_NODATA;          // "NODATA"

// The eleven keys in load order, which is also the save-all order.
extern const std::string* const SAVE_KEYS_IN_LOAD_ORDER[11];

// An unreadable stored text is kept under its key plus this suffix (and "_2",
// "_3"... for later ones).
extern const std::string UNREADABLE_KEY_SUFFIX;  // "_UNREADABLE"

class GameData {
public:
    static GameData* getInstance();

    // True when the key holds a record (not the marker, not nothing).
    bool IsInitData(const std::string& key);
    // The stored record as a new dictionary, or null when its text is not a JSON
    // object. An unreadable text is first copied to a backup key of its own
    // (key + UNREADABLE_KEY_SUFFIX, numbered from the second on) and logged.
    eng::RefPtr<Dictionary> LoadData(const std::string& key);
    // Prints, encodes, writes and flushes (inside a save-all: commits with it).
    // When the host cannot encode, nothing is written and the stored record stays.
    void SaveData(const std::string& key, const Dictionary* dic);
    // Writes the encoded marker and flushes.
    void ClearData(const std::string& key);
    // The decoded JSON text as stored; empty when the key was never written.
    std::string GetDataStr(const std::string& key);

    // Brackets a save of all records so it lands in one durable commit: after a
    // crash the store holds the whole previous save-all or the whole new one.
    // Nested pairs join the outermost. EndSaveAll is false when the commit failed.
    static void BeginSaveAll();
    static bool EndSaveAll();
    // True when everything saved has reached the disk (a commit that failed
    // leaves its values waiting for the next).
    static bool AllSaved();

    // The file name the damaged store was moved to when this launch had to start
    // a fresh one (with what could be read of the old); empty otherwise.
    static std::string DamagedStoreCopy();

    // From launch on, the player is told when saves stop reaching the store (at
    // once for a store that can only be read) and again when one reaches it
    // after failing. What failed stays buffered and is tried at each save.
    static void WatchSaves();

private:
    GameData() = default;
};
