#pragma once
// Resolves picture names. A real PNG under the asset root wins (<root>/<search
// path>/<name>, then <root>/<name>; its size is read from the PNG header and divided
// by the content scale factor), else the entry of <root>/pictures.json, else the
// picture is missing.
//
// pictures.json:
//   {"kinds":    {"hero": "#3b82f6", ...},
//    "pictures": {"man_1.png": {"size": [38, 58], "kind": "hero", "label": "Man"}, ...}}
// Sizes are design points; a kind gives the placeholder colour.
#include <map>
#include <string>
#include <unordered_map>

#include "engine/core/types.h"

namespace eng {

struct PictureInfo {
    enum class Source { Missing, Png, Manifest };

    std::string name;
    Source source = Source::Missing;
    std::string path;    // the PNG file (Png only)
    Size size;           // design points
    std::string kind;    // manifest kind ("" for none)
    Color4B color = Color4B(200, 200, 200, 255);  // placeholder colour of the kind
    std::string label;   // placeholder caption

    bool found() const { return source != Source::Missing; }
};

class PictureRegistry {
public:
    static PictureRegistry& getInstance();

    // Reads <assetRoot>/pictures.json and searches PNGs under assetRoot from now on.
    // False (logged) when the manifest is missing or malformed; PNG lookup still works
    // and earlier manifest entries are dropped.
    bool load(const std::string& assetRoot);
    // Manifest text, for tests and tools. Same result rules as load().
    bool loadManifestText(const std::string& json);
    bool isLoaded() const { return loaded_; }

    // Loads from FileUtils' asset root on first use. The answer stays valid until the
    // next resolve of a refused name or a load, purge, scale, asset root or search path change.
    const PictureInfo& resolve(const std::string& name);
    bool exists(const std::string& name) { return resolve(name).found(); }
    size_t manifestSize() const { return manifest_.size(); }

    // Pixels of a real PNG per design point.
    void setPixelScale(float scale);
    float getPixelScale() const { return pixelScale_; }

    // Cache purges; they never change what a name resolves to. What the PNG files
    // say is kept: the asset tree does not change while the game runs.
    void purgeUnused() { cache_.clear(); }
    void purgeAll() { cache_.clear(); }
    size_t cachedCount() const { return cache_.size(); }

    // Reads the width and height of a PNG file; false when it is not a PNG.
    static bool readPngSize(const std::string& path, int* width, int* height);

private:
    friend struct CoreState;
    PictureRegistry() = default;
    void ensureLoaded();
    bool pngSize(const std::string& path, int* width, int* height);

    std::string root_;
    bool loaded_ = false;
    bool attempted_ = false;
    float pixelScale_ = 1.0f;
    std::map<std::string, PictureInfo> manifest_;
    std::unordered_map<std::string, PictureInfo> cache_;
    unsigned assetGeneration_ = 0;  // FileUtils' asset generation cache_ is for
    std::unordered_map<std::string, std::pair<int, int>> pngSizes_;  // by path; 0 x 0: no PNG
    PictureInfo refused_;
};

}  // namespace eng
