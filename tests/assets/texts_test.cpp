// The text catalogue and the localised texts: every key has an English text,
// and every text the game fills with printf takes exactly the one argument of
// the kind the caller passes.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/assets/asset_files.h"

namespace assets_test {
namespace {

// The printf placeholders of a text, each as "%d", "%s" or "%.0f" (a width is
// allowed); "%%" is a literal and not counted. Anything else printf would
// take as a conversion ("%ld", "%x", flags, a lone "%") reads as "bad", so the
// text is refused.
std::vector<std::string> Placeholders(const std::string& text) {
    std::vector<std::string> found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        size_t j = i + 1;
        if (j < text.size() && text[j] == '%') {
            i = j;
            continue;
        }
        const size_t flags = j;
        while (j < text.size() && std::string("-+ #0").find(text[j]) != std::string::npos) ++j;
        const bool plain = j == flags;  // "% s" in "100% sure" is a conversion too
        while (j < text.size() && isdigit(static_cast<unsigned char>(text[j]))) ++j;
        std::string precision;
        if (j < text.size() && text[j] == '.') {
            const size_t from = j++;
            while (j < text.size() && isdigit(static_cast<unsigned char>(text[j]))) ++j;
            precision = text.substr(from, j - from);
        }
        const char conversion = j < text.size() ? text[j] : '\0';
        if (plain && (conversion == 'd' || conversion == 'i') && precision.empty()) found.push_back("%d");
        else if (plain && conversion == 's' && precision.empty()) found.push_back("%s");
        else if (plain && conversion == 'f' && precision == ".0") found.push_back("%.0f");
        else found.push_back("bad");
        i = j;
    }
    return found;
}

std::vector<std::string> Expected(const std::string& format) {
    return format == "-" ? std::vector<std::string>{} : std::vector<std::string>{format};
}

TEST(TextPlaceholders, ReadsOnlyTheConversionsTheGameCanFill) {
    const struct {
        const char* text;
        std::vector<std::string> placeholders;
    } cases[] = {
        {"Stage clear!", {}},
        {"Best: %d m", {"%d"}},
        {"%d%% chance of a critical hit", {"%d"}},
        {"You got %s gems!", {"%s"}},
        {"%.0f gold", {"%.0f"}},
        {"Rank %5d", {"%d"}},
        {"%d and %d", {"%d", "%d"}},
        {"100% sure", {"bad"}},
        {"%ld devil", {"bad"}},
        {"%x", {"bad"}},
        {"ends with %", {"bad"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Placeholders(c.text), c.placeholders) << c.text;
}

class Texts : public ::testing::Test {
protected:
    void SetUp() override {
        catalogue_ = ReadTextCatalogue();
        ASSERT_FALSE(catalogue_.empty()) << "assets/names/texts.txt is missing or empty";
        for (const TextEntry& e : catalogue_) formats_[e.key] = e.format;
    }

    // Each text of a language file is a known key whose placeholders are the
    // catalogue's.
    void CheckLanguage(const std::map<std::string, std::string>& texts) {
        for (const auto& [key, text] : texts) {
            const auto format = formats_.find(key);
            if (format == formats_.end()) {
                ADD_FAILURE() << "'" << key << "' is not in names/texts.txt";
                continue;
            }
            EXPECT_EQ(Placeholders(text), Expected(format->second)) << key << ": \"" << text << "\"";
            EXPECT_FALSE(text.empty()) << key;
        }
    }

    std::vector<TextEntry> catalogue_;
    std::map<std::string, std::string> formats_;
};

TEST_F(Texts, CatalogueIsWellFormed) {
    const std::set<std::string> kinds = {"-", "%d", "%s", "%.0f"};
    std::set<std::string> keys;
    for (const TextEntry& e : catalogue_) {
        EXPECT_TRUE(keys.insert(e.key).second) << e.key << " is listed twice";
        EXPECT_EQ(kinds.count(e.format), 1u) << e.key << ": format '" << e.format << "' (or the line lacks its tabs)";
        // A default with a placeholder must take the caller's argument too.
        const std::vector<std::string> inDefault = Placeholders(e.defaultText);
        EXPECT_TRUE(inDefault.empty() || inDefault == Expected(e.format))
            << e.key << ": default \"" << e.defaultText << "\" does not match " << e.format;
    }
}

TEST_F(Texts, EveryKeyHasAnEnglishTextWithTheCallersPlaceholder) {
    const std::optional<std::map<std::string, std::string>> en = ReadStringObject("strings/en.json");
    ASSERT_TRUE(en) << "assets/strings/en.json is missing or not an object of strings";
    for (const TextEntry& e : catalogue_) EXPECT_EQ(en->count(e.key), 1u) << e.key << " has no English text";
    CheckLanguage(*en);
}

TEST_F(Texts, KoreanTextsCoverTheConsentPathAndKeepThePlaceholders) {
    const std::optional<std::map<std::string, std::string>> ko = ReadStringObject("strings/ko.json");
    ASSERT_TRUE(ko) << "assets/strings/ko.json is missing or not an object of strings";
    for (const char* key : {"font_name", "notify", "data_guide", "title_name", "gamestart", "start"})
        EXPECT_EQ(ko->count(key), 1u) << key << " has no Korean text";
    CheckLanguage(*ko);
}

}  // namespace
}  // namespace assets_test
