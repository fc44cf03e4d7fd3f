// zd_sound_gen OUT_DIR: writes every game sound as a WAV file into OUT_DIR
// (normally assets/sounds). Deterministic: the same files on every run.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/assets/sound_synth.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    size_t total = 0;
    for (const zdsound::Sound& sound : zdsound::MakeAllSounds()) {
        const std::string path = dir + "/" + zdsound::StoredFileName(sound.name);
        const std::string bytes = zdsound::WavBytes(sound.samples);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (!file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
            std::fprintf(stderr, "zd_sound_gen: cannot write %s\n", path.c_str());
            return 1;
        }
        total += bytes.size();
    }
    std::printf("zd_sound_gen: wrote %zu bytes into %s\n", total, dir.c_str());
    return 0;
}
