#include "engine/core/font_registry.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cJSON.h>
#ifdef ZD_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "engine/core/core_state.h"
#include "engine/core/file_utils.h"
#include "engine/services/log.h"

namespace eng {

namespace {
// Wide scripts (Hangul, CJK, full-width forms) for the estimate.
bool isWide(unsigned cp) { return cp >= 0x1100 && (cp <= 0x115f || (cp >= 0x2e80 && cp <= 0xffdc)); }

long long sizeKey(float size) { return std::llround(size * 64.0f); }

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A map value naming a file ends in a font file's extension; any other value is
// a fontconfig pattern ("NanumGothic:style=Bold").
bool namesFontFile(const std::string& value) {
    const std::string name = lower(value);
    for (const char* ext : {".ttf", ".otf", ".ttc"}) {
        const size_t n = std::char_traits<char>::length(ext);
        if (name.size() > n && name.compare(name.size() - n, n, ext) == 0) return true;
    }
    return false;
}

// The file fontconfig has for each pattern, "" where it has no font of that
// family. A configuration of our own, dropped after: the shared one would live
// on in memory nothing points to.
std::vector<std::string> fontconfigFiles(const std::vector<std::string>& patterns) {
    std::vector<std::string> files(patterns.size());
#ifdef ZD_HAVE_FONTCONFIG
    if (patterns.empty()) return files;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return files;
    for (size_t k = 0; k < patterns.size(); ++k) {
        FcPattern* asked = FcNameParse(reinterpret_cast<const FcChar8*>(patterns[k].c_str()));
        if (asked == nullptr) continue;
        FcChar8* family = nullptr;
        std::string wanted;
        if (FcPatternGetString(asked, FC_FAMILY, 0, &family) == FcResultMatch)
            wanted = lower(reinterpret_cast<char*>(family));
        FcConfigSubstitute(config, asked, FcMatchPattern);
        FcDefaultSubstitute(asked);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, asked, &result);
        FcPatternDestroy(asked);
        if (match == nullptr) continue;
        // fontconfig always answers with some font: only the family asked for will do.
        bool sameFamily = wanted.empty();
        for (int i = 0; !sameFamily && FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i)
            sameFamily = lower(reinterpret_cast<char*>(family)) == wanted;
        FcChar8* file = nullptr;
        if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            files[k] = reinterpret_cast<char*>(file);
        FcPatternDestroy(match);
    }
    FcConfigDestroy(config);
#endif
    return files;
}
}  // namespace

struct FontRegistry::Face {
    FT_Face face = nullptr;
    long long currentSize = -1;
    // (size key << 21 | code point) -> advance; a glyph the font lacks has the fallback's.
    std::unordered_map<unsigned long long, float> advances;
    // Size key -> line height and ascender.
    std::unordered_map<long long, std::pair<float, float>> metrics;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
    bool setSize(float size) {
        long long key = sizeKey(size);
        if (key == currentSize) return true;
        // 72 dpi: one point of font size is one design point.
        if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(key), 72, 72) != 0) return false;
        currentSize = key;
        return true;
    }
    const std::pair<float, float>& sizeMetrics(float size) {
        auto it = metrics.find(sizeKey(size));
        if (it != metrics.end()) return it->second;
        std::pair<float, float> m(size * 1.2f, size * 0.9f);
        if (setSize(size)) {
            m = {static_cast<float>(face->size->metrics.height) / 64.0f,
                 static_cast<float>(face->size->metrics.ascender) / 64.0f};
        }
        return metrics.emplace(sizeKey(size), m).first->second;
    }
};

FontRegistry& FontRegistry::getInstance() { return Context::current().core().fonts(); }

FontRegistry::FontRegistry()
    : systemDirs_{"/usr/share/fonts/truetype/noto", "/usr/share/fonts/truetype/nanum"},
      // The game's ordinary font is a Hangul one in every language.
      defaultSystem_("/usr/share/fonts/truetype/nanum/NanumGothic.ttf"),
      fallback_("/usr/share/fonts/truetype/nanum/NanumGothic.ttf") {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        log("FontRegistry: FreeType did not start; text sizes are estimated");
        lib = nullptr;
    }
    library_ = lib;
}

FontRegistry::~FontRegistry() {
    faces_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

FontRegistry::Face* FontRegistry::face(const std::string& path) {
    if (path.empty() || !library_) return nullptr;
    auto it = faces_.find(path);
    if (it != faces_.end()) return it->second.get();
    auto f = std::make_unique<Face>();
    if (FT_New_Face(static_cast<FT_Library>(library_), path.c_str(), 0, &f->face) != 0) {
        f->face = nullptr;
        faces_[path] = nullptr;  // remember the failure
        return nullptr;
    }
    Face* raw = f.get();
    faces_[path] = std::move(f);
    return raw;
}

std::string FontRegistry::firstLoadable(const std::vector<std::string>& candidates) {
    FileUtils* files = FileUtils::getInstance();
    for (const auto& c : candidates) {
        if (files->isFileExist(c) && face(c)) return c;
    }
    return std::string();
}

const std::map<std::string, std::string>& FontRegistry::fontMap() {
    const std::string root = FileUtils::getInstance()->getAssetRoot();
    if (fontMapRead_ && root == fontMapRoot_) return fontMap_;
    fontMapRead_ = true;
    fontMapRoot_ = root;
    fontMap_.clear();
    forgetResolved();
    const std::string path = root + "/fonts/fonts.json";
    std::string text;
    if (!FileUtils::getInstance()->getContents(path, &text)) return fontMap_;  // no map: the defaults
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> doc(cJSON_ParseWithLength(text.data(), text.size()), cJSON_Delete);
    if (!doc || !cJSON_IsObject(doc.get())) {
        log("FontRegistry: %s is not a JSON object; the default fonts are used", path.c_str());
        return fontMap_;
    }
    std::vector<std::string> familyNames, families;
    for (const cJSON* e = doc->child; e; e = e->next) {
        const char* value = cJSON_GetStringValue(e);
        if (value == nullptr || value[0] == '\0') {
            log("FontRegistry: %s: \"%s\" needs a font file or a font family; skipped", path.c_str(), e->string);
        } else if (!namesFontFile(value)) {
            familyNames.push_back(e->string);
            families.push_back(value);
        } else if (value[0] == '/') {
            fontMap_[e->string] = value;
        } else if (FileUtils::isSafeRelativeName(value)) {
            fontMap_[e->string] = root + "/" + value;  // a font shipped inside the asset tree
        } else {
            log("FontRegistry: %s: \"%s\" needs an absolute path or one inside the asset tree; skipped",
                path.c_str(), e->string);
        }
    }
    const std::vector<std::string> files = fontconfigFiles(families);
    for (size_t k = 0; k < files.size(); ++k) {
        if (!files[k].empty()) fontMap_[familyNames[k]] = files[k];
        else log("FontRegistry: %s: no font of the family \"%s\" is found%s", path.c_str(), families[k].c_str(),
#ifdef ZD_HAVE_FONTCONFIG
                 "");
#else
                 " (this build has no fontconfig); the system font folders are searched");
#endif
    }
    return fontMap_;
}

std::string FontRegistry::resolveTTF(const std::string& fontFile) {
    if (fontFile.empty()) return std::string();
    if (fontFile[0] == '/') return firstLoadable({fontFile});
    if (!FileUtils::isSafeRelativeName(fontFile)) return std::string();
    const auto& map = fontMap();  // first: a new asset root forgets what was resolved
    if (auto known = resolvedTTF_.find(fontFile); known != resolvedTTF_.end()) return known->second;
    const std::string& root = fontMapRoot_;
    std::vector<std::string> candidates{root + "/fonts/" + fontFile};
    if (auto it = map.find(fontFile); it != map.end()) candidates.push_back(it->second);
    candidates.push_back(root + "/" + fontFile);
    for (const auto& dir : systemDirs_) candidates.push_back(dir + "/" + fontFile);
    return resolvedTTF_[fontFile] = firstLoadable(candidates);
}

std::string FontRegistry::resolveSystem(const std::string& fontName) {
    const auto& map = fontMap();  // first: a new asset root forgets what was resolved
    if (auto known = resolvedSystem_.find(fontName); known != resolvedSystem_.end()) return known->second;
    std::string& resolved = resolvedSystem_[fontName];
    auto it = systemFonts_.find(fontName);
    if (it != systemFonts_.end()) {
        resolved = firstLoadable({it->second});
        if (!resolved.empty()) return resolved;
    }
    std::vector<std::string> candidates;
    if (FileUtils::isSafeRelativeName(fontName)) {
        const std::string& root = fontMapRoot_;
        candidates = {root + "/fonts/" + fontName + ".ttf", root + "/fonts/" + fontName};
    }
    for (const std::string& name : {fontName, std::string("*")}) {
        if (auto m = map.find(name); m != map.end()) candidates.push_back(m->second);
    }
    candidates.push_back(defaultSystem_);
    candidates.push_back(fallback_);
    return resolved = firstLoadable(candidates);
}

void FontRegistry::registerSystemFont(const std::string& fontName, const std::string& path) {
    systemFonts_[fontName] = path;
    resolvedSystem_.erase(fontName);
}

float FontRegistry::advance(const std::string& path, float size, unsigned cp) {
    return glyphAdvance(face(path), path, size, cp);
}

float FontRegistry::glyphAdvance(Face* f, const std::string& path, float size, unsigned cp) {
    if (!f) return size * (isWide(cp) ? 1.0f : 0.55f);
    const unsigned long long key = (static_cast<unsigned long long>(sizeKey(size)) << 21) | cp;
    auto it = f->advances.find(key);
    if (it != f->advances.end()) return it->second;
    float value = 0.0f;
    Face* fb = nullptr;
    // Glyphs the font lacks come from the fallback font.
    if (FT_Get_Char_Index(f->face, cp) == 0 && path != fallback_ && (fb = face(fallback_)) != nullptr &&
        FT_Get_Char_Index(fb->face, cp) != 0) {
        value = glyphAdvance(fb, fallback_, size, cp);
    } else if (f->setSize(size) && FT_Load_Char(f->face, cp, FT_LOAD_DEFAULT) == 0) {
        value = static_cast<float>(f->face->glyph->advance.x) / 64.0f;
    }
    f->advances[key] = value;
    return value;
}

float FontRegistry::measureLine(const std::string& fontPath, float size, const std::string& text) {
    Face* f = face(fontPath);
    float width = 0.0f;
    for (size_t i = 0; i < text.size();) width += glyphAdvance(f, fontPath, size, nextCodepoint(text, i));
    return width;
}

float FontRegistry::lineHeight(const std::string& fontPath, float size) {
    Face* f = face(fontPath);
    return f ? f->sizeMetrics(size).first : size * 1.2f;
}

float FontRegistry::ascender(const std::string& fontPath, float size) {
    Face* f = face(fontPath);
    return f ? f->sizeMetrics(size).second : size * 0.9f;
}

void FontRegistry::purge() {
    faces_.clear();
    fontMapRead_ = false;
    forgetResolved();
}

void FontRegistry::forgetResolved() {
    resolvedTTF_.clear();
    resolvedSystem_.clear();
}

void FontRegistry::setSystemFontDirs(const std::vector<std::string>& dirs) {
    systemDirs_ = dirs;
    forgetResolved();
}

void FontRegistry::setDefaultSystemFont(const std::string& path) {
    defaultSystem_ = path;
    forgetResolved();
}

void FontRegistry::setFallbackFont(const std::string& path) {
    fallback_ = path;
    forgetResolved();
    // Advances of glyphs a font lacks came from the old fallback.
    for (auto& entry : faces_) {
        if (entry.second) entry.second->advances.clear();
    }
}

}  // namespace eng
