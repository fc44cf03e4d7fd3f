// Fonts map every font name to a font family; every particle effect has its emitter
// file; every sound the game plays is a WAV file made by the sound generator.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/assets/asset_files.h"
#include "tools/assets/sound_synth.h"

namespace assets_test {
namespace {

TEST(Fonts, EveryFontNameMapsToAFontFile) {
    const std::optional<std::map<std::string, std::string>> fonts = ReadStringObject("fonts/fonts.json");
    ASSERT_TRUE(fonts) << "assets/fonts/fonts.json is missing or not an object of strings";

    // The names the game itself uses, then the font of each language.
    std::set<std::string> used = {"NotoSans-Bold.ttf", "Thonburi", "*"};
    for (const TextEntry& e : ReadTextCatalogue())
        if (e.key == "font_name" || e.key == "font_name_number" || e.key == "font_system_name") used.insert(e.defaultText);
    for (const char* language : {"strings/en.json", "strings/ko.json"}) {
        const auto texts = ReadStringObject(language);
        ASSERT_TRUE(texts) << language;
        for (const char* key : {"font_name", "font_name_number", "font_system_name"})
            if (texts->count(key) != 0) used.insert(texts->at(key));
    }
    for (const std::string& name : used) EXPECT_EQ(fonts->count(name), 1u) << "no file for the font " << name;

    for (const auto& [name, value] : *fonts) {
        // A family the game finds through fontconfig, as "Family:style=Style" (no
        // machine's paths in the map); fc-match says which file that is here.
        ASSERT_EQ(value.find('/'), std::string::npos) << name << ": " << value << " is a path, not a font family";
        const std::string family = value.substr(0, value.find(':'));
        ASSERT_FALSE(family.empty()) << name;
        FILE* pipe = popen(("fc-match --format='%{file}\t%{family}' '" + value + "' 2>/dev/null").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[1024] = {};
        const size_t got = fread(buffer, 1, sizeof buffer - 1, pipe);
        pclose(pipe);
        const std::string answer(buffer, got);
        if (answer.empty()) continue;  // no fontconfig on this machine: nothing more to check
        const std::string path = answer.substr(0, answer.find('\t'));
        if (answer.find(family, answer.find('\t')) == std::string::npos) continue;  // not installed here
        const std::optional<std::string> file = ReadFile(path);
        if (!file) continue;  // not installed on this machine: nothing more to check
        const std::string magic = file->substr(0, 4);
        EXPECT_TRUE(magic == std::string("\0\1\0\0", 4) || magic == "OTTO" || magic == "true" || magic == "ttcf")
            << name << ": " << path << " is not a TrueType or OpenType font";
    }
}

// Starts at the highest byte and shifts down to the lowest: the bytes 44 AC 00 00 (hex) give
// 0xAC44, which is 44100. The cast stops a byte such as AC from being sign-extended over the
// higher bits. The caller must make sure that at + count lies within the string, and count may be
// at most 4.
uint32_t LittleEndian(const std::string& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

TEST(Particles, EveryListedEffectHasItsEmitterFile) {
    const std::vector<std::string> names = ReadList("names/particles.txt");
    // With an empty list the loop would check nothing and the test would pass.
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        const std::optional<std::string> text = ReadFile(AssetPath("hd/" + name));
        ASSERT_TRUE(text.has_value()) << name;
        EXPECT_NE(text->find("<key>maxParticles</key>"), std::string::npos) << name;
    }
}

TEST(Sounds, EveryListedSoundIsAShortMonoWav) {
    const std::vector<std::string> names = ReadList("names/sounds.txt");
    ASSERT_FALSE(names.empty()) << "assets/names/sounds.txt is missing or empty";
    size_t total = 0;
    for (const std::string& name : names) {
        const std::string file = "sounds/" + zdsound::StoredFileName(name);
        const std::optional<std::string> wav = ReadFile(AssetPath(file));
        if (!wav) {
            ADD_FAILURE() << name << ": assets/" << file << " is missing";
            continue;
        }
        total += wav->size();
        // The fixed offsets below reach up to byte 43, so a shorter file has to end the test here.
        ASSERT_GE(wav->size(), 44u) << file;
        EXPECT_EQ(wav->substr(0, 4), "RIFF") << file;
        EXPECT_EQ(wav->substr(8, 8), "WAVEfmt ") << file;
        EXPECT_EQ(LittleEndian(*wav, 20, 2), 1u) << file << " is not PCM";
        EXPECT_EQ(LittleEndian(*wav, 22, 2), 1u) << file << " is not mono";
        EXPECT_EQ(LittleEndian(*wav, 24, 4), static_cast<uint32_t>(zdsound::kSampleRate)) << file;
        EXPECT_EQ(LittleEndian(*wav, 34, 2), 16u) << file << " is not 16-bit";
        // The data chunk must follow the format chunk directly. A WAV file with another chunk in
        // between is refused, since the size is read at the fixed offset 40.
        EXPECT_EQ(wav->substr(36, 4), "data") << file;
        const uint32_t data = LittleEndian(*wav, 40, 4);
        EXPECT_EQ(44u + data, wav->size()) << file << ": the data size does not match the file";
        // One channel of 16-bit samples takes two bytes a sample, so a data size of 2 *
        // kSampleRate lasts one second.
        const double seconds = data / 2.0 / zdsound::kSampleRate;
        EXPECT_TRUE(seconds >= 0.03 && seconds <= 10.0) << file << " lasts " << seconds << " s";
    }
    EXPECT_LT(total, 2u * 1024 * 1024) << "the sounds should stay small";
}

// The committed files are what the generator makes, and no two sounds are the
// same. Samples may differ by a rounding step between maths libraries.
TEST(Sounds, CommittedFilesMatchTheGenerator) {
    const std::vector<std::string> listed = ReadList("names/sounds.txt");
    const std::set<std::string> names(listed.begin(), listed.end());
    std::set<std::vector<int16_t>> distinct;
    const std::vector<zdsound::Sound> sounds = zdsound::MakeAllSounds();
    // The set drops repeated lines of the list. Together with the lookup of each made sound below,
    // the equal counts reveal a listed name that the generator does not make.
    EXPECT_EQ(sounds.size(), names.size());
    for (const zdsound::Sound& sound : sounds) {
        EXPECT_EQ(names.count(sound.name), 1u) << sound.name << " is made but not listed in names/sounds.txt";
        EXPECT_TRUE(distinct.insert(sound.samples).second) << sound.name << " repeats another sound";
        const std::string expected = zdsound::WavBytes(sound.samples);
        const std::optional<std::string> stored = ReadFile(AssetPath("sounds/" + zdsound::StoredFileName(sound.name)));
        if (!stored) continue;  // reported by the test above
        // The sample loop indexes both strings up to the expected size, so the sizes must agree
        // before it runs.
        ASSERT_EQ(stored->size(), expected.size()) << sound.name << ": rerun zd_sound_gen";
        EXPECT_EQ(stored->substr(0, 44), expected.substr(0, 44)) << sound.name;
        size_t far = 0;
        for (size_t at = 44; at + 1 < expected.size(); at += 2) {
            // The cast to int16_t restores the sign. The bytes FF FF become -1, one step from 0,
            // where the unsigned 65535 would count as far off.
            const int a = static_cast<int16_t>(LittleEndian(*stored, at, 2));
            const int b = static_cast<int16_t>(LittleEndian(expected, at, 2));
            if (std::abs(a - b) > 2) ++far;
        }
        EXPECT_EQ(far, 0u) << sound.name << ": samples differ from the generator; rerun zd_sound_gen";
    }
}

}  // namespace
}  // namespace assets_test
