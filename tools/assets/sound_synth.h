#pragma once
// The game's sounds, synthesised: short effects and one music loop, all
// deterministic (fixed seeds, no clock) so a rebuild gives the same files.
#include <cstdint>
#include <string>
#include <vector>

namespace zdsound {

constexpr int kSampleRate = 22050;

struct Sound {
    std::string name;              // the name the game asks for, e.g. "main.mp3"
    std::vector<int16_t> samples;  // mono
};

// The stored file of a sound: the asked-for name with its extension replaced by
// ".wav" ("main.mp3" -> "main.wav"), because every file holds WAV data.
std::string StoredFileName(const std::string& name);

// Every sound the game plays (the names of names/sounds.txt).
std::vector<Sound> MakeAllSounds();

// A complete RIFF/WAVE file: PCM, 16-bit, mono, kSampleRate.
std::string WavBytes(const std::vector<int16_t>& samples);

}  // namespace zdsound
