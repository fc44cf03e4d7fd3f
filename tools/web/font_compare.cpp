// Checks that a cut-down font draws and measures like the full one:
//   font_compare FULL.ttf SUBSET.ttf CHARS.txt
// For every character of CHARS.txt (UTF-8), and the missing-glyph box, at
// quarter-point sizes 6 to 48 and whole sizes up to 96 (72 dpi, as the engine
// and SDL_ttf set them), it compares whether the glyph is there, its hinted
// advance and its rendered bitmap; per size the line height, ascender and
// descender; and the kerning of every pair of printable ASCII characters.
// Prints one summary line; exits 1 on any difference.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<unsigned> codepoints(const std::string& text) {
    std::vector<unsigned> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
        unsigned cp = extra ? c & (0x3fu >> extra) : c;
        for (int k = 1; k <= extra && i + k < text.size(); ++k) cp = (cp << 6) | (text[i + k] & 0x3fu);
        i += 1 + extra;
        if (cp >= 0x20) out.push_back(cp);
    }
    return out;
}

struct Glyph {
    bool present = false;
    long advance = 0;
    int left = 0;
    int top = 0;
    unsigned width = 0;
    unsigned rows = 0;
    std::vector<unsigned char> pixels;
    bool operator==(const Glyph& o) const {
        return present == o.present && advance == o.advance && left == o.left && top == o.top &&
               width == o.width && rows == o.rows && pixels == o.pixels;
    }
};

// cp 0 stands for the missing-glyph box.
Glyph render(FT_Face face, unsigned cp) {
    Glyph g;
    const FT_UInt index = cp ? FT_Get_Char_Index(face, cp) : 0;
    g.present = index != 0 || cp == 0;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_RENDER) != 0) return g;
    const FT_GlyphSlot s = face->glyph;
    g.advance = s->advance.x;
    g.left = s->bitmap_left;
    g.top = s->bitmap_top;
    g.width = s->bitmap.width;
    g.rows = s->bitmap.rows;
    for (unsigned r = 0; r < s->bitmap.rows; ++r) {
        const unsigned char* row = s->bitmap.buffer + static_cast<long>(r) * s->bitmap.pitch;
        g.pixels.insert(g.pixels.end(), row, row + s->bitmap.width);
    }
    return g;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FULL.ttf SUBSET.ttf CHARS.txt\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[3], std::ios::binary);
    std::vector<unsigned> chars = codepoints(std::string(std::istreambuf_iterator<char>(in), {}));
    chars.push_back(0);
    FT_Library lib = nullptr;
    FT_Face full = nullptr;
    FT_Face cut = nullptr;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, argv[1], 0, &full) != 0 ||
        FT_New_Face(lib, argv[2], 0, &cut) != 0) {
        std::fprintf(stderr, "font_compare: cannot open %s or %s\n", argv[1], argv[2]);
        return 2;
    }
    std::vector<long> sizes;  // 26.6 fixed point
    for (long s = 6 * 64; s <= 48 * 64; s += 16) sizes.push_back(s);
    for (long s = 49 * 64; s <= 96 * 64; s += 64) sizes.push_back(s);

    long differences = 0;
    long compared = 0;
    // Counts a difference; true for the first few, which are shown.
    auto differ = [&differences] { return differences++ < 10; };
    for (long size : sizes) {
        FT_Set_Char_Size(full, 0, size, 72, 72);
        FT_Set_Char_Size(cut, 0, size, 72, 72);
        const FT_Size_Metrics& a = full->size->metrics;
        const FT_Size_Metrics& b = cut->size->metrics;
        if ((a.height != b.height || a.ascender != b.ascender || a.descender != b.descender) && differ())
            std::printf("  line metrics differ at %.2f pt\n", size / 64.0);
        for (unsigned cp : chars) {
            ++compared;
            if (!(render(full, cp) == render(cut, cp)) && differ())
                std::printf("  U+%04X differs at %.2f pt\n", cp, size / 64.0);
        }
    }
    long pairs = 0;
    if (FT_HAS_KERNING(full) || FT_HAS_KERNING(cut)) {
        for (unsigned l = 0x20; l < 0x7f; ++l) {
            for (unsigned r = 0x20; r < 0x7f; ++r) {
                FT_Vector ka{};
                FT_Vector kb{};
                FT_Get_Kerning(full, FT_Get_Char_Index(full, l), FT_Get_Char_Index(full, r), FT_KERNING_UNSCALED, &ka);
                FT_Get_Kerning(cut, FT_Get_Char_Index(cut, l), FT_Get_Char_Index(cut, r), FT_KERNING_UNSCALED, &kb);
                ++pairs;
                if (ka.x != kb.x && differ()) std::printf("  kerning of %c%c differs\n", l, r);
            }
        }
    }
    std::printf("%s: %zu characters x %zu sizes (%ld glyphs), %ld kerning pairs: %ld differences\n", argv[2],
                chars.size(), sizes.size(), compared, pairs, differences);
    FT_Done_Face(full);
    FT_Done_Face(cut);
    FT_Done_FreeType(lib);
    return differences ? 1 : 0;
}
