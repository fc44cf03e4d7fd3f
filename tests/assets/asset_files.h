#pragma once
// Reading the content files under assets/ for the content checks.
#include <cJSON.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace assets_test {

// assets/<relative> in the source tree.
std::string AssetPath(const std::string& relative);

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path);

// The lines of a names/ list, without blank lines and "#" comments.
std::vector<std::string> ReadList(const std::string& relative);

struct JsonDeleter {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using Json = std::unique_ptr<cJSON, JsonDeleter>;

// The parsed file; null when it is missing or not JSON.
Json ReadJson(const std::string& relative);

// A JSON object of strings (en.json, fonts.json) as a map; nullopt when the
// file is missing, not an object, or holds a member that is not a string.
std::optional<std::map<std::string, std::string>> ReadStringObject(const std::string& relative);

// One line of names/texts.txt: key <TAB> format <TAB> default.
struct TextEntry {
    std::string key;
    std::string format;  // "-" for a plain text, else "%d", "%s" or "%.0f"
    std::string defaultText;
};
std::vector<TextEntry> ReadTextCatalogue();

}  // namespace assets_test
