/*
 * Turns an ordered list of possible folders into one asset root, then checks that root for missing
 * files. FindAssetRoot takes the first candidate that is a directory without looking inside, so an
 * incomplete folder early in the list still wins over a complete one later. MissingAssets does the
 * looking inside, led by the name lists stored in the root itself, and AssetProblem turns its
 * result into a message, where an empty string means all is well.
 */
#include "apps/zombie-defence/asset_root.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::string ProgramFolder() {
#ifdef __EMSCRIPTEN__
    // An empty result makes AssetRootCandidates leave out the folder relative to the program; a
    // failed symlink read below has the same effect.
    return std::string();
#else
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.parent_path().string();
#endif
}

// The names of a list under names/, one a line; # starts a comment.
bool ReadNames(const fs::path& path, std::vector<std::string>* names) {
    std::ifstream file(path);
    if (!file) return false;
    std::string line;
    while (std::getline(file, line)) {
        // On a line of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole line is erased and then skipped as empty. The \r in the set lets lists with
        // Windows line ends work.
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (!line.empty() && line[0] != '#') names->push_back(line);
    }
    return true;
}

bool Exists(const fs::path& path) {
    // With an error code, a path that cannot be examined counts as absent instead of throwing.
    std::error_code ec;
    return fs::exists(path, ec);
}

}  // namespace

std::vector<std::string> AssetRootCandidates() {
    std::vector<std::string> roots;
    const char* env = std::getenv("ZD_ASSETS");
    if (env != nullptr && env[0] != '\0') roots.push_back(env);
    const std::string program = ProgramFolder();
    if (!program.empty()) roots.push_back((fs::path(program) / ZD_ASSETS_FROM_PROGRAM).lexically_normal().string());
#ifdef ZD_ASSET_DIR
    roots.push_back(ZD_ASSET_DIR);
#endif
    return roots;
}

std::string FindAssetRoot() {
    for (const std::string& root : AssetRootCandidates()) {
        std::error_code ec;
        if (fs::is_directory(root, ec)) return root;
    }
    return std::string();
}

std::vector<std::string> MissingAssets(const std::string& root, size_t limit) {
    std::vector<std::string> missing;
    auto need = [&](const std::string& relative) {
        // Once the limit is reached further files are neither looked up nor recorded, so the order
        // of the calls below decides which names are reported first.
        if (missing.size() < limit && !Exists(fs::path(root) / relative)) missing.push_back(relative);
    };
    for (const char* file : {"pictures.json", "strings/en.json", "strings/ko.json", "fonts/fonts.json"}) need(file);
    std::vector<std::string> pictures, sounds;
    // An unreadable list is reported itself and leaves its vector empty, so none of its entries
    // are checked.
    if (!ReadNames(fs::path(root) / "names/pictures.txt", &pictures)) need("names/pictures.txt");
    if (!ReadNames(fs::path(root) / "names/sounds.txt", &sounds)) need("names/sounds.txt");
    for (const std::string& name : pictures) need("hd/" + name);
    // A sound is <stem>.wav whatever name the game asks by; the page may ship it as Ogg.
    for (const std::string& name : sounds) {
        // The stem drops both folder and extension: "a/shot.mp3" is looked for as sounds/shot.ogg,
        // then sounds/shot.wav, and only the .wav name is ever reported.
        const std::string stem = "sounds/" + fs::path(name).stem().string();
        if (!Exists(fs::path(root) / (stem + ".ogg"))) need(stem + ".wav");
    }
    return missing;
}

std::string AssetProblem(const std::string& root) {
    if (root.empty()) {
        std::string looked;
        for (const std::string& candidate : AssetRootCandidates()) looked += (looked.empty() ? "" : ", ") + candidate;
        return "the game's assets are not installed (looked in " + looked +
               "); reinstall the game, or set ZD_ASSETS to its asset folder";
    }
    // One more than is shown is asked for, just to learn whether there are more: with 6 found, 5
    // are named and " and more" follows.
    constexpr size_t kShown = 5;
    const std::vector<std::string> missing = MissingAssets(root, kShown + 1);
    if (missing.empty()) return std::string();
    std::string names;
    for (size_t i = 0; i < missing.size() && i < kShown; ++i) names += (i == 0 ? "" : ", ") + missing[i];
    if (missing.size() > kShown) names += " and more";
    return "the asset folder " + root + " is incomplete: " + names +
           (missing.size() == 1 ? " is" : " are") + " missing; reinstall the game, or set ZD_ASSETS to a complete copy";
}
