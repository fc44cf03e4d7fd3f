#pragma once
// Font files and text measurement. Label sizes come from the real font files
// (FreeType), so a label measures the same in every backend.
//
// <asset root>/fonts/fonts.json maps font names to files ("*": any other platform
// font), each an absolute path or one relative to the asset root (the browser
// page ships its fonts in the asset tree). A TTF name ("NotoSans-Bold.ttf") is
// looked up in <asset root>/fonts/, the map, the asset root, then the system font
// folders. A system font name ("Thonburi") uses <asset root>/fonts/<name>.ttf when
// present, else its mapped file, else the "*" file, else the default system font.
// Glyphs the font lacks (Hangul) are measured with the fallback font. With no font
// file at all sizes are estimated, so nothing fails.
//
// Font files do not come and go while the game runs: what a name resolves to and
// each glyph's advance are remembered, until the asset root or a font setting
// changes (or purge()).
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// measureLine and the backends that draw by advance() read text through it.
#include "engine/core/utf8.h"

namespace eng {

class FontRegistry {
public:
    static FontRegistry& getInstance();

    // The file of a TTF name; "" when no such file exists or it cannot be loaded.
    std::string resolveTTF(const std::string& fontFile);
    // The file for a platform font name; "" when no font file at all is available.
    std::string resolveSystem(const std::string& fontName);
    // Maps a platform font name to a file (overrides the default).
    void registerSystemFont(const std::string& fontName, const std::string& path);

    // Folders searched after the asset tree; the defaults are the Noto and Nanum folders.
    void setSystemFontDirs(const std::vector<std::string>& dirs);
    // Default platform font file and the fallback for missing glyphs (Hangul).
    void setDefaultSystemFont(const std::string& path);
    void setFallbackFont(const std::string& path);
    const std::string& getFallbackFont() const { return fallback_; }

    // Width of one line of UTF-8 text in points at the size. fontPath "" estimates.
    float measureLine(const std::string& fontPath, float size, const std::string& text);
    // Advance of one code point in points (a glyph the font lacks: the fallback's).
    // Backends place glyphs by it, so drawn text has the measured width.
    float advance(const std::string& path, float size, unsigned codepoint);
    // Distance between baselines of consecutive lines, in points.
    float lineHeight(const std::string& fontPath, float size);
    // Height above the baseline, in points.
    float ascender(const std::string& fontPath, float size);

    // Drops open faces, cached advances and resolved names.
    void purge();

    ~FontRegistry();

private:
    friend struct CoreState;
    FontRegistry();
    struct Face;
    Face* face(const std::string& path);  // null when it cannot be loaded
    float glyphAdvance(Face* f, const std::string& path, float size, unsigned codepoint);
    std::string firstLoadable(const std::vector<std::string>& candidates);
    void forgetResolved();
    // The asset tree's fonts.json, read again when the asset root changes.
    const std::map<std::string, std::string>& fontMap();

    std::vector<std::string> systemDirs_;
    std::string defaultSystem_;
    std::string fallback_;
    std::map<std::string, std::string> systemFonts_;
    std::map<std::string, std::string> fontMap_;
    std::string fontMapRoot_;
    bool fontMapRead_ = false;
    std::unordered_map<std::string, std::unique_ptr<Face>> faces_;
    // Names to what resolveTTF / resolveSystem answered.
    std::unordered_map<std::string, std::string> resolvedTTF_;
    std::unordered_map<std::string, std::string> resolvedSystem_;
    void* library_ = nullptr;  // FT_Library
};

}  // namespace eng
