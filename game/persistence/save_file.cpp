/*
 * Turns the stored records into one checksummed text and back. Export walks
 * SAVE_KEYS_IN_LOAD_ORDER, puts each record's JSON text on its own line and closes with a CRC line
 * over what it built. Check and import share Parse, which refuses the whole text at the first
 * fault, so import starts saving only with a full set of records.
 */
#include "game/persistence/save_file.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "game/persistence/data_interface.h"
#include "game/persistence/dictionary.h"
#include "game/persistence/game_data.h"

const char* const SAVE_FILE_FORMAT = "zombie-defence-save";

namespace {

std::string FormatLine() { return std::string(SAVE_FILE_FORMAT) + " " + std::to_string(SAVE_FILE_VERSION); }

// Zero-padded to eight digits, so 0x2a becomes "0000002a". Parse compares this line as text, so a
// change of padding or letter case would refuse existing files.
std::string ChecksumLine(const std::string& body) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", SaveFileChecksum(body));
    return std::string("checksum ") + hex;
}

struct ParsedSave {
    std::vector<eng::RefPtr<Dictionary>> records;  // in save-all order
};

bool Fail(std::string* error, const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
}

bool Parse(const std::string& text, ParsedSave* parsed, std::string* error) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.empty() || lines[0].rfind(std::string(SAVE_FILE_FORMAT) + " ", 0) != 0)
        return Fail(error, std::string("not a save file (its first line is not \"") + SAVE_FILE_FORMAT + " N\")");
    if (lines[0] != FormatLine())
        return Fail(error, "save file version " + lines[0].substr(lines[0].find(' ') + 1) +
                               " is not one this game reads (it reads " + std::to_string(SAVE_FILE_VERSION) + ")");
    constexpr size_t kRecords = sizeof SAVE_KEYS_IN_LOAD_ORDER / sizeof SAVE_KEYS_IN_LOAD_ORDER[0];
    if (lines.size() != kRecords + 2) return Fail(error, "a save file has eleven record lines and a checksum line");

    // The checksum covers every byte before its line, so check it first: a
    // damaged file is reported as damaged, not as whatever broke first.
    size_t bodySize = 0;
    // getline dropped the newlines, so one byte per line is added back: "ab" and "cd" ahead of the
    // checksum line give 3 + 3 = 6 bytes.
    for (size_t i = 0; i + 1 < lines.size(); ++i) bodySize += lines[i].size() + 1;
    if (lines.back() != ChecksumLine(text.substr(0, bodySize)))
        return Fail(error, "the checksum does not match: the file was changed or damaged");

    for (size_t i = 0; i < kRecords; ++i) {
        const std::string& key = *SAVE_KEYS_IN_LOAD_ORDER[i];
        const std::string& line = lines[i + 1];
        // The space is part of the match, so a longer key that merely starts with this one is
        // refused. Record 0 sits on the second line, hence i + 2.
        if (line.rfind(key + " ", 0) != 0) return Fail(error, "line " + std::to_string(i + 2) + " should be record " + key);
        eng::RefPtr<Dictionary> dic = DictionaryFromJson(line.substr(key.size() + 1));
        if (!dic) return Fail(error, "record " + key + " is not a JSON object");
        const std::string problem = CheckRecordDictionary(key, dic.get());
        if (!problem.empty()) return Fail(error, "record " + key + ": " + problem);
        parsed->records.push_back(dic);
    }
    return true;
}

}  // namespace

uint32_t SaveFileChecksum(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        // The subtraction gives an all-ones mask when the low bit is set and zero otherwise, so
        // the polynomial is XORed in only after a 1 bit.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

bool ExportSaveText(std::string* text, std::string* error) {
    std::string body = FormatLine() + "\n";
    for (const std::string* key : SAVE_KEYS_IN_LOAD_ORDER) {
        const std::string json = GameData::getInstance()->GetDataStr(*key);
        // The parse only proves the text readable; the stored text itself is written out. It must
        // hold no raw newline, because Parse splits records on them.
        if (!DictionaryFromJson(json))
            return Fail(error, "record " + *key + " is missing or unreadable in the store; start the game once first");
        body += *key + " " + json + "\n";
    }
    *text = body + ChecksumLine(body) + "\n";
    return true;
}

bool CheckSaveText(const std::string& text, std::string* error) {
    ParsedSave parsed;
    return Parse(text, &parsed, error);
}

bool ImportSaveText(const std::string& text, std::string* error) {
    ParsedSave parsed;
    if (!Parse(text, &parsed, error)) return false;
    // After Parse, records[i] belongs to key i. The saves must stay between Begin and End to be
    // committed together.
    GameData::BeginSaveAll();
    for (size_t i = 0; i < parsed.records.size(); ++i)
        GameData::getInstance()->SaveData(*SAVE_KEYS_IN_LOAD_ORDER[i], parsed.records[i].get());
    if (!GameData::EndSaveAll()) return Fail(error, "the store did not take the save; it is unchanged");
    return true;
}
