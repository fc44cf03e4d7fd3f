/*
 * Loads asset files from the source tree for tests and turns them into lines, JSON or catalogue
 * entries. Paths relative to the assets directory go through AssetPath and ReadFile, and the list
 * and JSON readers build on that pair. No state is kept, so each call reads the disk again.
 */
#include "tests/assets/asset_files.h"

#include <fstream>
#include <sstream>

namespace assets_test {

std::string AssetPath(const std::string& relative) { return std::string(ZD_SOURCE_DIR) + "/assets/" + relative; }

// An empty file gives an empty string; nullopt means it could not be opened.
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file that cannot be opened gives an empty list, just like one holding only comments.
std::vector<std::string> ReadList(const std::string& relative) {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(AssetPath(relative)).value_or(""));
    for (std::string line; std::getline(in, line);) {
        // Binary mode can leave the CR of a CRLF ending, which would make a blank line look
        // non-empty.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

Json ReadJson(const std::string& relative) {
    const std::optional<std::string> text = ReadFile(AssetPath(relative));
    return Json(text ? cJSON_Parse(text->c_str()) : nullptr);
}

std::optional<std::map<std::string, std::string>> ReadStringObject(const std::string& relative) {
    const Json json = ReadJson(relative);
    // Also catches an unreadable file or failed parse, since cJSON_IsObject rejects null.
    if (!cJSON_IsObject(json.get())) return std::nullopt;
    std::map<std::string, std::string> members;
    for (const cJSON* item = json->child; item != nullptr; item = item->next) {
        if (!cJSON_IsString(item)) return std::nullopt;
        // With duplicate keys the last value wins.
        members[item->string] = item->valuestring;
    }
    return members;
}

namespace {
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            // Skipping the escaped character makes \\n a backslash and an n, not a newline.
            out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}
}  // namespace

std::vector<TextEntry> ReadTextCatalogue() {
    std::vector<TextEntry> entries;
    for (const std::string& line : ReadList("names/texts.txt")) {
        const size_t first = line.find('\t');
        const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos) {
            entries.push_back({line, "", ""});  // malformed: the catalogue check reports it
            continue;
        }
        // Unescaping after the split keeps a written \t from acting as a separator; further real
        // tabs stay in the third field.
        entries.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1),
                           Unescape(line.substr(second + 1))});
    }
    return entries;
}

}  // namespace assets_test
