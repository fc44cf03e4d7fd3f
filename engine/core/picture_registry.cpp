/*
 * Answers what size, kind, colour and label a picture name has. resolve() is the way in: it loads
 * the manifest on first need, looks for a PNG under the search paths and the root, and falls back
 * to the manifest entry. Answers are kept in cache_, which a new manifest, pixel scale or asset
 * generation empties; sizes read from PNG headers are kept apart by path until the next load().
 */
#include "engine/core/picture_registry.h"

#include <cJSON.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/core_state.h"
#include "engine/core/file_utils.h"
#include "engine/services/log.h"

namespace eng {

namespace {
// Takes #rrggbb or #rrggbbaa and leaves out untouched on failure. Null, which cJSON returns for a
// value that is not a string, is refused.
bool parseHexColour(const char* text, Color4B* out) {
    if (!text || text[0] != '#') return false;
    std::string hex(text + 1);
    if (hex.size() != 6 && hex.size() != 8) return false;
    // strtoul alone would also take signs and spaces, and stop quietly at a bad character.
    for (char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    unsigned long v = std::strtoul(hex.c_str(), nullptr, 16);
    // Six digits get full alpha: #ff8000 becomes 0xff8000ff, that is 255, 128, 0, 255.
    if (hex.size() == 6) v = (v << 8) | 0xffu;
    *out = Color4B(static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                   static_cast<uint8_t>(v));
    return true;
}
}  // namespace

PictureRegistry& PictureRegistry::getInstance() { return Context::current().core().pictures; }

bool PictureRegistry::load(const std::string& assetRoot) {
    root_ = assetRoot;
    // Set before the read, so a failed load counts too and ensureLoaded() does not try again on
    // each resolve().
    attempted_ = true;
    pngSizes_.clear();
    std::string text;
    std::string path = assetRoot + "/pictures.json";
    if (!FileUtils::getInstance()->getContents(path, &text)) {
        log("PictureRegistry: cannot read %s", path.c_str());
        manifest_.clear();
        cache_.clear();
        loaded_ = false;
        return false;
    }
    return loadManifestText(text);
}

// Replaces the manifest as a whole; text that is refused leaves it empty and loaded_ false. A bad
// kind or picture is logged and skipped, and the rest still loads.
bool PictureRegistry::loadManifestText(const std::string& json) {
    attempted_ = true;
    manifest_.clear();
    cache_.clear();
    loaded_ = false;
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> doc(cJSON_ParseWithLength(json.data(), json.size()), cJSON_Delete);
    if (!doc || !cJSON_IsObject(doc.get())) {
        log("PictureRegistry: pictures.json is not a JSON object");
        return false;
    }
    // Read before the pictures, which refer to kinds by name.
    std::map<std::string, Color4B> kinds;
    const cJSON* kindsNode = cJSON_GetObjectItemCaseSensitive(doc.get(), "kinds");
    for (const cJSON* k = cJSON_IsObject(kindsNode) ? kindsNode->child : nullptr; k; k = k->next) {
        Color4B colour;
        if (parseHexColour(cJSON_GetStringValue(k), &colour)) {
            kinds[k->string] = colour;
        } else {
            log("PictureRegistry: kind \"%s\" has no #rrggbb colour", k->string);
        }
    }
    const cJSON* pictures = cJSON_GetObjectItemCaseSensitive(doc.get(), "pictures");
    if (!cJSON_IsObject(pictures)) {
        log("PictureRegistry: pictures.json has no \"pictures\" object");
        return false;
    }
    for (const cJSON* p = pictures->child; p; p = p->next) {
        const cJSON* size = cJSON_GetObjectItemCaseSensitive(p, "size");
        const cJSON* w = cJSON_GetArrayItem(size, 0);
        const cJSON* h = cJSON_GetArrayItem(size, 1);
        // The number checks come before valuedouble is read, since w and h are null when the items
        // are absent. Zero passes, negative sizes do not.
        if (!cJSON_IsArray(size) || cJSON_GetArraySize(size) != 2 || !cJSON_IsNumber(w) || !cJSON_IsNumber(h) ||
            w->valuedouble < 0 || h->valuedouble < 0) {
            log("PictureRegistry: picture \"%s\" needs \"size\": [width, height]; skipped", p->string);
            continue;
        }
        PictureInfo info;
        info.name = p->string;
        info.source = PictureInfo::Source::Manifest;
        info.size = Size(static_cast<float>(w->valuedouble), static_cast<float>(h->valuedouble));
        // A kind not listed under "kinds" keeps its name, and the colour stays at its default.
        if (const char* kind = cJSON_GetStringValue(cJSON_GetObjectItemCaseSensitive(p, "kind"))) {
            info.kind = kind;
            auto it = kinds.find(kind);
            if (it != kinds.end()) info.color = it->second;
        }
        if (const char* label = cJSON_GetStringValue(cJSON_GetObjectItemCaseSensitive(p, "label"))) info.label = label;
        manifest_[info.name] = info;
    }
    loaded_ = true;
    return true;
}

void PictureRegistry::ensureLoaded() {
    if (!attempted_) load(FileUtils::getInstance()->getAssetRoot());
}

void PictureRegistry::setPixelScale(float scale) {
    if (scale <= 0.0f || scale == pixelScale_) return;
    pixelScale_ = scale;
    // Cached PNG sizes were divided by the old scale. pngSizes_ stays, as it holds raw pixels.
    cache_.clear();
}

// Reads only the first 24 bytes: signature (0..7), chunk length (8..11), "IHDR" (12..15), width
// (16..19) and height (20..23).
bool PictureRegistry::readPngSize(const std::string& path, int* width, int* height) {
    std::unique_ptr<FILE, decltype(&std::fclose)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return false;
    unsigned char h[24];
    if (std::fread(h, 1, sizeof h, f.get()) != sizeof h) return false;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (int i = 0; i < 8; ++i) {
        if (h[i] != signature[i]) return false;
    }
    if (h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R') return false;
    // PNG numbers are big-endian: bytes 0, 0, 1, 0 give 256. Widening before the shift keeps a
    // high first byte out of the sign bit of an int.
    auto be32 = [&](int at) {
        return (static_cast<unsigned long>(h[at]) << 24) | (static_cast<unsigned long>(h[at + 1]) << 16) |
               (static_cast<unsigned long>(h[at + 2]) << 8) | static_cast<unsigned long>(h[at + 3]);
    };
    unsigned long w = be32(16), hh = be32(20);
    // The upper limit makes the casts to int below fit.
    if (w == 0 || hh == 0 || w > 0x7fffffffUL || hh > 0x7fffffffUL) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(hh);
    return true;
}

bool PictureRegistry::pngSize(const std::string& path, int* width, int* height) {
    auto known = pngSizes_.find(path);
    if (known == pngSizes_.end()) {
        std::pair<int, int> size(0, 0);
        // A failure is stored as 0 x 0, so a missing file is not opened again; a real PNG has a
        // width of at least 1, which tells the two apart.
        if (!readPngSize(path, &size.first, &size.second)) size = {0, 0};
        known = pngSizes_.emplace(path, size).first;
    }
    *width = known->second.first;
    *height = known->second.second;
    return *width > 0;
}

// The reference is good until cache_ is next emptied; for a refused name, until the next refusal
// overwrites refused_.
const PictureInfo& PictureRegistry::resolve(const std::string& name) {
    // Comes before the look-up because load() sets root_ and empties cache_.
    ensureLoaded();
    FileUtils* files = FileUtils::getInstance();
    if (files->assetGeneration() != assetGeneration_) {
        assetGeneration_ = files->assetGeneration();
        cache_.clear();
    }
    auto cached = cache_.find(name);
    if (cached != cache_.end()) return cached->second;

    if (!FileUtils::isSafeRelativeName(name)) {
        log("PictureRegistry: refused picture name \"%s\"", name.c_str());
        refused_ = PictureInfo();
        refused_.name = name;
        return refused_;  // not cached: odd names stay rare
    }
    PictureInfo info;
    info.name = name;
    std::vector<std::string> candidates;
    for (const auto& sp : files->getSearchPaths()) {
        if (FileUtils::isSafeRelativeName(sp)) candidates.push_back(root_ + "/" + sp + "/" + name);
    }
    // The root itself comes last, so a picture in a search path hides one of the same name there.
    candidates.push_back(root_ + "/" + name);
    for (const auto& path : candidates) {
        int w = 0, h = 0;
        if (!pngSize(path, &w, &h)) continue;
        info.source = PictureInfo::Source::Png;
        info.path = path;
        // Pixels to points: 128 pixels at a scale of 2 give 64. The PNG decides the size even when
        // the manifest has an entry, which then adds only kind, colour and label.
        info.size = Size(static_cast<float>(w) / pixelScale_, static_cast<float>(h) / pixelScale_);
        auto entry = manifest_.find(name);
        if (entry != manifest_.end()) {
            info.kind = entry->second.kind;
            info.color = entry->second.color;
            info.label = entry->second.label;
        }
        break;
    }
    if (!info.found()) {
        auto entry = manifest_.find(name);
        // Taken whole, with its size not divided by pixelScale_.
        if (entry != manifest_.end()) info = entry->second;
    }
    // A name found nowhere is cached as well, with just its name set, so the paths are not tried
    // again for it.
    return cache_.emplace(name, std::move(info)).first->second;
}

}  // namespace eng
