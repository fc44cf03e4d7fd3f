/*
 * Turns a picture manifest into drawn images and moves images to and from PNG files. ReadManifest
 * yields entries sorted by name, with animation frame numbers worked out from those names. Draw
 * then gives an entry its own cairo surface, scaled so that drawing happens in points, and a
 * Painter; Dispatch picks a drawing routine from the entry's name and kind. The routines share the
 * Painter's context, its current path and its random sequence, and the fonts that GetFonts keeps
 * for the process. Random draws are seeded from names or frame numbers, not from a clock.
 */
#include "tools/assets/picture_art.h"

#include <cJSON.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <regex>

namespace zdart {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Both fonts are looked up at fixed absolute paths. Where one cannot be opened its face stays
// null, Glyph returns false or Word draws nothing, and the rest of the picture is still drawn.
const char* const kIconFont = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
const char* const kTextFont = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf";

// --- Colours ----------------------------------------------------------------

struct Rgb {
    // Channels run from 0 to 1, the range cairo takes; a default Rgb is black, which Glyph uses as
    // its default rim.
    double r = 0, g = 0, b = 0;
};

// Splits 0xRRGGBB and masks off anything above 24 bits: 0xf5c518 gives 245/255, 197/255 and
// 24/255, about 0.96, 0.77 and 0.09.
Rgb Hex(uint32_t v) { return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }
// Blends each channel in a straight line, t 0 giving a and t 1 giving b. Nothing clamps t, so a
// value outside 0..1 runs past the end colours.
Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Dark(Rgb a, double t) { return Mix(a, Rgb{0, 0, 0}, t); }
Rgb Light(Rgb a, double t) { return Mix(a, Rgb{1, 1, 1}, t); }

// Hue is in degrees and wraps; s and v run from 0 to 1. For hue 120, s 0.6 and v 0.75, c is 0.45,
// x is 0 and m is 0.30; sector 2 picks {0, c, x}, so the result is (0.30, 0.75, 0.30), a soft
// green.
Rgb Hsv(double hue, double s, double v) {
    hue = std::fmod(hue, 360.0);
    // fmod keeps the sign of its input, so a hue of -30 is still -30 here. Adding 360 makes it 330
    // and sector 5; without this the sector could be negative and index before the table.
    if (hue < 0) hue += 360;
    const double c = v * s, x = c * (1 - std::fabs(std::fmod(hue / 60.0, 2.0) - 1)), m = v - c;
    const int sector = static_cast<int>(hue / 60.0);
    const double table[6][3] = {{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}};
    return {table[sector][0] + m, table[sector][1] + m, table[sector][2] + m};
}

// Relative luminance: each sRGB channel is made linear first, then weighted. The weights add up to
// 1, so black gives 0 and white gives 1.
double Luminance(Rgb c) {
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

// The colour of this hue whose relative luminance is `target`, so a panel's tone
// is chosen for the text colours drawn on it rather than by eye.
Rgb AtLuminance(Rgb hue, double target) {
    double lo = 0, hi = 2;  // 0 black, 1 the colour, 2 white
    // Bisection works because luminance does not fall as the scale goes from black through the
    // colour to white. Forty halvings shrink the interval of 2 to about 2e-12. Pure red has
    // luminance 0.2126, so a target of 0.78 ends above 1, mixed with white, and a target of 0.05
    // ends below 1, mixed with black.
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        const Rgb c = mid <= 1 ? Dark(hue, 1 - mid) : Light(hue, mid - 1);
        (Luminance(c) < target ? lo : hi) = mid;
    }
    return lo <= 1 ? Dark(hue, 1 - lo) : Light(hue, lo - 1);
}

// Deterministic draws seeded by the picture's name.
class Rng {
public:
    // Hashes the bytes into the state by xor and multiply; the unsigned product wraps, which is
    // well defined. Equal seeds therefore give equal sequences.
    explicit Rng(const std::string& seed) {
        for (unsigned char c : seed) state_ = (state_ ^ c) * 16777619u;
        // The shifts and xors in Next map zero to zero, so a zero state would make every draw 0.
        if (state_ == 0) state_ = 1;
    }
    // One xorshift step, then the low 24 bits over 2^24, so the result is at least 0 and stays
    // below 1. Each call moves the state on: adding, dropping or moving a draw changes the later
    // ones from the same generator, and with them the look of the picture.
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return (state_ & 0xffffff) / 16777216.0;
    }
    double Range(double a, double b) { return a + (b - a) * Next(); }

private:
    uint32_t state_ = 2166136261u;
};

// --- Fonts ------------------------------------------------------------------

struct Fonts {
    FT_Library library = nullptr;
    FT_Face icons = nullptr;
    FT_Face text = nullptr;
    cairo_font_face_t* iconFace = nullptr;
    cairo_font_face_t* textFace = nullptr;

    // Each face is opened on its own, so a missing icon font does not cost the text font, and the
    // other way round. If FreeType itself does not start, both faces stay null and the drawing
    // code goes on without them.
    Fonts() {
        if (FT_Init_FreeType(&library) != 0) return;
        if (FT_New_Face(library, kIconFont, 0, &icons) == 0) iconFace = cairo_ft_font_face_create_for_ft_face(icons, 0);
        if (FT_New_Face(library, kTextFont, 0, &text) == 0) textFace = cairo_ft_font_face_create_for_ft_face(text, 0);
    }
    // The cairo faces do not own the FreeType faces under them, so both kinds are released here:
    // the cairo wrappers first, then the faces they were built on, and the library last.
    ~Fonts() {
        if (iconFace) cairo_font_face_destroy(iconFace);
        if (textFace) cairo_font_face_destroy(textFace);
        if (icons) FT_Done_Face(icons);
        if (text) FT_Done_Face(text);
        if (library) FT_Done_FreeType(library);
    }
};

// Built on the first call and kept until the process ends, so the font files are opened once
// however many pictures are drawn.
Fonts& GetFonts() {
    static Fonts fonts;
    return fonts;
}

// Icon font code points.
constexpr uint32_t
    kSettings = 0xe8b8, kLeaderboard = 0xf20c, kTrophy = 0xea23, kCloud = 0xe2bd, kCloudUp = 0xe2c3,
    kCloudDown = 0xe2c0, kPause = 0xe034, kVolume = 0xe050, kBell = 0xe7f4, kCoin = 0xe263, kDiamond = 0xead5,
    kStar = 0xe838, kClose = 0xe5cd, kHeart = 0xe87d, kBolt = 0xea0b, kFire = 0xef55, kShare = 0xe80d,
    kGamepad = 0xea28, kApps = 0xe5c3, kVideo = 0xe63a, kBlock = 0xe14b,
    kFlower = 0xe545, kPets = 0xe91d, kNext = 0xe5e1, kTimer = 0xe425, kGift = 0xe8f6,
    kRun = 0xe566, kSkip = 0xe044, kHelp = 0xe887, kLock = 0xe897, kShield = 0xe9e0;

// --- Painter ----------------------------------------------------------------

struct Painter {
    // Borrowed: Draw creates and destroys the context, and DrawFace hands the same one to a second
    // Painter.
    cairo_t* cr;
    // The picture's size in points, not pixels, since the context is already scaled when a Painter
    // gets it.
    double w, h;
    // Held by reference, so the entry has to outlive the Painter.
    const Entry& e;
    // One sequence per Painter, which successive draws move along. Code that has to repeat the
    // same scatter makes a local Rng instead; see Wrapped.
    Rng rng;

    void Colour(Rgb c, double a = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }
    // Uses up the current path. FillKeep leaves it in place, so that a Stroke can follow and put a
    // rim on the same outline; the inner half of that rim then lies over the fill.
    void Fill(Rgb c, double a = 1) {
        Colour(c, a);
        cairo_fill(cr);
    }
    void FillKeep(Rgb c, double a = 1) {
        Colour(c, a);
        cairo_fill_preserve(cr);
    }
    void Stroke(Rgb c, double width, double a = 1) {
        Colour(c, a);
        cairo_set_line_width(cr, width);
        cairo_stroke(cr);
    }
    void RoundRect(double x, double y, double rw, double rh, double r) { RoundRectPath(cr, x, y, rw, rh, r); }
    // Adds a unit circle under a scaled matrix and restores before anything is painted. The path
    // survives the restore but the scale does not, so a later stroke has an even width all round.
    // The floor of 0.01 keeps the matrix invertible: a zero scale would put the context into an
    // error state and stop further drawing. It builds the path only; the caller fills, strokes or
    // clips it.
    void Ellipse(double cx, double cy, double rx, double ry) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
    }
    void Disc(double cx, double cy, double r, Rgb c, double a = 1) {
        Ellipse(cx, cy, r, r);
        Fill(c, a);
    }
    // Round caps reach half the width past each end. The cap setting stays on the context, so
    // strokes made later have round ends too until a restore undoes it.
    void Line(double x1, double y1, double x2, double y2, Rgb c, double width, double a = 1) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, x1, y1);
        cairo_line_to(cr, x2, y2);
        Stroke(c, width, a);
    }
    // A soft round glow: colour at the centre fading out.
    void Glow(double cx, double cy, double r, Rgb c, double a) {
        cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
        cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, a);
        // At 55% of the radius half the strength is left, and it reaches zero exactly at the rim
        // of the ellipse filled below, so no edge shows.
        cairo_pattern_add_color_stop_rgba(p, 0.55, c.r, c.g, c.b, a * 0.5);
        cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
        cairo_set_source(cr, p);
        Ellipse(cx, cy, r, r);
        cairo_fill(cr);
        // The context keeps its own reference to the pattern while it is the source, so this gives
        // up only the reference made by the create call.
        cairo_pattern_destroy(p);
    }
    // Fills the current path with a gradient between two heights. Past either end the end colour
    // carries on, so y1 may lie above the bottom of the shape, as in the sky of DrawScene.
    void Vertical(double y0, double y1, Rgb top, Rgb bottom, double a = 1) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
        cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, a);
        cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, a);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    // Adds a closed path of points * 2 corners that alternate between radius r and r * inner. With
    // turn 0 the first corner points straight up. Five points give ten corners 36 degrees apart;
    // with r 10 and inner 0.45 they lie at 10 and 4.5. The caller fills or strokes it.
    void Star(double cx, double cy, double r, int points, double inner, double turn) {
        cairo_new_sub_path(cr);
        for (int i = 0; i < points * 2; ++i) {
            const double a = turn + kPi * i / points - kPi / 2;
            const double rr = i % 2 ? r * inner : r;
            cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        }
        cairo_close_path(cr);
    }
    // An icon font glyph centred at (cx, cy), `size` points high, with a dark rim.
    bool Glyph(uint32_t code, double cx, double cy, double size, Rgb c, double rim = 0, Rgb rimColour = Rgb{}) {
        Fonts& f = GetFonts();
        if (!f.iconFace) return false;
        const FT_UInt index = FT_Get_Char_Index(f.icons, code);
        // FreeType answers 0 for a character the font does not have. Returning false lets the
        // caller draw something else, as Currency does for its gem.
        if (index == 0) return false;
        cairo_set_font_face(cr, f.iconFace);
        cairo_set_font_size(cr, size);
        cairo_glyph_t g{index, 0, 0};
        cairo_text_extents_t ext;
        cairo_glyph_extents(cr, &g, 1, &ext);
        // The extents were measured with the glyph at the origin, so bearing plus half the size is
        // the middle of its ink. Subtracting that centres the visible shape, not its baseline: a
        // left bearing of 2 and a width of 20 move the origin to cx - 12.
        g.x = cx - (ext.x_bearing + ext.width / 2);
        g.y = cy - (ext.y_bearing + ext.height / 2);
        cairo_new_path(cr);
        cairo_glyph_path(cr, &g, 1);
        if (rim > 0) {
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            Colour(rimColour);
            // The stroke straddles the outline and the fill below covers its inner half, so twice
            // the rim leaves exactly rim points showing outside.
            cairo_set_line_width(cr, rim * 2);
            cairo_stroke_preserve(cr);
        }
        Fill(c);
        return true;
    }
    // A short word drawn into the picture (a number or a sign, never a name).
    void Word(const char* text, double cx, double cy, double size, Rgb c) {
        Fonts& f = GetFonts();
        if (!f.textFace) return;
        cairo_set_font_face(cr, f.textFace);
        cairo_set_font_size(cr, size);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, text, &ext);
        cairo_new_path(cr);
        // Centres the ink of the word, as Glyph does for an icon.
        cairo_move_to(cr, cx - (ext.x_bearing + ext.width / 2), cy - (ext.y_bearing + ext.height / 2));
        cairo_text_path(cr, text);
        Fill(c);
    }
    // Flips x about the middle: in a box 40 wide, x 10 lands at 30. Whatever is drawn afterwards
    // is flipped as well, so routines call it before they draw. Figures are drawn facing right,
    // and this is what turns a zombie or a dog to the left.
    void Mirror() {
        cairo_translate(cr, w, 0);
        cairo_scale(cr, -1, 1);
    }
    // Where a frame sits in its cycle; the offset keeps 2- and 4-frame cycles apart.
    double Phase() const { return 2 * kPi * e.frame / std::max(1, e.frames) + kPi / 3; }
};

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
// rfind limited to position 0 can match only at the start, so the rest of the name is not
// searched.
bool Starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The first number in the name after `from`.
int NumberIn(const std::string& s, size_t from = 0) {
    // Reads the run of digits as one decimal number, so 07 gives 7, and returns 0 when there is no
    // digit from that position on.
    for (size_t i = from; i < s.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(s[i]))) return std::atoi(s.c_str() + i);
    }
    return 0;
}

// Two horns on a head of radius r centred at (cx, cy).
void Horns(Painter& p, double cx, double cy, double r, Rgb fill, Rgb rim, double rimWidth) {
    // Each horn is a triangle with two corners on the head and its tip 1.15 radii above the
    // centre; side mirrors it. DrawFigure puts horns over the head, Devil puts them behind its
    // face.
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(p.cr);
        cairo_move_to(p.cr, cx + side * r * 0.3, cy - r * 0.7);
        cairo_line_to(p.cr, cx + side * r * 0.95, cy - r * 0.35);
        cairo_line_to(p.cr, cx + side * r * 1.0, cy - r * 1.15);
        cairo_close_path(p.cr);
        p.FillKeep(fill);
        p.Stroke(rim, rimWidth);
    }
}

// --- Figures ----------------------------------------------------------------

enum class Hat { None, Hair, Hood, Wizard, Horns, Crown, Halo, Cap, LongHair };
// DrawFigure tests for None, Sword and Staff and draws whatever is left as a pick, so a new value
// needs a branch of its own there.
enum class Weapon { None, Sword, Staff, Pick };

struct Look {
    // The defaults make a plain brown-haired person with empty hands; each drawing routine sets
    // just the fields in which its character differs.
    Rgb skin = Hex(0xf2c9a0);
    Rgb body = Hex(0x2f6fdb);
    Rgb legs = Hex(0x33415c);
    Rgb hair = Hex(0x5a3a1a);
    Rgb outline = Hex(0x1b1b28);
    // Colours the blade, the staff's orb or the pick's head, and also the light around a glowing
    // staff.
    Rgb weapon = Hex(0xd8dee9);
    Rgb eyes = Hex(0x1b1b28);
    Hat hat = Hat::Hair;
    Weapon held = Weapon::None;
    bool robe = false;    // a skirt over the legs
    bool beard = false;
    // Widens the body in full but the limbs by its square root: 1.7 gives a body 1.7 times as wide
    // and limbs about 1.3 times as thick.
    double bulk = 1;      // shoulders and body width
    double head = 1;      // head size
};

struct Pose {
    // DrawFigure multiplies this by 28 degrees and swings the legs apart by that much in opposite
    // directions.
    double step = 0;       // -1..1, legs apart
    double armFront = 15;  // degrees from hanging down, forward positive
    double armBack = -15;
    double lean = 0;       // degrees forward
    double bob = 0;        // points up
    // Added to the front arm's angle plus 60 degrees for a sword or a pick. A staff is drawn
    // upright and ignores it.
    double weaponTurn = 0; // extra turn of the held weapon
    double glow = 0;       // staff light, 0 none
};

// A standing figure facing right, feet on the bottom of the box.
void DrawFigure(Painter& p, const Look& look, const Pose& pose, double w, double h) {
    cairo_t* cr = p.cr;
    // Everything is measured up from the foot line, so bob lifts the whole figure. In a box 60
    // wide and 100 high with no bob, the foot is at 99, the hip at 65 and the shoulder at 35, and
    // the head's radius is 13. Head, limbs and body also look at the width, so a narrow box gets a
    // slimmer figure.
    const double cx = w / 2, foot = h - 1 - pose.bob;
    const double hip = foot - h * 0.34, shoulder = foot - h * 0.64;
    const double headR = std::min(h * 0.13, w * 0.22) * look.head;
    const double headY = shoulder - headR * 0.95;
    const double limb = std::max(2.0, std::min(w, h * 0.8) * 0.13) * std::sqrt(look.bulk);
    const double bodyW = std::min(w * 0.34, h * 0.2) * look.bulk;
    const double armLen = h * 0.29, legLen = foot - hip;
    const double rad = kPi / 180;

    // Finds the far end of a limb. The angle counts from straight down and grows towards the
    // front: 0 ends below the joint, 90 level with it in front, 170 almost overhead.
    auto limbEnd = [](double x, double y, double len, double deg) {
        const double a = deg * kPi / 180;
        return std::make_pair(x + len * std::sin(a), y + len * std::cos(a));
    };
    // The whole figure is drawn twice, first in the outline colour and 2.2 points thicker, then in
    // its own colours. That leaves a rim of 1.1 points round the silhouette but no lines where
    // parts overlap. Within a pass the order is back to front, so moving a part changes what
    // covers it.
    for (int pass = 0; pass < 2; ++pass) {
        const double grow = pass == 0 ? 2.2 : 0;
        auto col = [&](Rgb c) { return pass == 0 ? look.outline : c; };
        auto seg = [&](double x1, double y1, double x2, double y2, double width, Rgb c) {
            p.Line(x1, y1, x2, y2, col(c), width + grow);
        };
        auto disc = [&](double x, double y, double r, Rgb c) { p.Disc(x, y, r + grow / 2, col(c)); };

        // Legs, the back one darker.
        const double swing = 28 * pose.step;
        // The back leg takes the negative swing and the front leg the positive one, so a step of 1
        // puts each 28 degrees from the vertical. The short stroke at each end is a foot pointing
        // forward.
        auto [bx, by] = limbEnd(cx - bodyW * 0.15, hip, legLen, -swing);
        auto [fx, fy] = limbEnd(cx + bodyW * 0.15, hip, legLen, swing);
        seg(cx - bodyW * 0.15, hip, bx, by, limb, Dark(look.legs, 0.25));
        seg(bx, by, bx + limb * 0.6, by, limb * 0.9, Dark(look.legs, 0.45));
        seg(cx + bodyW * 0.15, hip, fx, fy, limb, look.legs);
        seg(fx, fy, fx + limb * 0.6, fy, limb * 0.9, Dark(look.legs, 0.3));

        // From here to the restore the drawing is turned about the hip, and a positive lean tips
        // the top forward. The legs are already drawn, so the feet stay planted while body, arms
        // and head lean.
        cairo_save(cr);
        cairo_translate(cr, cx, hip);
        cairo_rotate(cr, pose.lean * rad);
        cairo_translate(cr, -cx, -hip);
        // Back arm behind the body.
        auto [bhx, bhy] = limbEnd(cx - bodyW * 0.3, shoulder + 2, armLen, pose.armBack);
        seg(cx - bodyW * 0.3, shoulder + 2, bhx, bhy, limb * 0.85, Dark(look.body, 0.3));
        disc(bhx, bhy, limb * 0.5, Dark(look.skin, 0.15));
        // Body, and a robe over the legs.
        if (look.robe) {
            cairo_new_path(cr);
            cairo_move_to(cr, cx - bodyW * 0.45, shoulder + 2);
            cairo_line_to(cr, cx + bodyW * 0.45, shoulder + 2);
            cairo_line_to(cr, cx + bodyW * 0.9, foot - legLen * 0.25);
            cairo_line_to(cr, cx - bodyW * 0.9, foot - legLen * 0.25);
            cairo_close_path(cr);
            // The robe is a polygon, not a thick line, so its outline pass strokes the edge. Half
            // of the 2.2 points falls outside, the same 1.1 the limbs get.
            if (pass == 0) {
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                p.Colour(look.outline);
                cairo_set_line_width(cr, grow);
                cairo_stroke_preserve(cr);
            }
            p.Fill(col(look.body));
        }
        // The outline pass grows the body by half of grow on each side to match the limbs' rim.
        p.RoundRect(cx - bodyW / 2 - grow / 2, shoulder - grow / 2, bodyW + grow, hip - shoulder + limb * 0.4 + grow,
                    bodyW * 0.35);
        p.Fill(col(look.body));
        // The belt lies inside the body, so it has no part in the silhouette and appears in the
        // colour pass only.
        if (pass == 1) {
            p.RoundRect(cx - bodyW / 2, hip - limb * 0.3, bodyW, limb * 0.5, 1);
            p.Fill(Dark(look.body, 0.4));
        }
        // Head and hat.
        const double hx = cx + headR * 0.15, hy = headY;
        // Hood and long hair go down before the head, which covers their middle, and in both
        // passes, so they share the figure's outline.
        if (look.hat == Hat::Hood) disc(hx - headR * 0.1, hy - headR * 0.05, headR * 1.3, Dark(look.body, 0.15));
        if (look.hat == Hat::LongHair) {
            p.RoundRect(hx - headR * 1.15 - grow / 2, hy - headR * 0.6, headR * 1.6 + grow, headR * 2.2, headR * 0.5);
            p.Fill(col(look.hair));
        }
        disc(hx, hy, headR, look.skin);
        // Details on the head wait for the colour pass, since that pass paints the head afresh and
        // would cover them. The first pass gave them no outline either, so the wizard hat, the
        // horns and the crown stroke their own.
        if (pass == 1) {
            switch (look.hat) {
                case Hat::Hair:
                case Hat::LongHair:
                    cairo_new_path(cr);
                    // With y pointing down, angles grow clockwise on screen, so an arc from pi to
                    // 1.95 pi passes over the top of the head. It stops a little short of the
                    // front and leaves the face free.
                    cairo_arc(cr, hx, hy, headR * 1.04, kPi * 1.0, kPi * 1.95);
                    cairo_close_path(cr);
                    p.Fill(look.hair);
                    break;
                case Hat::Hood:
                    cairo_new_path(cr);
                    cairo_arc(cr, hx - headR * 0.1, hy - headR * 0.05, headR * 1.3, kPi * 0.95, kPi * 2.05);
                    // The inner arc runs back the opposite way, so closing the path leaves a
                    // crescent over the head and the face stays open.
                    cairo_arc_negative(cr, hx, hy, headR * 0.85, kPi * 1.95, kPi * 1.1);
                    cairo_close_path(cr);
                    p.Fill(Dark(look.body, 0.15));
                    break;
                case Hat::Wizard:
                    cairo_new_path(cr);
                    cairo_move_to(cr, hx - headR * 1.4, hy - headR * 0.55);
                    cairo_line_to(cr, hx + headR * 1.4, hy - headR * 0.55);
                    cairo_line_to(cr, hx - headR * 0.5, hy - headR * 2.5);
                    cairo_close_path(cr);
                    p.FillKeep(look.hair);
                    p.Stroke(look.outline, 1);
                    break;
                case Hat::Horns:
                    Horns(p, hx, hy, headR, Hex(0xefe6d2), look.outline, 1);
                    break;
                case Hat::Crown:
                    cairo_new_path(cr);
                    cairo_move_to(cr, hx - headR * 0.8, hy - headR * 0.6);
                    for (int i = 0; i <= 4; ++i) {
                        // Five points 0.4 radii apart, the even ones high and the odd ones low,
                        // give the crown three tips.
                        cairo_line_to(cr, hx - headR * 0.8 + i * headR * 0.4, hy - headR * (i % 2 ? 1.1 : 1.6));
                    }
                    cairo_line_to(cr, hx + headR * 0.8, hy - headR * 0.6);
                    cairo_close_path(cr);
                    p.FillKeep(Hex(0xf5c518));
                    p.Stroke(look.outline, 1);
                    break;
                case Hat::Halo:
                    p.Ellipse(hx, hy - headR * 1.35, headR * 0.9, headR * 0.3);
                    p.Stroke(Hex(0xffd84a), 1.6);
                    break;
                case Hat::Cap:
                    cairo_new_path(cr);
                    cairo_arc(cr, hx, hy - headR * 0.1, headR * 1.05, kPi, 2 * kPi);
                    cairo_close_path(cr);
                    p.Fill(look.hair);
                    p.RoundRect(hx, hy - headR * 0.3, headR * 1.3, headR * 0.3, 0.5);
                    p.Fill(Dark(look.hair, 0.3));
                    break;
                case Hat::None:
                    break;
            }
            // An eye looking forward, a beard.
            p.Disc(hx + headR * 0.45, hy + headR * 0.05, std::max(0.9, headR * 0.16), look.eyes);
            if (look.beard) {
                cairo_new_path(cr);
                cairo_move_to(cr, hx - headR * 0.6, hy + headR * 0.35);
                cairo_line_to(cr, hx + headR * 0.95, hy + headR * 0.35);
                cairo_line_to(cr, hx + headR * 0.1, hy + headR * 1.9);
                cairo_close_path(cr);
                p.Fill(Hex(0xf3f3f3));
            }
        }
        // Front arm with what it holds.
        auto [hx2, hy2] = limbEnd(cx + bodyW * 0.2, shoulder + 2, armLen, pose.armFront);
        // The weapon is drawn before the front arm and hand, so the hand closes over the grip.
        if (look.held != Weapon::None) {
            // Held out from the hand, a little above the arm's line.
            const double turn = pose.armFront + 60 + pose.weaponTurn;
            // The blade stands 60 degrees ahead of the arm: an arm at the default 15 gives 75,
            // nearly level in front of the figure, and an arm at 50 gives 110, slightly raised.
            // The cross-guard is a short line through the hand at right angles to the blade.
            if (look.held == Weapon::Sword) {
                auto [tx, ty] = limbEnd(hx2, hy2, h * 0.42, turn);
                seg(hx2, hy2, tx, ty, std::max(1.8, limb * 0.55), look.weapon);
                auto [gx1, gy1] = limbEnd(hx2, hy2, limb * 0.9, turn + 90);
                auto [gx2, gy2] = limbEnd(hx2, hy2, limb * 0.9, turn - 90);
                seg(gx1, gy1, gx2, gy2, std::max(1.2, limb * 0.35), Hex(0x8a5a20));
            } else if (look.held == Weapon::Staff) {
                // The staff stays upright whatever the arm does; only its place follows the hand.
                seg(hx2, hy2 + h * 0.12, hx2, hy2 - h * 0.3, std::max(1.4, limb * 0.4), Hex(0x8a5a20));
                disc(hx2, hy2 - h * 0.32, limb * 0.7, look.weapon);
            } else {
                auto [tx, ty] = limbEnd(hx2, hy2, h * 0.3, turn + 60);
                seg(hx2, hy2, tx, ty, std::max(1.2, limb * 0.35), Hex(0x8a5a20));
                auto [ax, ay] = limbEnd(tx, ty, limb * 1.4, turn + 90);
                auto [bx2, by2] = limbEnd(tx, ty, limb * 1.4, turn - 90);
                seg(ax, ay, bx2, by2, std::max(1.2, limb * 0.45), look.weapon);
            }
        }
        seg(cx + bodyW * 0.2, shoulder + 2, hx2, hy2, limb * 0.85, look.body);
        disc(hx2, hy2, limb * 0.5, look.skin);
        cairo_restore(cr);
    }
    if (pose.glow > 0 && look.held == Weapon::Staff) {
        // The light is added once, after both passes and outside the lean, so the hand's position
        // is worked out again and turned about the hip by the same angle. The staff's height is
        // then taken off straight up, which fits the poses that set glow, since those leave lean
        // at 0.
        auto [hx2, hy2] = limbEnd(cx + bodyW * 0.2, shoulder + 2, armLen, pose.armFront);
        const double dx = hx2 - cx, dy = hy2 - hip, a = pose.lean * rad;
        const double gx = cx + dx * std::cos(a) - dy * std::sin(a), gy = hip + dx * std::sin(a) + dy * std::cos(a);
        p.Glow(gx, gy - h * 0.32, h * 0.22 * pose.glow, look.weapon, 0.8);
    }
}

// One sine drives the walk: legs go one way, arms the other. A two-frame cycle has phases of 60
// and 240 degrees, so step is 0.87 and then -0.87, and the front arm is at -16 and then 36.
// Without the offset inside Phase both sines would be 0 and the legs would not move.
Pose WalkPose(const Painter& p) {
    Pose pose;
    const double s = std::sin(p.Phase());
    pose.step = s;
    pose.armFront = 10 - 30 * s;
    pose.armBack = -10 + 30 * s;
    // The body is highest where the cosine peaks, which is when step is 0 and the legs pass each
    // other.
    pose.bob = std::fabs(std::cos(p.Phase())) * 1.0;
    return pose;
}

// Tint takes its index modulo 8, so this table and the next must both keep eight colours.
const Rgb kSwordTint[] = {Hex(0xd8dee9), Hex(0xc98b4a), Hex(0x9fe0ff), Hex(0xf5c518),
                          Hex(0x5fe08a), Hex(0xff6b6b), Hex(0xc77dff), Hex(0x222222)};
const Rgb kMagicTint[] = {Hex(0xff7b39), Hex(0x5ad1ff), Hex(0xfff35a), Hex(0x9dff6b),
                          Hex(0xff5ad1), Hex(0xb58cff), Hex(0xffffff), Hex(0x5a5aff)};

// Numbers count from 1: 1 to 8 pick the eight colours in turn, 9 is back at the first, and 0 or
// less also gives the first.
Rgb Tint(const Rgb* table, int n) { return table[(std::max(1, n) - 1) % 8]; }

void DrawMan(Painter& p, int sword, const std::string& action) {
    Look look;
    look.held = Weapon::Sword;
    look.weapon = Tint(kSwordTint, sword);
    // A hint of 15% of the sword's colour in the clothes, so that each sword changes the whole
    // figure and not just the blade.
    look.body = Mix(Hex(0x2f6fdb), Tint(kSwordTint, sword), 0.15);
    Pose pose = WalkPose(p);
    // Runs from 0 on the first frame to 1 on the last. A single frame gives 0 and avoids dividing
    // by zero.
    const double t = p.e.frames > 1 ? static_cast<double>(p.e.frame) / (p.e.frames - 1) : 0;
    if (action == "crash") {  // the strike: from overhead down to the front
        pose = Pose();
        pose.step = 0.6;
        // Over three frames the arm goes from 170 through 110 to 50 degrees, from overhead down to
        // the front, while the lean deepens from 4 to 14.
        pose.armFront = 170 - 120 * t;
        pose.armBack = -30;
        pose.lean = 4 + 10 * t;
        pose.weaponTurn = 0;
    } else if (action == "skill") {  // the dash: lunging, blade ahead
        pose = Pose();
        // The legs swap on alternate frames at full stretch, which reads as a run even without the
        // sine of WalkPose.
        pose.step = p.e.frame % 2 ? 1 : -1;
        pose.armFront = 95;
        pose.armBack = -60;
        pose.lean = 18;
        // With the arm at 95 and the fixed 60, the blade stands at 85 degrees on the first frame
        // and 105 on the last, so it stays about level ahead of the dash.
        pose.weaponTurn = -70 + 20 * t;
        for (int i = 0; i < 3; ++i) {
            // Speed lines at the left edge, behind a figure that faces right. They are drawn
            // first, so the figure covers them where they meet.
            const double y = p.h * (0.35 + 0.15 * i);
            p.Line(1, y, p.w * 0.25, y, Hex(0xffffff), 1.2, 0.5);
        }
    }
    DrawFigure(p, look, pose, p.w, p.h);
}

void DrawWoman(Painter& p, int magic, const std::string& action) {
    Look look;
    look.body = Hex(0xb23ad6);
    look.legs = Hex(0x5b2a7a);
    look.hair = Hex(0xf0c24a);
    look.hat = Hat::LongHair;
    look.robe = true;
    look.held = Weapon::Staff;
    look.weapon = Tint(kMagicTint, magic);
    Pose pose = WalkPose(p);
    pose.armFront = 35;
    // Healing raises the staff almost overhead and makes its light grow with the frame, 0.7 on
    // frame 0 and 1.1 on frame 1. Other actions keep the walk with the arm fixed at 35 degrees.
    if (action == "heal") {
        pose.armFront = 150;
        pose.glow = 0.7 + 0.4 * p.e.frame;
        pose.step = 0.2;
    }
    DrawFigure(p, look, pose, p.w, p.h);
}

void DrawSummoner(Painter& p, bool calling) {
    Look look;
    look.body = Hex(0x1f9e6a);
    look.legs = Hex(0x135c3e);
    look.hat = Hat::Hood;
    look.robe = true;
    look.held = Weapon::Staff;
    look.weapon = Hex(0x7dffd2);
    Pose pose = WalkPose(p);
    // Both arms go up, one to the front and one to the back, and climb 15 degrees a frame while
    // the light widens. WalkPose still supplies the bob.
    if (calling) {
        pose.armFront = 150 + 15 * p.e.frame;
        pose.armBack = -150 - 15 * p.e.frame;
        pose.glow = 1 + 0.3 * p.e.frame;
        pose.step = 0.3;
    }
    DrawFigure(p, look, pose, p.w, p.h);
}

// Zombies walk in from the right, so they face left; a number tints them.
Rgb Grade(int n) { return Hsv(n * 47.0 + 20, 0.6, 0.75); }

void DrawZombie(Painter& p, int n, bool boss) {
    Look look;
    // The skin drifts from green towards violet as the number grows: number 10 gets about 32% of
    // the second colour, and number 18 and above stay at 60%. Clothes take their hue from Grade,
    // which moves 47 degrees per number so that neighbours differ clearly.
    look.skin = Mix(Hex(0x8fcf70), Hex(0x9c8fd0), std::min(1.0, (n - 1) / 17.0) * 0.6);
    look.body = Grade(n);
    look.legs = Dark(Grade(n + 5), 0.45);
    look.hair = Hex(0x3a4a2a);
    look.eyes = Hex(0xff2020);
    look.hat = boss ? Hat::Horns : Hat::Hair;
    look.bulk = boss ? 1.35 : 1;
    look.head = boss ? 1.0 : 1;
    if (boss) look.held = Weapon::Pick, look.weapon = Hex(0x9aa0a8);
    Pose pose = WalkPose(p);
    // Both arms are held out in front, swaying 10 degrees in opposite senses, so they replace the
    // swing that WalkPose set. The legs keep it.
    pose.armFront = 80 + 10 * std::sin(p.Phase());
    pose.armBack = 70 - 10 * std::sin(p.Phase());
    pose.lean = 8;
    // The flip has to come before the figure and the patch on its shirt, so that both end up on
    // the same side.
    p.Mirror();
    DrawFigure(p, look, pose, p.w, p.h);
    // Torn shirt.
    p.Disc(p.w * 0.48, p.h * 0.55, p.w * 0.05, Dark(look.body, 0.5));
}

void DrawRaid(Painter& p, int n) {
    Look look;
    look.skin = Mix(Hex(0x6b4c9a), Grade(n), 0.35);
    look.body = Dark(Grade(n + 3), 0.35);
    look.legs = Dark(look.body, 0.4);
    look.eyes = Hex(0xffe14a);
    look.hat = Hat::Crown;
    look.bulk = 1.7;
    look.head = 1.1;
    look.held = Weapon::Pick;
    look.weapon = Hex(0x5a5f66);
    Pose pose = WalkPose(p);
    // A shorter stride than the common zombie's; the legs open to 60% of the usual angle.
    pose.step *= 0.6;
    pose.armFront = 60 + 25 * std::sin(p.Phase());
    pose.armBack = 40;
    pose.lean = 6;
    p.Mirror();
    // Drawn before the figure, so the light lies behind it.
    p.Glow(p.w / 2, p.h * 0.55, p.w * 0.5, Grade(n), 0.25);
    DrawFigure(p, look, pose, p.w, p.h);
}

// The message game's big monster: a round blob with one eye.
void DrawBlobMonster(Painter& p, Rgb c, double wobble, bool icon) {
    const double cx = p.w / 2, cy = p.h * 0.55, r = std::min(p.w, p.h) * 0.42;
    cairo_t* cr = p.cr;
    cairo_new_path(cr);
    // The body is traced at 49 points 7.5 degrees apart, the last meeting the first. Six waves of
    // 6% ripple the edge, and wobble shifts them, so the outline quivers from frame to frame. The
    // lower part is 5% wider and the whole is squashed to 0.9 in height, which makes the blob sit
    // heavily.
    for (int i = 0; i <= 48; ++i) {
        const double a = 2 * kPi * i / 48;
        const double rr = r * (1 + 0.06 * std::sin(a * 6 + wobble)) * (a > 0.2 && a < kPi - 0.2 ? 1.05 : 1);
        cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * 0.9 * std::sin(a));
    }
    cairo_close_path(cr);
    p.FillKeep(c);
    p.Stroke(Dark(c, 0.6), std::max(1.0, r * 0.06));
    p.Disc(cx - r * 0.1, cy - r * 0.25, r * 0.32, Hex(0xffffff));
    p.Disc(cx - r * 0.2 + std::sin(wobble) * r * 0.06, cy - r * 0.22, r * 0.14, Hex(0x1b1b28));
    cairo_new_path(cr);
    cairo_arc(cr, cx - r * 0.05, cy + r * 0.3, r * 0.35, 0.15 * kPi, 0.85 * kPi);
    p.Stroke(Dark(c, 0.7), std::max(1.0, r * 0.08));
    // The badge belongs to the small icon drawn by DrawIcon; the monster on the field is drawn
    // without it.
    if (icon) p.Glyph(kHelp, p.w * 0.8, p.h * 0.22, p.h * 0.38, Hex(0xffffff), 1.2, Hex(0x1b1b28));
}

void DrawDog(Painter& p, int n, double phase, double spin) {
    cairo_t* cr = p.cr;
    const Rgb fur = Mix(Hex(0x7a6a3a), Grade(n), 0.35), dark = Dark(fur, 0.5);
    // The dog is built facing right and flipped. Because the turn comes after the flip, a positive
    // spin runs counter-clockwise on screen, the way something rolling to the left turns.
    p.Mirror();
    cairo_save(cr);
    cairo_translate(cr, p.w / 2, p.h / 2);
    cairo_rotate(cr, spin);
    // Moves the centre of the box back to where it was, so the dog turns about its own middle.
    // With spin 0 the three calls cancel out.
    cairo_translate(cr, -p.w / 2, -p.h / 2);
    const double legY = p.h * 0.62, footY = p.h - 1.5, s = std::sin(phase) * p.w * 0.08;
    // Two pairs of legs, and in each pair one leg swings back while the other swings forward by
    // the same s.
    for (double x : {p.w * 0.28, p.w * 0.66}) {
        p.Line(x, legY, x - s, footY, dark, 3.8);
        p.Line(x + 3, legY, x + 3 + s, footY, fur, 3.2);
    }
    p.Ellipse(p.w * 0.46, p.h * 0.52, p.w * 0.3, p.h * 0.2);
    p.FillKeep(fur);
    p.Stroke(dark, 1.2);
    p.Line(p.w * 0.16, p.h * 0.45, p.w * 0.04, p.h * 0.28 + s * 0.5, dark, 2.2);  // tail
    p.Ellipse(p.w * 0.8, p.h * 0.36, p.w * 0.13, p.h * 0.17);
    p.FillKeep(fur);
    p.Stroke(dark, 1.2);
    p.Line(p.w * 0.84, p.h * 0.42, p.w * 0.97, p.h * 0.45, dark, 3);  // snout
    p.Line(p.w * 0.74, p.h * 0.22, p.w * 0.72, p.h * 0.08, dark, 2.4);  // ear
    p.Disc(p.w * 0.84, p.h * 0.32, 1.2, Hex(0xff2020));
    cairo_restore(cr);
}

void DrawFlower(Painter& p, int n, bool open) {
    const double cx = p.w / 2, headY = p.h * 0.3, r = p.w * 0.3;
    const Rgb petal = n == 1 ? Hex(0xe8408a) : Hex(0xff8a1f);
    p.Mirror();
    p.Line(cx, headY, cx, p.h - 1, Hex(0x2f7d32), 3.5);
    for (int side = -1; side <= 1; side += 2) {
        p.Ellipse(cx + side * p.w * 0.2, p.h * 0.7, p.w * 0.2, p.h * 0.06);
        p.FillKeep(Hex(0x43a047));
        p.Stroke(Hex(0x1b5e20), 1);
    }
    // Seven petals in a ring, drawn before the middle disc so that it covers their inner ends.
    for (int i = 0; i < 7; ++i) {
        const double a = 2 * kPi * i / 7;
        p.Disc(cx + r * std::cos(a), headY + r * std::sin(a), r * 0.55, petal);
    }
    p.Disc(cx, headY, r * 0.75, Hex(0xffe066));
    // The mouth is a slit of 0.12 r when shut and 0.4 r when open. Dispatch passes open on odd
    // frames, so the flower chews as its frames run.
    p.Ellipse(cx + r * 0.1, headY + r * 0.15, r * 0.5, open ? r * 0.4 : r * 0.12);
    p.Fill(Hex(0x5a0a1a));
    p.Disc(cx + r * 0.2, headY - r * 0.35, r * 0.14, Hex(0x1b1b28));
}

// Summoned monsters: a grade colour and one of four bodies.
const Rgb kGradeColour[] = {Hex(0x9aa6b2), Hex(0x4cc26a), Hex(0x3d8bff), Hex(0xb054ff), Hex(0xffb020)};

void DrawMonster(Painter& p, int grade, int pick) {
    cairo_t* cr = p.cr;
    // The grade is clamped to the table's five colours. A quarter of a second hue, 40 degrees
    // further for each pick, tells monsters of the same grade apart.
    const Rgb c = Mix(kGradeColour[std::clamp(grade, 1, 5) - 1], Hsv(pick * 40.0, 0.7, 0.9), 0.25);
    const Rgb rim = Dark(c, 0.6);
    // The sway is subtracted from the centre, so a positive value lifts the body. Parts tied to
    // the bottom edge stay put, which makes the monster stretch and settle where it stands.
    const double bob = std::sin(p.Phase()) * 1.2, cx = p.w / 2, cy = p.h * 0.55 - bob;
    const double r = std::min(p.w, p.h) * 0.36;
    // The body depends only on the remainder by four: picks 1, 5 and 9 are winged, 4 and 8 are
    // slimes.
    switch (pick % 4) {
        case 0: {  // slime
            cairo_new_path(cr);
            cairo_move_to(cr, cx - r * 1.2, p.h - 2);
            // Both ends are fixed near the bottom edge and only the control points follow cy, so
            // the slime rises and sinks without sliding.
            cairo_curve_to(cr, cx - r * 1.2, cy - r * 1.6, cx + r * 1.2, cy - r * 1.6, cx + r * 1.2, p.h - 2);
            cairo_close_path(cr);
            p.FillKeep(c);
            p.Stroke(rim, 1.3);
            break;
        }
        case 1: {  // winged
            const double flap = std::sin(p.Phase()) * 0.5;
            for (int side = -1; side <= 1; side += 2) {
                cairo_new_path(cr);
                cairo_move_to(cr, cx, cy);
                // The wing tips move between 0.7 and 1.7 radii above the centre as flap goes from
                // -0.5 to 0.5. The wings come before the body, which hides where they join.
                cairo_line_to(cr, cx + side * p.w * 0.5, cy - r * (1.2 + flap));
                cairo_line_to(cr, cx + side * p.w * 0.42, cy + r * 0.3);
                cairo_close_path(cr);
                p.FillKeep(Light(c, 0.3));
                p.Stroke(rim, 1);
            }
            p.Disc(cx, cy, r * 0.8, c);
            p.Ellipse(cx, cy, r * 0.8, r * 0.8);
            p.Stroke(rim, 1.3);
            break;
        }
        case 2: {  // golem
            p.RoundRect(cx - r, cy - r * 1.1, r * 2, r * 2.1, r * 0.3);
            p.FillKeep(c);
            p.Stroke(rim, 1.3);
            p.Line(cx - r * 1.1, cy, cx - r * 1.35, cy + r * 0.9 + bob, rim, r * 0.5);
            p.Line(cx + r * 1.1, cy, cx + r * 1.35, cy + r * 0.9 - bob, rim, r * 0.5);
            p.Line(cx - r * 0.5, cy + r, cx - r * 0.5, p.h - 2, rim, r * 0.5);
            p.Line(cx + r * 0.5, cy + r, cx + r * 0.5, p.h - 2, rim, r * 0.5);
            break;
        }
        default: {  // ghost
            cairo_new_path(cr);
            cairo_arc(cr, cx, cy - r * 0.2, r, kPi, 2 * kPi);
            for (int i = 0; i <= 4; ++i) {
                // The arc ends at the right, so the hem runs from right to left. Its five points
                // alternate between long and short, and bob moves the two kinds in opposite
                // directions, so the hem waves.
                cairo_line_to(cr, cx + r - i * r * 0.5, cy + r * (i % 2 ? 0.7 : 1.1) + bob * (i % 2 ? 1 : -1));
            }
            cairo_close_path(cr);
            p.FillKeep(c, 0.9);
            p.Stroke(rim, 1.3);
            break;
        }
    }
    // Eyes looking right, a crown above grade 4.
    p.Disc(cx + r * 0.15, cy - r * 0.25, r * 0.22, Hex(0xffffff));
    p.Disc(cx + r * 0.55, cy - r * 0.25, r * 0.22, Hex(0xffffff));
    p.Disc(cx + r * 0.22, cy - r * 0.22, r * 0.1, Hex(0x1b1b28));
    p.Disc(cx + r * 0.62, cy - r * 0.22, r * 0.1, Hex(0x1b1b28));
    // One small star per grade above the first, along the top edge: none for grade 1, four for
    // grade 5.
    for (int i = 1; i < grade; ++i) {
        p.Star(cx - r + (i - 1) * r * 0.55, 3.5, 2.6, 5, 0.45, 0);
        p.Fill(Hex(0xffe14a));
    }
}

// --- Effects ----------------------------------------------------------------

void DrawMagicCircle(Painter& p) {
    cairo_t* cr = p.cr;
    const double cx = p.w / 2, cy = p.h * 0.62, rx = p.w * 0.47, ry = p.h * 0.3;
    // Over a full cycle the phase covers 360 degrees, so the star turns 60, and its six-fold shape
    // looks the same again. The runes turn twice as far the other way, 120 degrees, a whole number
    // of their 30 degree steps. Both changes keep the loop seamless; another divisor may make it
    // jump.
    const double turn = p.Phase() / 6;
    const Rgb c = Hex(0x7df9ff);
    p.Glow(cx, cy, rx, Hex(0x3fa9ff), 0.18);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Flattens the circle so that it seems to lie on the ground. Strokes are made under this
    // scale, so lines get thinner towards the front and back, unlike those on the path made by
    // Ellipse.
    cairo_scale(cr, 1, ry / rx);
    // The outer and inner ring; the runes run at 0.9, midway between them.
    for (double k : {1.0, 0.8}) {
        cairo_new_path(cr);
        cairo_arc(cr, 0, 0, rx * k, 0, 2 * kPi);
        p.Colour(c, 0.55);
        cairo_set_line_width(cr, k == 1.0 ? 3 : 1.6);
        cairo_stroke(cr);
    }
    // A six-pointed star and runes that turn frame by frame.
    for (int tri = 0; tri < 2; ++tri) {
        cairo_new_path(cr);
        for (int i = 0; i < 3; ++i) {
            const double a = turn + tri * kPi / 3 + 2 * kPi * i / 3;
            cairo_line_to(cr, rx * 0.8 * std::cos(a), rx * 0.8 * std::sin(a));
        }
        cairo_close_path(cr);
        p.Colour(c, 0.4);
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
    }
    for (int i = 0; i < 12; ++i) {
        const double a = -turn * 2 + 2 * kPi * i / 12;
        cairo_new_path(cr);
        cairo_arc(cr, rx * 0.9 * std::cos(a), rx * 0.9 * std::sin(a), 2.2, 0, 2 * kPi);
        p.Colour(Hex(0xffffff), 0.6);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void DrawSlash(Painter& p, int sword) {
    cairo_t* cr = p.cr;
    const Rgb c = Light(Tint(kSwordTint, sword), 0.3);
    // A picture without further frames shows the middle of the stroke.
    const double t = p.e.frames > 1 ? static_cast<double>(p.e.frame) / (p.e.frames - 1) : 0.5;
    const double cx = p.w * 0.35, cy = p.h * 0.5, r = p.w * 0.45;
    // The arc is 135 degrees long and its start moves 90 degrees over the animation: from -108..27
    // on the first frame to -18..117 on the last. With y down that is a cut from above to below.
    const double a0 = -kPi * 0.6 + t * kPi * 0.5, a1 = a0 + kPi * 0.75;
    // Three arcs one inside the other, each thinner and fainter: widths 5, 3.5 and 2 at alphas
    // 0.7, 0.5 and 0.3.
    for (int i = 0; i < 3; ++i) {
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, r - i * 4, a0, a1);
        p.Colour(c, 0.7 - i * 0.2);
        cairo_set_line_width(cr, 5 - i * 1.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

void DrawSpark(Painter& p, Rgb c, int points, double turn) {
    const double cx = p.w / 2, cy = p.h / 2, r = std::min(p.w, p.h) * 0.48;
    p.Glow(cx, cy, r, c, 0.6);
    p.Star(cx, cy, r * 0.9, points, 0.35, turn);
    p.Fill(Light(c, 0.5), 0.85);
}

void DrawOrb(Painter& p, Rgb c, double trail) {
    const double r = std::min(p.w, p.h) * 0.42;
    // The tail is drawn farthest first. Its discs shrink and fade with distance: the nearest has
    // 0.8 of the radius at alpha 0.54, the farthest 0.4 at 0.18. The head sits at the right edge,
    // so the orb flies to the right, and trail sets the spacing in radii.
    for (int i = 3; i >= 1; --i) p.Disc(p.w - r - i * r * trail, p.h / 2, r * (1 - i * 0.2), c, 0.18 * (4 - i));
    p.Glow(p.w - r - 1, p.h / 2, r + 1, c, 0.9);
    p.Disc(p.w - r - 1, p.h / 2, r * 0.45, Hex(0xffffff), 0.9);
}

void DrawBolt(Painter& p, Rgb c, int seed) {
    cairo_t* cr = p.cr;
    // A generator of its own, seeded by the frame number, so each frame gets another zigzag and
    // the Painter's sequence is not touched.
    Rng rng("bolt" + std::to_string(seed));
    p.Glow(p.w / 2, p.h / 2, std::max(p.w, p.h) * 0.5, c, 0.25);
    cairo_new_path(cr);
    double x = p.w / 2;
    cairo_move_to(cr, x, 0);
    for (int i = 1; i <= 8; ++i) {
        // Each of the eight steps moves sideways by up to a quarter of the width, but the bolt is
        // held between 15% and 85% so that its thick stroke has room at the sides.
        x = std::clamp(x + rng.Range(-p.w * 0.25, p.w * 0.25), p.w * 0.15, p.w * 0.85);
        cairo_line_to(cr, x, p.h * i / 8);
    }
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    p.Colour(c, 0.6);
    cairo_set_line_width(cr, std::max(2.0, p.w * 0.12));
    // The path is kept, so the thin white core follows exactly the same zigzag as the wide
    // coloured stroke.
    cairo_stroke_preserve(cr);
    p.Stroke(Hex(0xffffff), std::max(1.0, p.w * 0.04), 0.9);
}

void DrawEffect(Painter& p) {
    const std::string& n = p.e.name;
    const double turn = p.Phase();
    cairo_t* cr = p.cr;
    // The tests run from top to bottom and the first match wins. Some look for a part anywhere in
    // the name, such as Star or bar, so a new name that contains one of those needs its test
    // placed before them.
    if (Starts(n, "Magic_circle")) return DrawMagicCircle(p);
    if (n == "monster_effect.png") {
        p.Glow(p.w / 2, p.h / 2, p.w / 2, Hex(0xffe066), 0.45);
        p.Ellipse(p.w / 2, p.h / 2, p.w * 0.4, p.h * 0.4);
        return p.Stroke(Hex(0xfff3b0), 1.5, 0.5);
    }
    if (Has(n, "skillEffect")) return DrawSlash(p, NumberIn(n));
    if (Starts(n, "misile")) {
        // This name carries no number, so it is given the third tint by hand.
        const int m = n == "misile_up.png" ? 3 : NumberIn(n);
        return DrawOrb(p, Tint(kMagicTint, m), 0.35 + 0.15 * p.e.frame);
    }
    if (Starts(n, "fireeffact")) return DrawSpark(p, n == "fireeffact.png" ? Hex(0xff9a3c) : Hex(0xb58cff), 8, 0.2);
    // The star gains a point with each frame, starting from four, and turns with the phase.
    if (Starts(n, "pick_0")) return DrawSpark(p, Hex(0xfff06a), 4 + p.e.frame, turn);
    if (Starts(n, "FireBall")) {
        p.Glow(p.w / 2, p.h / 2, p.w / 2, Hex(0xff5a1f), 0.8);
        p.Glow(p.w / 2, p.h / 2, p.w * (0.25 + 0.05 * p.e.frame), Hex(0xffe066), 0.95);
        return;
    }
    if (Starts(n, "wind")) {
        for (int i = 0; i < 3; ++i) {
            cairo_new_path(cr);
            // Three open arcs of 234 degrees, each wider than the last and set one radian further
            // round, all turning with the phase.
            cairo_arc(cr, p.w / 2, p.h / 2, p.w * (0.15 + 0.12 * i), turn + i, turn + i + kPi * 1.3);
            p.Stroke(Hex(0xc8fff0), 3 - i * 0.6, 0.7);
        }
        return;
    }
    if (Starts(n, "thunder") || Starts(n, "s_thunder")) return DrawBolt(p, Hex(0xfff35a), p.e.frame);
    if (Starts(n, "ice")) {
        const int shards = n == "ice.png" ? 1 : 6;
        for (int i = 0; i < shards; ++i) {
            // Shard heights repeat 0.6, 0.8 and 1.0 of the picture. Adding the frame moves that
            // pattern along by one shard, so the row seems to grow and shrink.
            const double x = p.w * (shards == 1 ? 0.5 : (i + 0.5) / shards), hh = p.h * (0.6 + 0.4 * ((i + p.e.frame) % 3) / 2);
            // Half a shard takes at most 45% of its slot, which leaves a gap between neighbours; a
            // single shard is held to 40% of the width.
            const double half = std::min(p.w / shards * 0.45, p.w * 0.4);
            cairo_new_path(cr);
            cairo_move_to(cr, x - half, p.h);
            cairo_line_to(cr, x, p.h - hh);
            cairo_line_to(cr, x + half, p.h);
            cairo_close_path(cr);
            p.FillKeep(Hex(0xaee8ff), 0.7);
            p.Stroke(Hex(0xffffff), 1, 0.8);
        }
        return;
    }
    if (n == "snow.png") return p.Disc(p.w / 2, p.h / 2, p.w * 0.45, Hex(0xffffff), 0.9);
    if (Starts(n, "dragon_fire")) {
        cairo_new_path(cr);
        // The cone starts at a point on the left edge and opens to the right, while the gradient
        // goes from pale yellow to an almost clear red at the wide end.
        cairo_move_to(cr, 0, p.h / 2);
        cairo_line_to(cr, p.w, p.h * 0.1);
        cairo_line_to(cr, p.w, p.h * 0.9);
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, p.w, 0);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.6, 0.9);
        cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 0.45, 0.1, 0.75);
        cairo_pattern_add_color_stop_rgba(g, 1, 0.8, 0.1, 0.05, 0.1);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        return;
    }
    if (Starts(n, "dragon_0")) {
        const Rgb c = Hex(0xd0342c);
        // Two wing poses: the tip is at 0.45 of the height on frame 0 and at the very top on other
        // frames.
        const double flap = p.e.frame ? -0.25 : 0.2;
        cairo_new_path(cr);
        cairo_move_to(cr, p.w * 0.4, p.h * 0.5);
        cairo_line_to(cr, p.w * 0.15, p.h * (0.05 + flap + 0.2));
        cairo_line_to(cr, p.w * 0.6, p.h * 0.45);
        cairo_close_path(cr);
        p.FillKeep(Light(c, 0.25), 0.9);
        p.Stroke(Dark(c, 0.5), 1.2);
        p.Ellipse(p.w * 0.45, p.h * 0.6, p.w * 0.28, p.h * 0.17);
        p.FillKeep(c, 0.92);
        p.Stroke(Dark(c, 0.5), 1.2);
        p.Line(p.w * 0.65, p.h * 0.55, p.w * 0.85, p.h * 0.35, c, p.h * 0.12);
        p.Ellipse(p.w * 0.88, p.h * 0.33, p.w * 0.09, p.h * 0.1);
        p.FillKeep(c);
        p.Stroke(Dark(c, 0.5), 1.2);
        p.Disc(p.w * 0.9, p.h * 0.3, 1.6, Hex(0xffe14a));
        p.Line(p.w * 0.2, p.h * 0.65, p.w * 0.02, p.h * 0.8, c, p.h * 0.07);
        return;
    }
    if (Starts(n, "comet")) {
        cairo_new_path(cr);
        // The tail widens from the top left corner to the head, so the comet falls to the lower
        // right. The glow goes on last and covers the blunt end.
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, p.w * 0.7, p.h * 0.55);
        cairo_line_to(cr, p.w * 0.55, p.h * 0.7);
        cairo_close_path(cr);
        p.Fill(Hex(0xffb347), 0.5);
        p.Glow(p.w * 0.7, p.h * 0.7, p.w * 0.3, Hex(0xff7b39), 0.95);
        return;
    }
    if (n == "Big_sword.png") {
        cairo_new_path(cr);
        cairo_move_to(cr, p.w / 2, p.h - 1);
        cairo_line_to(cr, p.w * 0.62, p.h * 0.3);
        cairo_line_to(cr, p.w * 0.38, p.h * 0.3);
        cairo_close_path(cr);
        p.FillKeep(Hex(0xe6f0ff), 0.9);
        p.Stroke(Hex(0x5a7090), 1.5);
        p.RoundRect(p.w * 0.2, p.h * 0.24, p.w * 0.6, p.h * 0.06, 2);
        p.Fill(Hex(0xf5c518));
        p.Line(p.w / 2, p.h * 0.24, p.w / 2, p.h * 0.05, Hex(0x8a5a20), p.w * 0.08);
        p.Glow(p.w / 2, p.h * 0.55, p.w * 0.5, Hex(0x9fe0ff), 0.25);
        return;
    }
    if (Starts(n, "blackholl")) {
        p.Glow(p.w / 2, p.h / 2, p.w / 2, Hex(0x7a3cff), 0.7);
        for (int i = 0; i < 4; ++i) {
            cairo_new_path(cr);
            // Half-circle arcs turn with the phase, each 1.3 radians ahead of the one inside it.
            // The dark core is drawn after them and keeps the middle clear.
            cairo_arc(cr, p.w / 2, p.h / 2, p.w * (0.18 + 0.07 * i), turn + i * 1.3, turn + i * 1.3 + kPi);
            p.Stroke(Hex(0xd9c2ff), 2, 0.6);
        }
        return p.Disc(p.w / 2, p.h / 2, p.w * 0.16, Hex(0x0a0014), 0.95);
    }
    if (Starts(n, "portal") || n == "god_potal.png") {
        p.Glow(p.w / 2, p.h / 2, std::min(p.w, p.h) / 2, Hex(0x8f5cff), 0.7);
        p.Ellipse(p.w / 2, p.h / 2, p.w * 0.36, p.h * 0.44);
        return p.Stroke(Hex(0xe0d0ff), 2.5, 0.8);
    }
    if (Starts(n, "Cadle") || n == "Candle1.png") {
        p.RoundRect(p.w * 0.3, p.h * 0.45, p.w * 0.4, p.h * 0.55, 1);
        p.Fill(Hex(0xf4ecd8));
        p.Glow(p.w / 2, p.h * 0.28, p.w * (0.45 + 0.05 * p.e.frame), Hex(0xffb020), 0.9);
        return p.Disc(p.w / 2, p.h * 0.3, p.w * 0.12, Hex(0xfff4c0));
    }
    if (Has(n, "Star")) {  // twinkling stars, scattered but fixed per picture
        Rng rng(n.substr(0, n.size() - 5));
        // About one star for each 900 square points: a sky of 300 by 300 gets 100.
        for (int i = 0; i < static_cast<int>(p.w * p.h / 900); ++i) {
            const double x = rng.Range(0, p.w), y = rng.Range(0, p.h), on = rng.Next();
            if (static_cast<int>(on * 3) == p.e.frame % 3) continue;
            p.Disc(x, y, rng.Range(0.5, 1.4), Hex(0xfff8d0), 0.85);
        }
        return;
    }
    if (Starts(n, "Bg3_Fallwater")) {
        p.RoundRect(p.w * 0.15, 0, p.w * 0.7, p.h, 4);
        p.Fill(Hex(0x9fdcff), 0.75);
        for (int i = 0; i < 4; ++i) {
            // The streaks move down a third of the height per frame and wrap at the bottom, so
            // three frames bring them back to the start. Each streak is cut off at the lower edge,
            // not carried over to the top.
            const double x = p.w * (0.25 + 0.15 * i), y0 = std::fmod(p.h * 0.3 * i + p.e.frame * p.h / 3, p.h);
            p.Line(x, y0, x, std::min(p.h, y0 + p.h * 0.3), Hex(0xffffff), 1.5, 0.7);
        }
        return;
    }
    if (Starts(n, "Sand_")) {
        p.Ellipse(p.w / 2, p.h * 0.65, p.w * 0.48, p.h * (0.3 + 0.05 * p.e.frame));
        return p.Fill(Hex(0xc8a060), 0.85);
    }
    if (Starts(n, "Bean")) {
        p.Ellipse(p.w / 2, p.h / 2, p.w * 0.4, p.h * 0.3);
        p.FillKeep(n == "Bean.png" ? Hex(0x6bbf3a) : Hex(0xbf3a6b));
        return p.Stroke(Hex(0x1b1b28), 1);
    }
    // Bar fills.
    if (Has(n, "bar") || Has(n, "Energy")) {
        // The colour follows the start of the name, and bars that match nothing are green. A
        // corner radius of half the height gives the fill round ends.
        const Rgb c = Starts(n, "Mp_") ? Hex(0x3d8bff)
                      : Starts(n, "circle") ? Hex(0x5ad1ff)
                      : Starts(n, "zombie") ? Hex(0xe53935)
                                            : Hex(0x43d04a);
        p.RoundRect(0, 0, p.w, p.h, p.h / 2);
        p.Vertical(0, p.h, Light(c, 0.35), Dark(c, 0.15));
        return;
    }
    // An effect name without a drawing of its own still gets a visible yellow glow, not an empty
    // picture.
    p.Glow(p.w / 2, p.h / 2, std::min(p.w, p.h) / 2, Hex(0xffe066), 0.7);
}

// --- Icons, buttons and panels ---------------------------------------------

void Coin(Painter& p, double cx, double cy, double r, Rgb c) {
    // The darker disc, set slightly lower, goes first, so a thin edge of it shows under the coin.
    p.Disc(cx, cy + r * 0.08, r, Dark(c, 0.45));
    p.Disc(cx, cy, r, c);
    p.Ellipse(cx, cy, r * 0.72, r * 0.72);
    p.Stroke(Dark(c, 0.3), std::max(0.6, r * 0.12));
}

void Devil(Painter& p, double cx, double cy, double r) {
    cairo_t* cr = p.cr;
    const Rgb red = Hex(0xd62839), dark = Hex(0x5a0a14);
    // The horns come before the face, which then covers their lower corners.
    Horns(p, cx, cy, r, red, dark, std::max(0.6, r * 0.1));
    p.Ellipse(cx, cy, r * 0.85, r * 0.85);
    p.FillKeep(red);
    p.Stroke(dark, std::max(0.6, r * 0.1));
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx + side * r * 0.15, cy - r * 0.15);
        cairo_line_to(cr, cx + side * r * 0.6, cy - r * 0.35);
        cairo_line_to(cr, cx + side * r * 0.5, cy + r * 0.05);
        cairo_close_path(cr);
        p.Fill(Hex(0xffe14a));
    }
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy + r * 0.2, r * 0.45, 0.2 * kPi, 0.8 * kPi);
    p.Stroke(dark, std::max(0.6, r * 0.14));
}

// The three currencies and the kill count, each with its own look.
void Currency(Painter& p, const std::string& which, double cx, double cy, double size) {
    // size is the full width of the icon, r half of it. Any name other than gold, gem or devil
    // gets the zombie's head.
    const double r = size / 2;
    if (which == "gold") {
        Coin(p, cx, cy, r, Hex(0xf5b915));
        p.Glyph(kCoin, cx, cy, size * 0.62, Hex(0x8a5a00));
    } else if (which == "gem") {
        // If the icon font is missing or has no such glyph, a four-pointed star in the same blue
        // takes its place, so the currency can still be told apart.
        if (!p.Glyph(kDiamond, cx, cy, size * 1.05, Hex(0x35d6ff), std::max(0.5, size * 0.06), Hex(0x0a3a66))) {
            p.Star(cx, cy, r, 4, 0.5, 0);
            p.Fill(Hex(0x35d6ff));
        }
    } else if (which == "devil") {
        Devil(p, cx, cy + r * 0.1, r * 0.85);
    } else {  // kills: a zombie's head
        const double line = std::max(0.6, r * 0.1);
        p.RoundRect(cx - r * 0.8, cy - r * 0.9, r * 1.6, r * 1.8, r * 0.6);
        p.FillKeep(Hex(0x8fcf70));
        p.Stroke(Hex(0x143a0a), line);
        p.Disc(cx - r * 0.35, cy - r * 0.15, r * 0.22, Hex(0xff2020));
        p.Disc(cx + r * 0.35, cy - r * 0.15, r * 0.22, Hex(0xff2020));
        p.Line(cx - r * 0.45, cy + r * 0.45, cx + r * 0.45, cy + r * 0.45, Hex(0x143a0a), line * 1.4);
        for (int i = -1; i <= 1; ++i) p.Line(cx + i * r * 0.25, cy + r * 0.3, cx + i * r * 0.25, cy + r * 0.6, Hex(0x143a0a), line);
    }
}

// A negative radius means choose one: 30% of the height, at most 10 points. A button 20 high gets
// 6, one 50 high gets 10.
void Button(Painter& p, Rgb c, bool pressed, double radius = -1) {
    const double r = radius >= 0 ? radius : std::min(p.h * 0.3, 10.0);
    const Rgb face = pressed ? Dark(c, 0.25) : c;
    p.RoundRect(0.5, 1.5, p.w - 1, p.h - 2, r);
    p.Fill(Dark(c, 0.55));
    // The dark base lies underneath and the face stops above its lower edge, so 1.5 points of it
    // show like a side. Pressed, the face moves down one point and 0.5 is left, which with the
    // darker tone and weaker gloss looks pushed in.
    p.RoundRect(0.5, pressed ? 1.5 : 0.5, p.w - 1, p.h - 2.5, r);
    p.FillKeep(face);
    p.Stroke(Dark(c, 0.5), 1);
    p.RoundRect(2.5, pressed ? 3 : 2, p.w - 5, (p.h - 4) * 0.45, std::max(0.0, r - 2));
    p.Fill(Hex(0xffffff), pressed ? 0.08 : 0.16);
}

// The size follows the shorter side, so the button stays round in any box. The glyph's result is
// ignored: without the icon font the button is drawn blank.
void RoundButton(Painter& p, Rgb c, uint32_t glyph, bool pressed) {
    const double r = std::min(p.w, p.h) / 2 - 1;
    p.Disc(p.w / 2, p.h / 2 + 1, r, Dark(c, 0.55));
    p.Ellipse(p.w / 2, p.h / 2, r, r);
    p.FillKeep(pressed ? Dark(c, 0.25) : c);
    p.Stroke(Dark(c, 0.55), 1.2);
    p.Glyph(glyph, p.w / 2, p.h / 2, r * 1.25, Hex(0xffffff), 0.8, Dark(c, 0.6));
}

void Panel(Painter& p, Rgb fill, Rgb rim, double radius, double alpha = 1) {
    p.RoundRect(1, 1, p.w - 2, p.h - 2, radius);
    p.FillKeep(fill, alpha);
    p.Stroke(rim, 2);
    // The second line lies 2.5 points further in and its radius is smaller by the same amount, so
    // both corners share a centre. The floor of 0 covers panels with small corners. alpha applies
    // to the fill alone; the outer rim stays solid.
    p.RoundRect(3.5, 3.5, p.w - 7, p.h - 7, std::max(0.0, radius - 2.5));
    p.Stroke(Light(rim, 0.3), 0.8, 0.6);
}

// Panel tones picked for the text colours the game draws on them.
const Rgb kParchment = AtLuminance(Hex(0xf0dca8), 0.78);  // black, dark red, brown text
// By the usual contrast ratio, (lighter + 0.05) / (darker + 0.05), white on this tone gives 1.05 /
// 0.085, about 12 to 1. A higher luminance here lowers that for each panel that uses it.
const Rgb kSlate = AtLuminance(Hex(0x2a3b55), 0.035);      // white and light text
const Rgb kBrownRim = Hex(0x7a4a1e);
const Rgb kSlateRim = Hex(0x8aa0c0);
// Every list writes dark titles, brown values and descriptions on its rows.
constexpr double kRowLuminance = 0.72;

void DrawFace(Painter& p, const Look& look, double scale) {
    cairo_save(p.cr);
    cairo_scale(p.cr, scale, scale);
    // The second Painter pretends the box is twice as high, so only the upper part of the figure
    // falls inside. For a portrait 60 high the figure's box is 120: the shoulder comes at about 42
    // and the hip at 78, already out of sight.
    Painter q{p.cr, p.w / scale, p.h / scale * 2.0, p.e, Rng(p.e.name)};
    DrawFigure(q, look, Pose(), q.w, q.h);
    cairo_restore(p.cr);
}

void DrawPortrait(Painter& p) {
    const std::string& n = p.e.name;
    const double r = std::min(p.w, p.h) / 2 - 1;
    Rgb back = Hex(0x3a5a8a);
    Look look;
    bool figure = true;
    uint32_t glyph = 0;
    // The names of people set up a Look for a bust; the last branch turns the figure off and picks
    // a glyph instead. A glyph of 0 means none, which is also the case for the two names that get
    // their own drawing further down.
    if (Starts(n, "Boy")) {
        look.held = Weapon::None;
    } else if (Starts(n, "Girl")) {
        look.body = Hex(0xb23ad6), look.hair = Hex(0xf0c24a), look.hat = Hat::LongHair, back = Hex(0x6a3a8a);
    } else if (Starts(n, "Summon")) {
        look.body = Hex(0x1f9e6a), look.hat = Hat::Hood, back = Hex(0x2a6a4a);
    } else if (Starts(n, "Treasure")) {
        look.body = Hex(0x8a5a20), look.hair = Hex(0x9a9a9a), look.beard = true, look.hat = Hat::Cap, back = Hex(0x7a5a2a);
    } else if (Starts(n, "God")) {
        look.body = Hex(0xf3f3f3), look.hair = Hex(0xf3f3f3), look.beard = true, look.hat = Hat::Halo, back = Hex(0xc89a20);
    } else {
        figure = false;
        back = Starts(n, "Devil") ? Hex(0x5a0a14) : Starts(n, "ZombieGold") ? Hex(0x3a6a2a) : Hex(0x1e5a8a);
        glyph = Starts(n, "Upgrade") ? kRun : Starts(n, "ZombieDouble") ? kShare : Starts(n, "AdSkip") ? kSkip
                : Starts(n, "Battle") ? kVideo : Starts(n, "Shop") ? kGift : 0u;
    }
    p.Disc(p.w / 2, p.h / 2, r, back);
    // The clip keeps the bust inside the disc. Without the restore it would also cut the outer
    // half of the ring stroked at the end.
    cairo_save(p.cr);
    p.Ellipse(p.w / 2, p.h / 2, r, r);
    cairo_clip(p.cr);
    if (figure) DrawFace(p, look, 1.0);
    cairo_restore(p.cr);
    if (Starts(n, "Devil")) Devil(p, p.w / 2, p.h / 2 + 2, r * 0.6);
    if (Starts(n, "ZombieGold")) {
        Currency(p, "kills", p.w * 0.4, p.h * 0.45, r * 1.1);
        Currency(p, "gold", p.w * 0.68, p.h * 0.66, r * 0.7);
    }
    if (glyph) p.Glyph(glyph, p.w / 2, p.h / 2, r * 1.3, Hex(0xffffff), 1, Dark(back, 0.5));
    // The ring goes on last, so it hides the edge where the figure was cut off.
    p.Ellipse(p.w / 2, p.h / 2, r, r);
    p.Stroke(Hex(0xf5d27a), 2);
}

void DrawIcon(Painter& p) {
    const std::string& n = p.e.name;
    const double s = std::min(p.w, p.h), cx = p.w / 2, cy = p.h / 2;
    cairo_t* cr = p.cr;
    if (n == "Gold_icon.png" || Starts(n, "coin_")) {
        // Bigger steps of the gold upgrade get warmer, heavier coins.
        const int step = Starts(n, "coin_") ? NumberIn(n) : 1;
        // Steps grow by powers of ten, so the logarithm spreads them evenly: step 1 gives 0, step
        // 1000 about 0.53, and roughly 500000 reaches 1, the full orange.
        const double level = std::log10(std::max(1, step)) / 5.7;
        Coin(p, cx, cy, s / 2 - 0.5, Mix(Hex(0xf5b915), Hex(0xff7b1f), level));
        // The cast drops Glyph's result so that this function, which returns nothing, can draw and
        // leave in one statement. The same form is used in the branches below.
        return (void)p.Glyph(kCoin, cx, cy, s * 0.62, Dark(Mix(Hex(0xf5b915), Hex(0xff7b1f), level), 0.55));
    }
    if (n == "Gem_icon.png") return Currency(p, "gem", cx, cy, s);
    if (n == "Devil_icon.png") return Currency(p, "devil", cx, cy, s);
    if (n == "zombie_icon.png") return Currency(p, "kills", cx, cy, s);
    if (Starts(n, "Energy_")) {  // level pips: empty, then the colours the levels climb through
        const std::map<std::string, Rgb> fill = {{"Yellow", Hex(0xffd21f)}, {"Green", Hex(0x3ee05a)},
                                                 {"Blue", Hex(0x3d8bff)},   {"Red", Hex(0xff3b3b)},
                                                 {"Black", Hex(0x141414)}};
        // Cuts off the seven characters of the prefix and the four of the ending: Energy_Red.png
        // has 14 characters, so 14 - 11 = 3 are kept, giving Red. A state that is not in the map
        // is drawn as an empty pip.
        const std::string state = n.substr(7, n.size() - 11);
        const auto it = fill.find(state);
        p.RoundRect(0.5, 0.5, p.w - 1, p.h - 1, 2);
        if (it == fill.end()) {
            p.FillKeep(Hex(0x20242c), 0.55);
            return p.Stroke(Hex(0xc8ccd4), 1);
        }
        p.FillKeep(it->second);
        // A darker shade would not show around the black pip, so that one gets a light rim.
        p.Stroke(state == "Black" ? Hex(0xe0e0e0) : Dark(it->second, 0.55), 1);
        p.RoundRect(2, 1.5, p.w - 4, p.h * 0.3, 1);
        return p.Fill(Hex(0xffffff), 0.35);
    }
    if (n == "Noti_icon.png") {
        p.Disc(cx, cy, s / 2 - 0.5, Hex(0xe53935));
        return p.Word("!", cx, cy, s * 0.7, Hex(0xffffff));
    }
    if (n == "Stopwatch.png") {
        p.Disc(cx, cy + 3, s * 0.4, Hex(0xf3f3f3));
        p.Ellipse(cx, cy + 3, s * 0.4, s * 0.4);
        p.Stroke(Hex(0x37474f), 3);
        p.RoundRect(cx - 4, cy - s * 0.45, 8, 6, 1);
        p.Fill(Hex(0x37474f));
        p.Line(cx, cy + 3, cx, cy + 3 - s * 0.28, Hex(0xe53935), 2);
        return p.Line(cx, cy + 3, cx + s * 0.2, cy + 3, Hex(0x37474f), 2);
    }
    if (n == "Video_icon.png") return (void)p.Glyph(kVideo, cx, cy, s * 1.2, Hex(0xffffff), 0.8, Hex(0x1b1b28));
    if (n == "AD_1.png") {
        p.RoundRect(0, 0, p.w, p.h, 2);
        p.Fill(Hex(0xffd21f));
        return p.Word("AD", cx, cy, p.h * 0.75, Hex(0x1b1b28));
    }
    if (Starts(n, "BlackAngel")) {
        // The two poses move the wing tips between 0.25 and 0.55 of the height above the centre.
        const double flap = p.e.frame ? 0.2 : -0.1;
        for (int side = -1; side <= 1; side += 2) {
            cairo_new_path(cr);
            cairo_move_to(cr, cx, cy);
            cairo_line_to(cr, cx + side * p.w * 0.5, cy - p.h * (0.35 + flap));
            cairo_line_to(cr, cx + side * p.w * 0.4, cy + p.h * 0.3);
            cairo_close_path(cr);
            p.FillKeep(Hex(0x2a2a3a));
            p.Stroke(Hex(0xb0b0c8), 0.8);
        }
        return p.Disc(cx, cy, p.h * 0.22, Hex(0x6a2a8a));
    }
    if (n == "Star.png") {
        p.Star(cx, cy + 0.5, s / 2, 5, 0.45, 0);
        p.FillKeep(Hex(0xffd21f));
        return p.Stroke(Hex(0x8a5a00), 0.8);
    }
    if (n == "Mon_HP.png") return (void)p.Glyph(kHeart, cx, cy, s * 1.1, Hex(0xff4d6a), 0.6, Hex(0x5a0a14));
    if (n == "Mon_ATK.png") return (void)p.Glyph(kBolt, cx, cy, s * 1.15, Hex(0xffd21f), 0.6, Hex(0x5a3a00));
    if (Starts(n, "Mon_0")) {
        p.Disc(cx, cy, s / 2 - 1, Hex(0x2a3b55));
        Painter q{cr, p.w, p.h, p.e, Rng(n)};
        // Uses the same Grade of twice the number as Dispatch does for the big monster, so an icon
        // and the monster with its number share a colour.
        return DrawBlobMonster(q, Grade(NumberIn(n) * 2), 0, true);
    }
    if (Starts(n, "treasure")) {
        const int t = NumberIn(n);
        const uint32_t glyphs[] = {kShield, kHeart, kBolt, kStar, kFire, kDiamond,
                                   kCoin,   kTimer, kFlower, kPets, kTrophy, kLock};
        // Hues 30 degrees apart go once round the circle in twelve steps, as many as there are
        // glyphs. Numbers count from 1, and 13 would repeat both the glyph and the hue of 1.
        p.Disc(cx, cy, s / 2 - 1, Hsv(t * 30.0, 0.55, 0.45));
        return (void)p.Glyph(glyphs[(t - 1) % 12], cx, cy, s * 0.7, Hsv(t * 30.0, 0.35, 1.0), 1, Hex(0x1b1b28));
    }
    // The length limit leaves room for two digits, as in F12.png; longer names that begin with F
    // go on to the tests below.
    if (n.size() <= 7 && Starts(n, "F")) {  // sword icons F1..F8
        const Rgb c = Tint(kSwordTint, NumberIn(n));
        p.Disc(cx, cy, s / 2 - 1, Hex(0x2a3b55));
        // A dark line two points wider goes under the blade and leaves a thin rim on both sides.
        p.Line(s * 0.25, s * 0.75, s * 0.78, s * 0.22, Hex(0x1b1b28), 6);
        p.Line(s * 0.27, s * 0.73, s * 0.78, s * 0.22, c, 4);
        p.Line(s * 0.2, s * 0.6, s * 0.4, s * 0.8, Hex(0x8a5a20), 3.5);
        return;
    }
    if (Starts(n, "Magic_wand")) {
        const Rgb c = Tint(kMagicTint, NumberIn(n));
        p.Disc(cx, cy, s / 2 - 1, Hex(0x3a2a55));
        p.Line(s * 0.28, s * 0.78, s * 0.65, s * 0.35, Hex(0x8a5a20), 3.5);
        p.Glow(s * 0.68, s * 0.32, s * 0.28, c, 0.9);
        return p.Disc(s * 0.68, s * 0.32, s * 0.1, Hex(0xffffff));
    }
    if (Starts(n, "Cross_Icon")) {
        const int k = NumberIn(n);
        p.RoundRect(1, 1, p.w - 2, p.h - 2, 8);
        p.Fill(Hsv(k * 110.0, 0.6, 0.7));
        return (void)p.Glyph(k == 1 ? kGamepad : k == 2 ? kPets : kStar, cx, cy, s * 0.65, Hex(0xffffff));
    }
    if (n == "google_play.png") {
        p.RoundRect(1, 1, p.w - 2, p.h - 2, 8);
        p.Fill(Hex(0x1e8e3e));
        return (void)p.Glyph(kGamepad, cx, cy, s * 0.7, Hex(0xffffff));
    }
    if (n == "PackageAd.png") {
        Panel(p, Hex(0x2a3b55), kSlateRim, 6);
        p.Glyph(kVideo, cx, cy, s * 0.55, Hex(0xffffff));
        return (void)p.Glyph(kBlock, cx, cy, s * 0.8, Hex(0xff3b3b));
    }
    if (n == "PackageMonster.png") {
        Panel(p, Hex(0x3a2a55), kSlateRim, 6);
        for (int i = 0; i < 5; ++i) {
            p.Disc(p.w * (0.18 + 0.16 * i), cy + (i % 2 ? 5 : -5), s * 0.13, kGradeColour[i]);
        }
        return;
    }
    if (n == "Path_spot.png") {
        p.Disc(cx, cy, s / 2 - 0.5, Hex(0xffd21f));
        p.Ellipse(cx, cy, s / 2 - 1, s / 2 - 1);
        return p.Stroke(Hex(0x5a3a00), 1.2);
    }
    if (n == "Stop_Bt.png") {  // the "off" mark over a switch: a ring and a bar, the icon still shows
        p.Ellipse(cx, cy, s * 0.44, s * 0.44);
        p.Stroke(Hex(0xe53935), 3.2, 0.9);
        return p.Line(cx - s * 0.31, cy + s * 0.31, cx + s * 0.31, cy - s * 0.31, Hex(0xe53935), 3.2, 0.9);
    }
    // Names without a drawing get a plain blue disc, so a new icon shows up at once.
    p.Disc(cx, cy, s / 2 - 1, Hex(0x0ea5e9));
}

void DrawButton(Painter& p) {
    const std::string& n = p.e.name;
    // The ending marks the pressed picture of a pair; both names lead to the same button, drawn in
    // its two states.
    const bool pressed = Has(n, "_t.png");
    struct Round {
        const char* stem;
        uint32_t glyph;
        uint32_t colour;
    };
    static const Round kRound[] = {{"Setting", kSettings, 0x546e7a}, {"Rank_AOS", kLeaderboard, 0x2e7d32},
                                   {"Cloud", kCloud, 0x1e88e5},      {"Pause", kPause, 0xef6c00},
                                   {"Review_Bt", kStar, 0xf9a825},   {"Moregame_Bt", kApps, 0x8e24aa},
                                   {"Sound_Bt", kVolume, 0x1e88e5},  {"Push_Bt", kBell, 0x43a047},
                                   {"Popup_X", kClose, 0xc62828}};
    // Round buttons are matched by the start of the name, so the pressed picture finds the same
    // row. The first row that fits wins.
    for (const Round& r : kRound) {
        if (Starts(n, r.stem)) return RoundButton(p, Hex(r.colour), r.glyph, pressed);
    }
    // Captions the game draws are white: the faces are dark enough for them.
    auto face = [](uint32_t hue) { return AtLuminance(Hex(hue), 0.1); };
    if (Starts(n, "Android_")) {  // service buttons: a glyph over the game's dark blue caption
        Button(p, AtLuminance(Hex(0xcfe3ff), 0.72), pressed, 8);
        // The tests go from left to right, and a name that contains none of the three parts gets
        // the download cloud.
        const uint32_t g = Has(n, "Achieve") ? kTrophy : Has(n, "Rank") ? kLeaderboard : Has(n, "up") ? kCloudUp : kCloudDown;
        return (void)p.Glyph(g, p.w / 2, p.h * 0.42, p.h * 0.5, Hex(0x1e5aa8));
    }
    if (Starts(n, "Pink_Btn")) return Button(p, AtLuminance(Hex(0xff8fb8), 0.55), pressed);   // black caption
    if (Starts(n, "Violet_Btn")) return Button(p, AtLuminance(Hex(0xc9a0ff), 0.55), pressed);  // black caption
    // Row buttons carry white and yellow captions; the shop's black ones have a white outline.
    if (Starts(n, "buy_btn")) return Button(p, face(pressed ? 0x8a8a8a : 0x2e9e4a), false);
    if (Starts(n, "Main")) return Button(p, Starts(n, "MainSelect") ? face(0xd08a1a) : face(0x3a5a8a), false, 6);
    if (Starts(n, "Word_Nextbt")) {
        Button(p, face(0x1e88e5), pressed);
        return (void)p.Glyph(kNext, p.w / 2, p.h / 2, p.h * 0.7, Hex(0xffffff));
    }
    if (Starts(n, "EventShare")) {
        Button(p, face(0x8e24aa), pressed);
        return (void)p.Glyph(kShare, p.w / 2, p.h / 2, p.h * 0.6, Hex(0xffffff));
    }
    if (Starts(n, "gamegi_bt")) {
        Button(p, face(0x1e8e3e), pressed);
        return (void)p.Glyph(kGamepad, p.w / 2, p.h / 2, p.h * 0.7, Hex(0xffffff));
    }
    if (Starts(n, "Disagree")) return Button(p, face(0x9a3a3a), pressed);
    if (Starts(n, "Agree") || Starts(n, "Pu_Green") || Starts(n, "block_ad")) return Button(p, face(0x2e9e4a), pressed);
    if (Starts(n, "android_login")) return Button(p, face(0x1e8e3e), pressed);
    // Buttons with no rule of their own get the blue face.
    Button(p, face(0x1e5aa8), pressed);
}

void DrawPanel(Painter& p) {
    const std::string& n = p.e.name;
    const std::map<std::string, uint32_t> rowHue = {
        {"block.png", 0xb09a7a}, {"block2.png", 0x8aa07a}, {"block3.png", 0x7a8ab0}, {"block4.png", 0xb07a8a}};
    if (auto it = rowHue.find(n); it != rowHue.end()) {
        // The four rows differ in hue but are brought to one luminance, so the same dark text
        // reads equally well on each of them.
        const Rgb c = AtLuminance(Hex(it->second), kRowLuminance);
        return Panel(p, c, Dark(c, 0.5), 6);
    }
    if (n == "GDPR_P.png") {  // the brown heading on a deeper band, the notice on parchment
        Panel(p, kParchment, kBrownRim, 12);
        p.RoundRect(4, 4, p.w - 8, 48, 9);
        return p.Fill(AtLuminance(Hex(0xf0c878), 0.55));
    }
    if (n == "Tip_Bg.png") {  // the ticker runs in from the edges: a square band, rims top and bottom
        cairo_rectangle(p.cr, 0, 0, p.w, p.h);
        p.Fill(kSlate);
        p.Line(0, 0.75, p.w, 0.75, kSlateRim, 1.5);
        return p.Line(0, p.h - 0.75, p.w, p.h - 0.75, kSlateRim, 1.5);
    }
    for (const char* light : {"PopupBg", "Word_Big", "MessageBg", "Word_middle", "Word_Short"}) {
        // Low panels take 30% of their height as the corner radius, so the corners do not meet;
        // from 40 points up the radius is 12.
        if (Starts(n, light)) return Panel(p, kParchment, kBrownRim, std::min(12.0, p.h * 0.3));
    }
    if (Has(n, "Bar.png")) {  // counters: the icon at the left, the value in the dark box
        const std::string which = Starts(n, "Gold") ? "gold" : Starts(n, "Gem") ? "gem" : Starts(n, "Devil") ? "devil" : "kills";
        // The box starts 12 points in and the icon is centred on that same x, so it overlaps the
        // rounded left end. The icon has to be drawn after the box.
        p.RoundRect(12, 2, p.w - 13, p.h - 4, (p.h - 4) / 2);
        p.FillKeep(kSlate, 0.85);
        p.Stroke(kSlateRim, 1);
        Currency(p, which, 12, p.h / 2, p.h - 2);
        return;
    }
    if (n == "treasureBg1.png" || n == "treasureBg2.png" || n == "MonsterBg.png") {
        const Rgb rim = n == "treasureBg1.png" ? Hex(0xf5c518) : n == "treasureBg2.png" ? Hex(0xc0c8d0) : Hex(0x8aa0c0);
        return Panel(p, Hex(0x1e2838), rim, 8);
    }
    if (n == "Deck.png") {
        p.RoundRect(0, 0, p.w, p.h, 0);
        p.Vertical(0, p.h, Hex(0x3b2a1e), Hex(0x22170f));
        for (int i = 1; i < 8; ++i) p.Line(0, p.h * i / 8, p.w, p.h * i / 8, Hex(0x120c08), 1, 0.5);
        return;
    }
    if (n == "MainBtnDeck.png" || n == "Scroll_BackGround.png" || n == "dungeon_top.png" ||
        n == "Setting_Pause_Bg_Button.png") {
        p.RoundRect(0, 0, p.w, p.h, 0);
        p.FillKeep(Hex(0x1a2230));
        return p.Stroke(Hex(0x5a6a80), 2);
    }
    // Panels not named above share the slate look, slightly see-through.
    Panel(p, kSlate, kSlateRim, std::min(10.0, p.h * 0.3), 0.92);
}

// --- Scenery ----------------------------------------------------------------

// A ridge line that repeats every `period` points, so scrolling layers tile.
double Ridge(double x, double period, const double* amps, int count, double seed) {
    double y = 0;
    // Each wave fits a whole number of times into the period, so the line has the same height at 0
    // and at period and tiles without a step. seed shifts every wave by a different amount, which
    // changes the shape but not the tiling.
    for (int k = 0; k < count; ++k) y += amps[k] * std::sin(2 * kPi * (k + 1) * x / period + seed * (k + 1.7));
    return y;
}

// Fills below a ridge from y0 (points from the top), the top edge repeating across the width.
void RidgeFill(Painter& p, double top, const std::vector<double>& amps, double seed, Rgb upper, Rgb lower, double bottom = -1) {
    cairo_t* cr = p.cr;
    // A negative bottom means down to the lower edge of the picture.
    if (bottom < 0) bottom = p.h;
    cairo_new_path(cr);
    cairo_move_to(cr, 0, bottom);
    for (int i = 0; i <= 80; ++i) {
        const double x = p.w * i / 80;
        cairo_line_to(cr, x, top + Ridge(x, p.w, amps.data(), static_cast<int>(amps.size()), seed));
    }
    cairo_line_to(cr, p.w, bottom);
    cairo_close_path(cr);
    // The highest point the waves could reach together: with top 54 and amplitudes 18, 9 and 5 it
    // is 22. Starting the gradient there gives crests a lighter tone than valleys.
    double peak = top;
    for (double a : amps) peak -= std::fabs(a);
    p.Vertical(peak, bottom, upper, lower);
}

// Things placed along a layer, drawn again one width to each side so they wrap.
void Wrapped(Painter& p, const std::function<void(double)>& draw) {
    // What sticks out on the right comes in again on the left, and the reverse. This works only if
    // draw paints the same thing three times, so the callers make a local Rng from the name inside
    // the function; the Painter's own sequence would have moved on between passes.
    for (double shift : {-p.w, 0.0, p.w}) {
        cairo_save(p.cr);
        cairo_translate(p.cr, shift, 0);
        draw(shift);
        cairo_restore(p.cr);
    }
}

void Cloud(Painter& p, double x, double y, double r, double a) {
    // Four discs in a row, the second and fourth larger and higher. They are partly clear, so the
    // overlaps come out whiter.
    for (int i = 0; i < 4; ++i) p.Disc(x + (i - 1.5) * r * 0.8, y - (i % 2 ? r * 0.35 : 0), r * (i % 2 ? 0.75 : 0.6), Hex(0xffffff), a);
}

struct Theme {
    Rgb skyTop, skyLow, far, near, ground, road;
};

Theme ThemeOf(int world) {
    // World 1 has no case of its own and takes the default, as does any number not listed.
    switch (world) {
        case 2: return {Hex(0x140c34), Hex(0x4a2a6a), Hex(0x3a2a5a), Hex(0x5a3a7a), Hex(0x3a5a3a), Hex(0x6a5a4a)};
        case 3: return {Hex(0xff9a5a), Hex(0xffd08a), Hex(0x9a4a3a), Hex(0x7a3a2a), Hex(0xc8a060), Hex(0xa07a4a)};
        case 4: return {Hex(0x8ad0e0), Hex(0xe0f4f8), Hex(0x8a9ab0), Hex(0x2a5a4a), Hex(0xe8eef2), Hex(0x9aa0a8)};
        default: return {Hex(0x4a9aea), Hex(0xbfe6ff), Hex(0x6a8ab0), Hex(0x2e7d32), Hex(0x5aa03a), Hex(0xb08a5a)};
    }
}

// One scrolling layer of a battle world, as tall as its band reaches.
void DrawLayer(Painter& p, int world, const std::string& part) {
    const Theme t = ThemeOf(world);
    Rng& rng = p.rng;
    cairo_t* cr = p.cr;
    const double band = 60;  // how far a layer shows above the next nearer one
    if (part == "Sky") {
        cairo_rectangle(cr, 0, 0, p.w, p.h);
        return p.Vertical(0, p.h * 0.75, t.skyTop, t.skyLow);
    }
    if (part == "Cloud" || part == "stars") {
        Wrapped(p, [&](double) {
            Rng local(p.e.name);
            // One item to each sixth of the width, placed at random between 10% and 90% of it, so
            // the layer looks scattered without bunching or large gaps.
            for (int i = 0; i < 6; ++i) {
                const double x = p.w * (i + local.Range(0.1, 0.9)) / 6, y = local.Range(15, band * 2.5);
                if (part == "Cloud") Cloud(p, x, y, local.Range(8, 14), 0.85);
                // The part is tested in the loop's condition, so a cloud layer runs this zero
                // times. For stars, five dots are strewn around each of the six places.
                for (int k = 0; part == "stars" && k < 5; ++k) {
                    p.Disc(x + local.Range(-30, 30), local.Range(5, 200), local.Range(0.6, 1.5), Hex(0xfff8d0), 0.9);
                }
            }
        });
        return;
    }
    if (part == "Mountain") {
        // Taken once and used for both ridges of world 4. With the same seed they run parallel, 9
        // points apart, so the white shows as an even strip of snow.
        const double seed = rng.Range(0, 6);
        // Snowy peaks: the white ridge shows above the same ridge drawn a little lower.
        if (world == 4) RidgeFill(p, band * 0.9, {18, 9, 5}, seed, Hex(0xffffff), Hex(0xffffff));
        RidgeFill(p, band * 0.9 + (world == 4 ? 9 : 0), {18, 9, 5}, seed, Light(t.far, 0.15), Dark(t.far, 0.25));
        return;
    }
    if (part == "Tree" || part == "mush" || part == "Rocks") {
        const double base = band * 0.8;
        RidgeFill(p, base + 10, {4, 2}, 1.3, t.near, Dark(t.near, 0.35));
        Wrapped(p, [&](double) {
            Rng local(p.e.name);
            for (int i = 0; i < 9; ++i) {
                // Nine slots across the width with one tree, mushroom or rock in each, kept away
                // from the slot's edges.
                const double x = p.w * (i + local.Range(0.2, 0.8)) / 9, hh = local.Range(18, 34);
                if (part == "Tree") {
                    p.Line(x, base + 12, x, base + 12 - hh * 0.4, Hex(0x5a3a1a), 3);
                    if (world == 4) {
                        // A three-pointed star standing on its base serves as a snowy world's fir;
                        // the other worlds get a round crown.
                        p.Star(x, base + 12 - hh * 0.7, hh * 0.45, 3, 0.5, 0);
                        p.Fill(Dark(t.near, 0.1));
                    } else {
                        p.Disc(x, base + 12 - hh * 0.65, hh * 0.4, Light(t.near, 0.12));
                    }
                } else if (part == "mush") {
                    p.Line(x, base + 12, x, base + 12 - hh * 0.5, Hex(0xe8dcc8), 4);
                    cairo_new_path(cr);
                    cairo_arc(cr, x, base + 12 - hh * 0.5, hh * 0.4, kPi, 2 * kPi);
                    cairo_close_path(cr);
                    p.Fill(Hsv(300 + i * 13.0, 0.6, 0.8));
                } else {
                    p.Ellipse(x, base + 10, hh * 0.6, hh * 0.4);
                    p.FillKeep(Light(t.near, 0.1));
                    p.Stroke(Dark(t.near, 0.4), 1);
                }
            }
        });
        return;
    }
    // Ground: a grassy edge, then the road the fight stands on.
    const double edge = 8, road = p.h - (430 - 0);  // the road starts 430 points above the bottom
    // Any part not handled above is drawn as ground. The road's rectangle then covers the grass
    // from its line to the bottom, and the pebbles are scattered in the strip 8 to 100 points
    // below that line.
    RidgeFill(p, edge, {2.5, 1.5}, 0.7, Light(t.ground, 0.1), Dark(t.ground, 0.2));
    cairo_rectangle(cr, 0, road, p.w, p.h - road);
    p.Vertical(road, p.h, t.road, Dark(t.road, 0.3));
    p.Line(0, road, p.w, road, Dark(t.road, 0.4), 1.5);
    Wrapped(p, [&](double) {
        Rng local(p.e.name);
        for (int i = 0; i < 30; ++i) {
            p.Disc(local.Range(0, p.w), local.Range(road + 8, road + 100), local.Range(0.8, 2), Dark(t.road, 0.25), 0.6);
        }
    });
}

// Still scenes: a sky, far shapes, near shapes and ground, by theme.
void DrawScene(Painter& p, uint32_t skyTop, uint32_t skyLow, uint32_t far, uint32_t near, uint32_t ground, double groundTop) {
    cairo_rectangle(p.cr, 0, 0, p.w, p.h);
    p.Vertical(0, p.h * 0.7, Hex(skyTop), Hex(skyLow));
    // Layers go from far to near, each covering the foot of the one before. The two ridge seeds
    // come from the Painter's sequence, so pictures with the same colours still differ in outline
    // by name.
    RidgeFill(p, p.h * 0.45, {14, 8, 4}, p.rng.Range(0, 6), Hex(far), Dark(Hex(far), 0.2));
    RidgeFill(p, p.h * 0.55, {6, 4}, p.rng.Range(0, 6), Hex(near), Dark(Hex(near), 0.25));
    // A ground line at or below the lower edge means the scene has no ground.
    if (groundTop < p.h) RidgeFill(p, groundTop, {2, 1}, 0.3, Hex(ground), Dark(Hex(ground), 0.3));
}

void DrawBackground(Painter& p) {
    const std::string& n = p.e.name;
    cairo_t* cr = p.cr;
    const double road = p.h - 155;  // the road's height inside a still scene
    if (Starts(n, "Bg_Game_0")) {
        // Splits the name into world and part. For Bg_Game_01_Sky.png the search starts after the
        // zero and finds the underscore at 10, NumberIn reads 1, and 18 - 10 - 5 = 3 characters
        // are kept, giving Sky.
        const size_t cut = n.find('_', 9);
        return DrawLayer(p, NumberIn(n, 7), n.substr(cut + 1, n.size() - cut - 5));
    }
    if (n == "Black_blank_bg.png") {
        cairo_rectangle(cr, 0, 0, p.w, p.h);
        return p.Fill(Hex(0x000000));
    }
    if (n == "White_Bg.png") {
        cairo_rectangle(cr, 0, 0, p.w, p.h);
        return p.Fill(Hex(0xffffff));
    }
    if (n == "main_intro_bg.png" || n == "Bg_Intro_Sky.png") {  // dark night behind white text
        cairo_rectangle(cr, 0, 0, p.w, p.h);
        p.Vertical(0, p.h, Hex(0x0c0a24), Hex(0x2a1a4a));
        // Faint stars and a small moon in the left corner, clear of the story's white
        // lines and the title's top-right buttons; the hills meet the heroes' feet.
        for (int i = 0; i < 60; ++i) p.Disc(p.rng.Range(0, p.w), p.rng.Range(0, p.h * 0.6), p.rng.Range(0.5, 1.1), Hex(0xfff8d0), 0.35);
        p.Disc(p.w * 0.14, p.h * 0.06, 16, Hex(0xfff3c0), 0.9);
        return RidgeFill(p, p.h * 0.66, {20, 10, 6}, 2, Hex(0x1a1430), Hex(0x0a0818));
    }
    if (n == "Bg_Intro.png") {
        RidgeFill(p, p.h * 0.35, {12, 8, 3}, 1, Hex(0x2a3a5a), Hex(0x1a2438));
        RidgeFill(p, p.h * 0.7, {3, 2}, 2, Hex(0x3a5a3a), Hex(0x1a2a1a));
        for (int i = 0; i < 5; ++i) {
            const double x = p.w * (0.1 + 0.2 * i), hh = 40 + 15 * (i % 2);
            p.RoundRect(x, p.h * 0.7 - hh, 34, hh, 2);
            p.Fill(Hex(0x141020));
            p.RoundRect(x + 10, p.h * 0.7 - hh + 10, 8, 8, 1);
            p.Fill(Hex(0xffd060), 0.9);
        }
        return;
    }
    if (Starts(n, "Work_Bg_")) {  // dungeon rows: dark caves behind white status text
        const int k = NumberIn(n);
        // Each cave has its own hue, 36 degrees apart, at one low luminance of 0.05, so that white
        // text stands out on them equally.
        const Rgb c = AtLuminance(Hsv(k * 36.0, 0.5, 0.6), 0.05);
        p.RoundRect(1, 1, p.w - 2, p.h - 2, 6);
        p.FillKeep(c);
        p.Stroke(Light(c, 0.4), 2);
        // Eight teeth of rock hang from the upper edge, their lengths drawn from the Painter's
        // sequence, so rows differ by name.
        for (int i = 0; i < 8; ++i) {
            const double x = p.w * (i + 0.5) / 8;
            cairo_new_path(cr);
            cairo_move_to(cr, x - 10, 2);
            cairo_line_to(cr, x, 2 + p.rng.Range(8, 16));
            cairo_line_to(cr, x + 10, 2);
            cairo_close_path(cr);
            p.Fill(Light(c, 0.15));
        }
        return;
    }
    if (n == "Bg3_New1_1.png") {  // a cliff on the right; the game's falls (x 225..265, top) pour into a pool
        DrawScene(p, 0x5ab0f0, 0xd0f0ff, 0x6a7a8a, 0x3a7a3a, 0x4a8a3a, road);
        cairo_new_path(cr);
        cairo_move_to(cr, p.w * 0.55, road);
        cairo_curve_to(cr, p.w * 0.6, p.h * 0.3, p.w * 0.62, 0, p.w * 0.7, 0);
        cairo_line_to(cr, p.w, 0);
        cairo_line_to(cr, p.w, road);
        cairo_close_path(cr);
        p.Vertical(0, road, Hex(0x8a8a7a), Hex(0x4a5048));
        // The water is placed in fixed points and not as a share of the width, because it has to
        // stay under the falls at x 225..265. The pool is centred at 245, the middle of this
        // strip, and hides its lower end.
        cairo_rectangle(cr, 230, 70, 30, road - 78);
        p.Vertical(70, road, Hex(0x9fdcff), Hex(0x5ab0f0), 0.85);
        p.Ellipse(245, road - 4, 55, 9);
        return p.Fill(Hex(0x7fd0ff));
    }
    if (n == "Bg5_Up.png") {  // a castle on the hill
        DrawScene(p, 0x6a8ac0, 0xe0d0c0, 0x7a8a9a, 0x4a6a3a, 0x5a7a3a, road);
        for (int i = 0; i < 3; ++i) {
            p.RoundRect(p.w * (0.35 + 0.12 * i), p.h * (0.22 - (i == 1 ? 0.06 : 0)), p.w * 0.08, p.h * 0.3, 1);
            p.Fill(Hex(0x8a8a9a));
        }
        return;
    }
    if (n == "Bg2_DarkSky.png") return DrawScene(p, 0x0a0a2a, 0x3a2a5a, 0x2a2a4a, 0x1a3a3a, 0x2a4a3a, road);
    if (n == "Bg6.png") return DrawScene(p, 0xffb060, 0xffe0a0, 0xc08050, 0xa06a3a, 0xd0a060, road);
    if (n == "Bg7.png") {  // graveyard
        DrawScene(p, 0x2a3a4a, 0x7a8a8a, 0x3a4a4a, 0x2a3a2a, 0x3a4a3a, road);
        for (int i = 0; i < 6; ++i) {
            p.RoundRect(p.w * (0.08 + 0.15 * i), road - 18, 12, 18, 5);
            p.Fill(Hex(0x8a9090));
        }
        return;
    }
    if (n == "Bg4.png") return DrawScene(p, 0x7ac0a0, 0xd0f0d0, 0x2a6a4a, 0x1a4a2a, 0x3a6a2a, road);
    if (n == "Bg9.png") return DrawScene(p, 0x3a0a0a, 0xc04a1a, 0x4a1a1a, 0x2a0a0a, 0x4a2a1a, road);
    if (n == "Bg1_Sky.png" || n == "Bg8_Up.png") {
        cairo_rectangle(cr, 0, 0, p.w, p.h);
        p.Vertical(0, p.h, Hex(0x4a9aea), Hex(0xcfeeff));
        Cloud(p, p.w * 0.25, p.h * 0.2, 14, 0.8);
        Cloud(p, p.w * 0.75, p.h * 0.35, 11, 0.7);
        return;
    }
    if (n == "NewBg1.png") return DrawScene(p, 0x6aa8e0, 0xe0f0ff, 0x7a9ab0, 0x4a8a4a, 0x5a9a3a, p.h - 130);
    // A background without a rule is a plain dark sheet over the whole picture; a corner radius of
    // 0 makes a simple rectangle.
    p.RoundRect(0, 0, p.w, p.h, 0);
    p.Fill(Hex(0x1e293b));
}

void DrawSceneryPart(Painter& p) {
    const std::string& n = p.e.name;
    cairo_t* cr = p.cr;
    if (n == "Bg_Sky_Godcloud.png" || Has(n, "cloud") || Has(n, "Cloud")) {
        Wrapped(p, [&](double) {
            // Made anew inside the function, so all three passes of Wrapped place the same clouds.
            Rng local(n);
            for (int i = 0; i < 3; ++i) Cloud(p, p.w * (i + 0.5) / 3, p.h * 0.55, std::min(p.h * 0.35, 14.0) * local.Range(0.8, 1.2), 0.85);
        });
        return;
    }
    if (n == "Bg5_Down.png" || n == "Bg2_river.png" || n == "Bg1_Gr_House.png") {  // front overlays
        const bool river = n == "Bg2_river.png";
        // River and grass share one ridge with a fixed seed and differ in colour; the houses are
        // then set on top of it.
        RidgeFill(p, 10, {3, 2}, 0.4, river ? Hex(0x3a7ac0) : Hex(0x4a7a2a), river ? Hex(0x1a3a6a) : Hex(0x243a14));
        if (n == "Bg1_Gr_House.png") {
            for (int i = 0; i < 4; ++i) {
                const double x = p.w * (0.05 + 0.25 * i);
                p.RoundRect(x, 30, 50, 40, 2);
                p.Fill(Hex(0xc89a6a));
                cairo_new_path(cr);
                cairo_move_to(cr, x - 5, 32);
                cairo_line_to(cr, x + 25, 12);
                cairo_line_to(cr, x + 55, 32);
                cairo_close_path(cr);
                p.Fill(Hex(0xa03a2a));
            }
        }
        return;
    }
    if (n == "Bg2_Bridge.png") {
        p.RoundRect(0, p.h * 0.45, p.w, 12, 2);
        p.Fill(Hex(0x7a5a3a));
        for (int i = 0; i <= 8; ++i) p.Line(p.w * i / 8, p.h * 0.45, p.w * i / 8, p.h, Hex(0x5a3a1a), 5);
        return;
    }
    if (n == "Bg1_House.png") {
        for (int i = 0; i < 6; ++i) {
            // Heights run 40, 60, 80 and repeat, and the houses stand on the lower edge.
            const double x = p.w * (0.02 + 0.165 * i), hh = 40 + 20 * (i % 3);
            p.RoundRect(x, p.h - hh, 40, hh, 2);
            p.Fill(Hsv(20 + i * 25.0, 0.3, 0.8));
            p.RoundRect(x + 12, p.h - hh + 12, 10, 10, 1);
            p.Fill(Hex(0x3a5a8a));
        }
        return;
    }
    if (n == "Bg1_Ground.png" || n == "Bg8_Middle.png") {
        RidgeFill(p, 30, {5, 3}, 0.8, Hex(0x5aa03a), Hex(0x2a5a1a));
        return;
    }
    // Other near layers of a world's scrolling set go through DrawLayer.
    if (Starts(n, "Bg_Game_0")) return DrawBackground(p);
    // Scenery without a rule becomes a low green hill.
    RidgeFill(p, p.h * 0.3, {4, 2}, 0.5, Hex(0x5a8a3a), Hex(0x2a4a1a));
}

void DrawNpc(Painter& p) {
    const std::string& n = p.e.name;
    Look look;
    Pose pose = WalkPose(p);
    if (Starts(n, "God")) {
        look.body = Hex(0xf3f3f3), look.legs = Hex(0xe0e0e0), look.hair = Hex(0xf3f3f3), look.hat = Hat::Halo;
        look.beard = true, look.robe = true, look.held = Weapon::Staff, look.weapon = Hex(0xffd84a);
        // Drops the walk set above: this figure stands still, and only its front arm moves with
        // the frame unless the name asks for it raised.
        pose = Pose();
        pose.armFront = Starts(n, "God_Up") ? 160 : 40 + 20 * p.e.frame;
        pose.armBack = -40;
        pose.glow = 0.8;
        p.Glow(p.w / 2, p.h * 0.5, p.w * 0.5, Hex(0xfff3b0), 0.35);
    } else if (Starts(n, "WWorker")) {
        look.body = Hex(0xef7c1a), look.hat = Hat::Cap, look.hair = Hex(0xf5c518);
        look.held = Weapon::Pick, look.weapon = Hex(0x9aa0a8);
        // The pick comes down 50 degrees a frame, from 120 to 70 to 20, while the legs keep the
        // walk.
        pose.armFront = 120 - 50 * p.e.frame;
    } else {  // dwarves
        // Any other name that reaches this routine, of kind hero or npc, is drawn as a dwarf.
        look.body = Hex(0x6a4a2a), look.hat = Hat::Cap, look.hair = Hex(0xd62839), look.beard = true, look.bulk = 1.3;
        look.held = Weapon::Pick, look.weapon = Hex(0x9aa0a8);
        pose.armFront = 120 - 50 * p.e.frame;
    }
    DrawFigure(p, look, pose, p.w, p.h);
}

void DrawText(Painter& p) {
    const std::string& n = p.e.name;
    if (n == "Logo.png") {  // the studio's emblem: a shield with a star
        p.Glyph(kShield, p.w / 2, p.h / 2, p.h * 0.9, Hex(0x1e5aa8), 2, Hex(0x0a2a5a));
        return (void)p.Glyph(kStar, p.w / 2, p.h * 0.47, p.h * 0.4, Hex(0xffd21f));
    }
    // The title card's emblem: sword and wand crossed over a magic ring.
    cairo_t* cr = p.cr;
    cairo_save(cr);
    cairo_translate(cr, p.w / 2, p.h * 0.55);
    // Squashes the ring to about a third of its height; the line is stroked under the same scale
    // and thins out at top and bottom.
    cairo_scale(cr, 1, 0.35);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, p.w * 0.3, 0, 2 * kPi);
    p.Colour(Hex(0x7df9ff), 0.7);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    cairo_restore(cr);
    // The wider dark line lies under the light one and leaves 1.5 points of rim on each side of
    // the blade.
    p.Line(p.w * 0.35, p.h * 0.9, p.w * 0.62, p.h * 0.1, Hex(0x1b1b28), 9);
    p.Line(p.w * 0.35, p.h * 0.9, p.w * 0.62, p.h * 0.1, Hex(0xd8dee9), 6);
    p.Line(p.w * 0.65, p.h * 0.9, p.w * 0.4, p.h * 0.15, Hex(0x5a3a1a), 6);
    p.Glow(p.w * 0.4, p.h * 0.15, 18, Hex(0xff5ad1), 0.9);
    Currency(p, "kills", p.w * 0.15, p.h * 0.5, p.h * 0.45);
    Currency(p, "kills", p.w * 0.85, p.h * 0.5, p.h * 0.45);
}

void DrawMisc(Painter& p) {
    const std::string& n = p.e.name;
    if (Starts(n, "Shadow")) {
        p.Ellipse(p.w / 2, p.h / 2, p.w / 2, p.h / 2);
        return p.Fill(Hex(0x000000), 0.3);
    }
    // Left untouched, so the picture stays fully transparent, as the surface was created.
    if (n == "blank.png") return;
    if (n == "MonsterCoolTimeBg.png") {
        p.RoundRect(0, 0, p.w, p.h, 6);
        return p.Fill(Hex(0x000000), 0.55);
    }
    if (n == "Path.png") {
        p.RoundRect(0, p.h * 0.3, p.w, p.h * 0.4, p.h * 0.2);
        p.FillKeep(Hex(0x3a2a1a));
        return p.Stroke(Hex(0xc8a060), 1);
    }
    // Bar troughs.
    p.RoundRect(0, 0, p.w, p.h, p.h / 2);
    // Names that match nothing above also end here, as a dark trough with round ends.
    p.FillKeep(Hex(0x1a1a22), 0.9);
    p.Stroke(Hex(0x000000), 0.8);
}

void DrawDimmer(Painter& p, double alpha) {
    cairo_rectangle(p.cr, 0, 0, p.w, p.h);
    p.Fill(Hex(0x000000), alpha);
}

// A full-screen popup: the dimmed game and a slate panel from design y `low` to `high`.
void DrawPopupBackdrop(Painter& p, double low, double high) {
    DrawDimmer(p, 0.6);
    // Design heights count up from the bottom while cairo counts down from the top, so the panel
    // starts at p.h - high. For 295 to 520 in a picture 800 high it runs from y 280 to 505. The
    // dimmer goes first and fills the whole picture.
    p.RoundRect(22, p.h - high, p.w - 44, high - low, 14);
    p.FillKeep(kSlate);
    p.Stroke(kSlateRim, 2.5);
}

// The settings popup's id line is black: it sits on this lighter inset.
void DrawIdInset(Painter& p) {
    p.RoundRect(0.5, 0.5, p.w - 1, p.h - 1, 8);
    p.FillKeep(AtLuminance(Hex(0x8aa0c0), 0.35));
    p.Stroke(Dark(kSlateRim, 0.3), 1);
}

// Names are tested before most kinds, because one kind can hold several sorts of figure. The first
// match wins, so the order is part of the rules: a specific name has to come before the kind that
// would also take it. The patterns are compiled once, on the first call, and must match the whole
// name.
void Dispatch(Painter& p) {
    static const std::regex man("[Ff]([0-9])_man_(walk|crash|skill)_[0-9]+\\.png");
    static const std::regex woman("[Ff]([0-9])_woman_(walk|heal)_[0-9]+\\.png");
    static const std::regex monster("([1-5])_Monster([0-9]+)_0[0-9]\\.png");
    const std::string& n = p.e.name;
    const std::string& kind = p.e.kind;
    std::smatch m;
    if (std::regex_match(n, m, man)) return DrawMan(p, std::stoi(m[1]), m[2]);
    if (std::regex_match(n, m, woman)) return DrawWoman(p, std::stoi(m[1]), m[2]);
    if (Starts(n, "Summon_Walk")) return DrawSummoner(p, false);
    if (Starts(n, "Summon_yab")) return DrawSummoner(p, true);
    if (std::regex_match(n, m, monster)) return DrawMonster(p, std::stoi(m[1]), std::stoi(m[2]));
    // Icons, effects and misc pictures may begin with the same word, such as zombie_icon.png;
    // leaving these kinds out lets them reach DrawIcon, DrawEffect or DrawMisc.
    if (Starts(n, "zombie") && kind != "misc" && kind != "effect" && kind != "icon") {
        return DrawZombie(p, NumberIn(n), Has(n, "B_"));
    }
    if (Starts(n, "Raid")) return DrawRaid(p, NumberIn(n));
    if (Starts(n, "Monster_Big")) return DrawBlobMonster(p, Grade(NumberIn(n) * 2), p.Phase(), false);
    if (Starts(n, "Jombie_Dog")) return DrawDog(p, NumberIn(n), p.Phase(), 0);
    // The six added to the number gives this dog another fur colour than the walking one with the
    // same number. The spin makes one full turn over the animation: four frames stand at 0, 90,
    // 180 and 270 degrees.
    if (Starts(n, "Dog0")) return DrawDog(p, NumberIn(n) + 6, p.Phase(), 2 * kPi * p.e.frame / p.e.frames);
    if (Starts(n, "Flower_jombie")) return DrawFlower(p, NumberIn(n), p.e.frame % 2 == 1);
    if (kind == "hero" || kind == "npc") return DrawNpc(p);
    if (kind == "portrait") return DrawPortrait(p);
    if (kind == "effect" || kind == "night_sky") return DrawEffect(p);
    if (kind == "icon") return DrawIcon(p);
    if (kind == "button" || kind == "button_light") return DrawButton(p);
    // These two names need their own drawing, so they are tested before the panel kinds.
    if (n == "Setting_Pause_Bg.png") return DrawPopupBackdrop(p, 295, 520);
    if (n == "Setting_Id_Bg.png") return DrawIdInset(p);
    if (kind == "panel" || kind == "panel_light" || kind == "panel_dark") return DrawPanel(p);
    if (kind == "background") return DrawBackground(p);
    if (kind == "scenery") return DrawSceneryPart(p);
    if (kind == "text") return DrawText(p);
    if (kind == "dimmer") return DrawDimmer(p, 0.6);
    if (kind == "popup_backdrop") return DrawPopupBackdrop(p, 280, 505);  // the games-service and cloud panels
    if (kind == "backdrop_light") return DrawBackground(p);
    DrawMisc(p);
}

}  // namespace

std::vector<Entry> ReadManifest(const std::string& json) {
    std::vector<Entry> entries;
    // The deleter frees the document on every way out. Text that does not parse gives a null
    // document; the lookups pass that on as null, and the function returns an empty list without
    // reporting an error.
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> doc(cJSON_ParseWithLength(json.data(), json.size()), cJSON_Delete);
    const cJSON* pictures = cJSON_GetObjectItemCaseSensitive(doc.get(), "pictures");
    if (!cJSON_IsObject(pictures)) return entries;
    for (const cJSON* item = pictures->child; item != nullptr; item = item->next) {
        const cJSON* size = cJSON_GetObjectItemCaseSensitive(item, "size");
        const cJSON* kind = cJSON_GetObjectItemCaseSensitive(item, "kind");
        // A missing size counts as an array of length 0, so entries without exactly two numbers
        // are skipped and the rest are still read.
        if (cJSON_GetArraySize(size) != 2 || !cJSON_IsNumber(cJSON_GetArrayItem(size, 0)) ||
            !cJSON_IsNumber(cJSON_GetArrayItem(size, 1))) {
            continue;
        }
        Entry e;
        e.name = item->string;
        e.width = cJSON_GetArrayItem(size, 0)->valuedouble;
        e.height = cJSON_GetArrayItem(size, 1)->valuedouble;
        // Without a kind the entry is kept, and Dispatch can then go by its name alone.
        e.kind = cJSON_IsString(kind) ? kind->valuestring : "";
        entries.push_back(e);
    }
    // Has to happen before the frames are grouped: the groups hold pointers into this vector, and
    // sorting or growing it afterwards would leave them pointing at the wrong entries or at freed
    // memory.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    // Frames of one animation differ only in their last number.
    static const std::regex frame("(.*[^0-9])([0-9]+)(_go)?\\.png");
    std::map<std::string, std::vector<std::pair<int, Entry*>>> animations;
    for (Entry& e : entries) {
        std::smatch m;
        // The key is the name without its last number, plus the optional _go. F1_man_walk_2.png
        // has number 2 and key F1_man_walk_#, so it joins the other walk frames, while names
        // ending in _go form a group of their own. The pattern is greedy, so earlier digits such
        // as the 1 stay in the key.
        if (std::regex_match(e.name, m, frame)) animations[m[1].str() + "#" + m[3].str()].push_back({std::stoi(m[2]), &e});
    }
    for (auto& [key, members] : animations) {
        // Sorted by value, since the order by name puts 10 before 2.
        std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < members.size(); ++i) {
            // Frames are positions, not the numbers in the names: files numbered 1, 2 and 4 become
            // frames 0, 1 and 2 of 3. The drawing code can thus count on a range from 0 to frames
            // - 1 without gaps.
            members[i].second->frame = static_cast<int>(i);
            members[i].second->frames = static_cast<int>(members.size());
        }
    }
    return entries;
}

Image Draw(const Entry& entry) {
    Image image;
    // Rounded to whole pixels with at least one, so a very small entry still gives a valid
    // surface.
    image.width = std::max(1, static_cast<int>(std::lround(entry.width * kPixelsPerPoint)));
    image.height = std::max(1, static_cast<int>(std::lround(entry.height * kPixelsPerPoint)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
    cairo_t* cr = cairo_create(surface);
    cairo_font_options_t* options = cairo_font_options_create();
    // Without hinting, glyph shapes and their extents are not snapped to whole pixels, so the
    // centring in Glyph and Word works with true sizes.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    // From here on one unit is one point, which is why the Painter gets the entry's size and not
    // the image's.
    cairo_scale(cr, kPixelsPerPoint, kPixelsPerPoint);
    Painter painter{cr, entry.width, entry.height, entry, Rng(entry.name)};
    Dispatch(painter);
    cairo_destroy(cr);
    // Cairo may hold back drawing; the flush makes sure the bytes read next are complete.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    // Cairo may pad its rows, so the stride can be more than four bytes per pixel times the width.
    // The image is packed tightly, so rows are copied one by one. The pixels stay in cairo's own
    // format, with colour already multiplied by alpha, and WritePng expects them that way.
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(&image.pixels[static_cast<size_t>(y) * image.width], data + static_cast<size_t>(y) * stride,
                    static_cast<size_t>(image.width) * 4);
    }
    cairo_surface_destroy(surface);
    return image;
}

void RoundRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius above half the shorter side would make the arcs overlap. A box of 30 by 16 with
    // radius 20 gets 8 and becomes a pill, so callers may ask for more than fits.
    r = std::min({r, w / 2, h / 2});
    // Starts a separate piece, so no line is drawn from a point left over from earlier. The four
    // arcs run clockwise from the top right corner, and cairo joins one to the next with the
    // straight sides.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

bool WritePng(const Image& image, const std::string& path) {
    // Writes from a surface of its own, which supplies the stride cairo wants and leaves the
    // caller's image untouched.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(data + static_cast<size_t>(y) * stride, &image.pixels[static_cast<size_t>(y) * image.width],
                    static_cast<size_t>(image.width) * 4);
    }
    // The bytes were changed behind cairo's back; this tells it to drop anything it remembers
    // about the surface before writing.
    cairo_surface_mark_dirty(surface);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

bool ReadPng(const std::string& path, Image* out) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    // A file that is missing or cannot be read still gives a surface, one in an error state. It
    // has to be destroyed like any other, and out is left as it was.
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        cairo_surface_flush(surface);
        out->width = cairo_image_surface_get_width(surface);
        out->height = cairo_image_surface_get_height(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const bool argb = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
        out->pixels.resize(static_cast<size_t>(out->width) * out->height);
        for (int y = 0; y < out->height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
            // A PNG without alpha loads in a format whose top byte has no defined value, so it is
            // set to 255: 0x00123456 becomes 0xff123456. Otherwise an opaque picture could come
            // out as transparent.
            for (int x = 0; x < out->width; ++x) out->pixels[static_cast<size_t>(y) * out->width + x] = argb ? row[x] : row[x] | 0xff000000u;
        }
    }
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace zdart
