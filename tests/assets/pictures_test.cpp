// The picture manifest: complete, well formed, and sized so the layouts of the
// 394 x 700 design area work.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/assets/asset_files.h"
#include "tools/assets/picture_art.h"

namespace assets_test {
namespace {

// The zero defaults stand for a size that could not be read, which the positive-size test then
// reports.
struct Picture {
    double width = 0;
    double height = 0;
    std::string kind;
};

class PictureManifest : public ::testing::Test {
protected:
    // Runs before each test of the fixture and fills kinds_ and pictures_ from the JSON tree. The
    // ASSERT checks come before the loops because these follow the child pointers of both objects;
    // a failed one ends the setup, and the test body is then not run.
    void SetUp() override {
        json_ = ReadJson("pictures.json");
        ASSERT_TRUE(cJSON_IsObject(json_.get())) << "assets/pictures.json is missing or not a JSON object";
        const cJSON* kinds = cJSON_GetObjectItemCaseSensitive(json_.get(), "kinds");
        const cJSON* pictures = cJSON_GetObjectItemCaseSensitive(json_.get(), "pictures");
        ASSERT_TRUE(cJSON_IsObject(kinds));
        ASSERT_TRUE(cJSON_IsObject(pictures));
        // cJSON keeps the members of an object as a linked list, so the walk also sees repeated
        // names, which a lookup by name would hide.
        for (const cJSON* kind = kinds->child; kind != nullptr; kind = kind->next) {
            // The string check comes first because valuestring is null for other JSON types. The
            // whole value must match: #1a2b3c and #1a2b3c80 pass, while #1A2B3C fails for its
            // capitals.
            EXPECT_TRUE(cJSON_IsString(kind) && std::regex_match(kind->valuestring, std::regex("#[0-9a-f]{6}([0-9a-f]{2})?")))
                << "kind " << kind->string << " needs a colour #rrggbb or #rrggbbaa";
            kinds_.insert(kind->string);
        }
        for (const cJSON* item = pictures->child; item != nullptr; item = item->next) {
            const cJSON* size = cJSON_GetObjectItemCaseSensitive(item, "size");
            const cJSON* kind = cJSON_GetObjectItemCaseSensitive(item, "kind");
            const cJSON* label = cJSON_GetObjectItemCaseSensitive(item, "label");
            Picture p;
            // A missing size counts as an array of length 0, so it takes the same path as a wrong
            // length or a member that is not a number, and the picture stays 0 x 0.
            if (cJSON_GetArraySize(size) == 2 && cJSON_IsNumber(cJSON_GetArrayItem(size, 0)) &&
                cJSON_IsNumber(cJSON_GetArrayItem(size, 1))) {
                p.width = cJSON_GetArrayItem(size, 0)->valuedouble;
                p.height = cJSON_GetArrayItem(size, 1)->valuedouble;
            }
            p.kind = cJSON_IsString(kind) ? kind->valuestring : "";
            EXPECT_TRUE(cJSON_IsString(label)) << item->string << " needs a label";
            // emplace keeps the first entry of a name and returns false for a second one, which is
            // how a duplicate shows up.
            EXPECT_TRUE(pictures_.emplace(item->string, p).second) << item->string << " is declared twice";
        }
    }

    // The picture's size; a missing name fails the test and reads as 0 x 0.
    const Picture& Get(const std::string& name) {
        // Static, because the function returns a reference that must outlive the call.
        static const Picture kMissing;
        const auto found = pictures_.find(name);
        if (found == pictures_.end()) {
            ADD_FAILURE() << name << " is not in the manifest";
            return kMissing;
        }
        return found->second;
    }
    // A missing picture measures 0, which would satisfy an upper bound such as H <= 357. The
    // failure recorded by Get still makes the test fail.
    double W(const std::string& name) { return Get(name).width; }
    double H(const std::string& name) { return Get(name).height; }

    Json json_;
    std::set<std::string> kinds_;
    std::map<std::string, Picture> pictures_;
};

TEST_F(PictureManifest, EveryEntryHasAPositiveSizeAndAKnownKind) {
    EXPECT_FALSE(pictures_.empty());
    for (const auto& [name, p] : pictures_) {
        // Infinity is greater than 0, so the comparison alone would accept a number too large for
        // a double.
        EXPECT_TRUE(p.width > 0 && p.height > 0 && std::isfinite(p.width) && std::isfinite(p.height))
            << name << " has no positive size";
        EXPECT_EQ(kinds_.count(p.kind), 1u) << name << " has the unknown kind '" << p.kind << "'";
    }
    EXPECT_EQ(pictures_.count("blank.png"), 1u) << "blank.png is the fallback of every missing picture";
}

TEST_F(PictureManifest, HoldsExactlyTheNamesOfTheList) {
    const std::vector<std::string> listed = ReadList("names/pictures.txt");
    ASSERT_FALSE(listed.empty()) << "assets/names/pictures.txt is missing or empty";
    const std::set<std::string> names(listed.begin(), listed.end());
    EXPECT_EQ(names.size(), listed.size()) << "names/pictures.txt lists a name twice";
    // The two loops check both directions: a listed name without an entry, then an entry that is
    // not listed.
    for (const std::string& name : names) EXPECT_EQ(pictures_.count(name), 1u) << name << " has no manifest entry";
    for (const auto& entry : pictures_) EXPECT_EQ(names.count(entry.first), 1u) << entry.first << " is not listed";
}

// Frames of one animation differ only in their last number ("zombie3_02.png",
// "Raid4_2_go.png"); a frame of another size would move every contact box
// built from the sprite's size in the middle of a walk.
TEST_F(PictureManifest, NumberedFramesShareOneSize) {
    // The first group must end in a character that is not a digit, so the whole last number falls
    // outside it. "zombie3_02.png" gives "zombie3_" and "Raid4_2_go.png" gives "Raid4_" with
    // "_go". The pattern goes by names alone, so block2.png, block3.png and block4.png form a
    // group as well and must share one size.
    const std::regex frame("(.*[^0-9])[0-9]+(_go)?\\.png");
    std::map<std::string, std::pair<std::string, Picture>> firstOfAnimation;
    for (const auto& [name, p] : pictures_) {
        std::smatch m;
        if (!std::regex_match(name, m, frame)) continue;
        // The suffix is part of the key, so "Raid4_2_go.png" belongs to "Raid4_#_go" and is not
        // compared with frames under "Raid4_#". Without a suffix the second group is an empty
        // string.
        const std::string animation = m[1].str() + "#" + m[2].str();
        // The first frame met becomes the reference, and later ones are compared with it. Its name
        // is stored too, so that the message can show both pictures.
        const auto [it, first] = firstOfAnimation.emplace(animation, std::make_pair(name, p));
        if (first) continue;
        EXPECT_TRUE(it->second.second.width == p.width && it->second.second.height == p.height)
            << name << " is " << p.width << " x " << p.height << " but " << it->second.first << " is "
            << it->second.second.width << " x " << it->second.second.height;
    }
}

// Each rule of the layout is a row of the table below: a sentence and a function that tests it
// against the manifest sizes. The positions in the rows are written out here, so a layout that
// moves needs its row changed too. y grows upwards from the bottom edge, which is why a position
// plus a height gives a top edge.
TEST_F(PictureManifest, LayoutsFitTheDesignArea) {
    constexpr double kStillScale = 1.23125;  // still battle scenes are drawn at this scale
    constexpr double kRoadBottom = 391, kFieldBottom = 357;
    const std::vector<std::string> fullScreens = {
        "White_Bg.png", "main_intro_bg.png", "Bg_Intro_Sky.png", "Black_Bg.png", "Black_blank.png",
        "Setting_Pause_Bg.png", "Android_Game_Popup_Bg.png", "Bg_Game_01_Sky.png", "Bg_Game_02_Sky.png",
        "Bg_Game_03_Sky.png", "Bg_Game_04_Sky.png"};
    // The rows below leave these pictures a narrow range. The last counter starts at 10.5 + 98 +
    // 192 = 300.5, so its width may be at most 93.5, and the value inside needs at least 25 + 56 =
    // 81. From y 328 to the field at 357 there is room for a height of 29.
    const std::vector<std::string> counters = {"ZombieBar.png", "GoldBar.png", "DevilBar.png", "GemBar.png"};
    const std::vector<std::string> rows = {"block.png", "block2.png", "block3.png", "block4.png"};
    const std::vector<std::string> portraits = {"Boy_Front.png", "Girl_Front.png", "Summon_Front.png", "God_Front.png",
                                                "Treasure_Front.png", "Upgrade_Front.png", "Shop_Front.png"};
    // Drawn at 1.23125, a width of 320 gives exactly 394. The tolerance of half a point accepts
    // widths from about 319.6 to 320.4.
    const std::vector<std::string> stillScenes = {"Bg3_New1_1.png", "Bg5_Up.png", "Bg2_DarkSky.png", "Bg6.png",
                                                  "Bg7.png", "Bg4.png", "Bg9.png", "Bg1_Sky.png", "Bg8_Up.png",
                                                  "Bg8_Middle.png", "Bg1_Ground.png", "Bg1_House.png"};
    // Goes on after a name that fails, so one run reports every picture that breaks the rule. The
    // row's own sentence follows as a second failure when the table is run.
    auto all = [](const std::vector<std::string>& names, const std::function<bool(const std::string&)>& holds) {
        bool ok = true;
        for (const std::string& name : names) {
            if (!holds(name)) {
                ADD_FAILURE() << "  at " << name;
                ok = false;
            }
        }
        return ok;
    };
    // These two groups come from the manifest by name pattern, so a new layer or monster picture
    // is checked without being added to a list.
    std::vector<std::string> scrolling, monsters;
    for (const auto& entry : pictures_) {
        if (entry.first.rfind("Bg_Game_", 0) == 0) scrolling.push_back(entry.first);
        if (std::regex_match(entry.first, std::regex("[1-5]_Monster.*"))) monsters.push_back(entry.first);
    }
    // An empty group would make its row hold without checking a picture.
    ASSERT_FALSE(scrolling.empty());
    ASSERT_FALSE(monsters.empty());

    // The functions capture the lists, the groups and the helper by reference, so the table must
    // be used within this test body.
    const struct {
        const char* what;
        std::function<bool()> holds;
    } fits[] = {
        {"full-screen pictures are 394 x 700",
         [&] { return all(fullScreens, [&](const std::string& n) { return W(n) == 394 && H(n) == 700; }); }},
        {"the deck ends at the field boundary y 357", [&] { return H("Deck.png") <= kFieldBottom; }},
        {"the counters at y 328 end below the field",
         [&] { return all(counters, [&](const std::string& n) { return 328 + H(n) <= kFieldBottom; }); }},
        {"four counters from x 10.5, 98 then 96 apart, fit the width and hold the 56-wide value at x 25",
         [&] { return all(counters, [&](const std::string& n) { return 10.5 + 98 + 2 * 96 + W(n) <= 394 && W(n) >= 25 + 56; }); }},
        {"the tip bar at y 304 sits between the list top (303) and the counters (328)",
         [&] { return 48 + 255 <= 304 && 304 + H("Tip_Bg.png") <= 328; }},
        {"five main buttons 78.5 apart fit the width and the bar below the list (y 48)",
         [&] {
             // Four steps of 78.5 put the last button at x 314, which leaves 80 for it, but the
             // limit of 78.5 is tighter and keeps neighbours from overlapping. The button starts 1
             // above the bottom of a bar of at most 48, so it can be at most 47 high.
             return 4 * 78.5 + W("MainNormal.png") <= 394 && W("MainNormal.png") <= 78.5 &&
                    W("MainSelect.png") == W("MainNormal.png") && 1 + H("MainNormal.png") <= H("MainBtnDeck.png") &&
                    H("MainBtnDeck.png") <= 48;
         }},
        {"the list frame holds the 388.5 x 255 view at (2, 48)",
         [&] {
             // The width must lie between 390.5 and 394, and the height must be at least 303.
             return W("Scroll_BackGround.png") >= 2 + 388.5 && W("Scroll_BackGround.png") <= 394 &&
                    H("Scroll_BackGround.png") >= 48 + 255;
         }},
        {"list rows fit the view and hold icon, 235-wide text and button side by side",
         [&] {
             return all(rows, [&](const std::string& row) {
                 // The checks of the row itself come first, so the portraits are tried only when
                 // these hold. A portrait that does not fit is reported by the inner call, and
                 // then the row by the outer one.
                 return W(row) <= 388.5 && H("buy_btn.png") <= H(row) &&
                        all(portraits, [&](const std::string& icon) {
                            // From the left: margin 5, icon, gap 7, text 235; from the right:
                            // margin 5 and the button. In a row of the full 388.5 this leaves
                            // 136.5 for icon and button together.
                            return 5 + W(icon) + 7 + 235 <= W(row) - 5 - W("buy_btn.png") && H(icon) <= H(row);
                        });
             });
         }},
        {"still scenes drawn at 1.23125 cover the width",
         [&] { return all(stillScenes, [&](const std::string& n) { return std::fabs(W(n) * kStillScale - 394) < 0.5; }); }},
        {"the still backdrop at y 200 reaches the top, NewBg1 at y 25 on it too",
         [&] {
             // This fixes the heights: the backdrop must be 500 high and NewBg1.png 475.
             return W("Black_blank_bg.png") == 394 && 200 + H("Black_blank_bg.png") == 700 && W("NewBg1.png") == 394 &&
                    25 + H("NewBg1.png") == H("Black_blank_bg.png");
         }},
        {"front overlays show above the deck and end below the road",
         [&] {
             // These are the top edges of the three overlays. Bg5_Down.png is not scaled, so its
             // height must be above 157 and at most 191; the other two are multiplied by the still
             // scale before they are compared with the same limits.
             const double tops[] = {200 + H("Bg5_Down.png"), 200 + H("Bg2_river.png") * kStillScale,
                                    183.99374 + H("Bg1_Gr_House.png") * kStillScale};
             for (double top : tops) if (top <= kFieldBottom || top > kRoadBottom) return false;
             return true;
         }},
        {"the waterfall and the houses stay inside their pictures",
         [&] {
             // The waterfall is measured in the unscaled points of its parent picture, while the
             // house height is scaled first. With the backdrop at 500, the house may be about 136
             // high before scaling.
             return 225 + W("Bg3_Fallwater1.png") <= W("Bg3_New1_1.png") &&
                    327 + H("Bg3_Fallwater1.png") <= H("Bg3_New1_1.png") &&
                    332.4375 + H("Bg1_House.png") * kStillScale <= H("Black_blank_bg.png");
         }},
        {"scrolling layers are at least as wide as the screen",
         [&] { return all(scrolling, [&](const std::string& n) { return W(n) >= 394; }); }},
        {"contact boxes keep a positive size: circle (w - 80, h - 30), man (w - 10), monster (w - 20)",
         [&] {
             // The numbers are the amounts taken off the sprite's size to form its contact box, so
             // a picture of just that size would leave a box of zero.
             return W("Magic_circle_01.png") > 80 && H("Magic_circle_01.png") > 30 && W("F1_man_walk_1.png") > 10 &&
                    all(monsters, [&](const std::string& n) { return W(n) > 20; });
         }},
        {"the toast at y 600 stays on screen and holds its 380-wide text",
         [&] { return 600 + H("Warning_bg.png") <= 700 && W("Warning_bg.png") >= 380; }},
        {"the tutorial window at y 360 holds portrait (13, 118), text (61, 68, 256 x 93) and next button (245, 18)",
         [&] {
             // The window may be at most 340 high. The text needs a window at least 317 wide and
             // 161 high, whatever the portrait and the button take.
             return 360 + H("Word_Big.png") <= 700 && 118 + H("Boy_Front.png") <= H("Word_Big.png") &&
                    61 + 256 <= W("Word_Big.png") && 68 + 93 <= H("Word_Big.png") &&
                    245 + W("Word_Nextbt.png") <= W("Word_Big.png");
         }},
        {"the top board leaves room for the pause and ranking buttons at the top right",
         [&] {
             return W("Path.png") == 122 && W("Top_Bg.png") <= 394 - 6 - W("Pause.png") - 3 - W("Rank_AOS.png");
         }},
        {"the consent panel holds its button pairs 20 apart and the terms buttons under its heading",
         [&] {
             const double panel = W("GDPR_P.png");
             // The terms button must fit at both of its positions: from 88 it may reach 185, so it
             // is at most 97 high, and from 185 it must end 36 before the panel's full height.
             return 2 * W("Company_Bt.png") + 20 <= panel && W("Agree_Btn.png") + 20 + W("Disagree_Btn.png") <= panel &&
                    W("KrService_Bt.png") <= panel && 88 + H("KrService_Bt.png") <= 185 &&
                    185 + H("KrService_Bt.png") <= H("GDPR_P.png") - 18 - 18;
         }},
    };
    // EXPECT lets the remaining rows run after a failure, so all broken rules appear together.
    for (const auto& fit : fits) EXPECT_TRUE(fit.holds()) << fit.what;
}

// --- The drawn art under hd/ -------------------------------------------------

class PictureArt : public ::testing::Test {
protected:
    // Runs once before the tests of this suite, which then share the parsed entries and must leave
    // them unchanged. A file that cannot be read is passed on as empty text.
    static void SetUpTestSuite() {
        const std::optional<std::string> text = ReadFile(AssetPath("pictures.json"));
        entries_ = new std::vector<zdart::Entry>(zdart::ReadManifest(text.value_or("")));
    }
    static void TearDownTestSuite() {
        delete entries_;
        entries_ = nullptr;
    }
    // The returned reference points into the shared entries, or to a static empty entry after
    // recording a failure, so it stays valid for the length of a test.
    static const zdart::Entry& Find(const std::string& name) {
        static const zdart::Entry kNone;
        for (const zdart::Entry& e : *entries_) {
            if (e.name == name) return e;
        }
        ADD_FAILURE() << name << " is not in the manifest";
        return kNone;
    }
    static zdart::Image Drawn(const std::string& name) { return zdart::Draw(Find(name)); }
    static std::vector<zdart::Entry>* entries_;
};
std::vector<zdart::Entry>* PictureArt::entries_ = nullptr;

// Takes one byte out of a packed pixel. Alpha is the top byte: for 0x80FF0000 a shift of 24 gives
// 128.
uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 255; }

// The committed PNGs are what the generator draws, at 2 pixels a point; channels
// may differ by a rounding step of the PNG round trip.
TEST_F(PictureArt, CommittedFilesMatchTheGenerator) {
    ASSERT_FALSE(entries_->empty());
    size_t bytes = 0;
    for (const zdart::Entry& entry : *entries_) {
        const std::string path = AssetPath("hd/" + entry.name);
        zdart::Image stored;
        if (!zdart::ReadPng(path, &stored)) {
            ADD_FAILURE() << entry.name << " has no PNG under assets/hd: build zd_picture_art_files";
            continue;
        }
        // Adds the size of the PNG on disk, not of its pixels, for the limit at the end. Only
        // files that could be read count.
        bytes += ReadFile(path).value_or("").size();
        const zdart::Image drawn = zdart::Draw(entry);
        // Sizes in the manifest may be half points: 78.5 becomes 157 pixels. lround avoids losing
        // a pixel when the product falls just below a whole number.
        ASSERT_EQ(drawn.width, static_cast<int>(std::lround(entry.width * 2))) << entry.name;
        // The loop below uses one index for both images, so a picture of another size is reported
        // and skipped before its pixels are read.
        if (stored.width != drawn.width || stored.height != drawn.height) {
            ADD_FAILURE() << entry.name << " is " << stored.width << " x " << stored.height << " pixels, the generator draws "
                          << drawn.width << " x " << drawn.height;
            continue;
        }
        size_t far = 0;
        for (size_t i = 0; i < drawn.pixels.size(); ++i) {
            for (int shift = 0; shift < 32; shift += 8) {
                const int a = static_cast<int>(Channel(stored.pixels[i], shift));
                const int b = static_cast<int>(Channel(drawn.pixels[i], shift));
                if (std::abs(a - b) > 2) {
                    ++far;
                    // One channel that is off is enough, so far counts pixels rather than
                    // channels.
                    break;
                }
            }
        }
        EXPECT_EQ(far, 0u) << entry.name << ": pixels differ from the generator; build zd_picture_art_files";
    }
    EXPECT_LT(bytes, 6u * 1024 * 1024) << "the pictures should stay small";
}

// What the game relies on when it draws them.
TEST_F(PictureArt, ReadsAsWhatItShows) {
    // Returns the alpha of the most opaque pixel, so a limit on it holds for the whole picture:
    // below 230 no pixel is close to solid, and 0 means that nothing shows.
    auto maxAlpha = [](const zdart::Image& image) {
        uint32_t most = 0;
        for (uint32_t p : image.pixels) most = std::max(most, p >> 24);
        return most;
    };
    // Compares whole pixel arrays, so a single changed pixel already counts as a difference.
    auto differ = [](const zdart::Image& a, const zdart::Image& b) { return a.pixels != b.pixels; };
    // Mean difference of the left and right edge columns: small when the layer tiles.
    auto seam = [](const zdart::Image& image) {
        // Averages over the rows and the four channels. If one channel differs by 8 in every row
        // the result is 2, which passes the limit of 3.0 used below; a difference of 12 gives 3
        // and fails.
        double total = 0;
        for (int y = 0; y < image.height; ++y) {
            // Pixels are stored row by row, so y * width is the left end of a row and width - 1
            // further is the right end. The cast makes the product a size_t before it is used as
            // an index.
            const uint32_t l = image.pixels[static_cast<size_t>(y) * image.width];
            const uint32_t r = image.pixels[static_cast<size_t>(y) * image.width + image.width - 1];
            for (int shift = 0; shift < 32; shift += 8) {
                total += std::abs(static_cast<int>(Channel(l, shift)) - static_cast<int>(Channel(r, shift)));
            }
        }
        return total / (image.height * 4.0);
    };
    // The heroes behind the circle and under the aura show through them.
    for (const char* name : {"Magic_circle_01.png", "Magic_circle_04.png", "monster_effect.png", "F1_skillEffect_1.png"}) {
        EXPECT_LT(maxAlpha(Drawn(name)), 230u) << name << " should be translucent";
    }
    // Frames of a walk or a strike differ, so the motion shows.
    const std::vector<std::pair<const char*, const char*>> motions = {
        {"F1_man_walk_1.png", "F1_man_walk_2.png"}, {"F1_man_crash_1.png", "F1_man_crash_3.png"},
        {"F2_woman_walk_1.png", "F2_woman_walk_2.png"}, {"F2_woman_heal_1.png", "F2_woman_heal_2.png"},
        {"Summon_Walk01.png", "Summon_Walk02.png"}, {"zombie1_01.png", "zombie1_02.png"},
        {"Magic_circle_01.png", "Magic_circle_02.png"}, {"Jombie_Dog01_1.png", "Jombie_Dog01_2.png"},
        // Heroes, kinds and grades look different from each other.
        {"F1_man_walk_1.png", "F2_woman_walk_1.png"}, {"zombie1_01.png", "zombie2_01.png"},
        {"1_Monster1_01.png", "5_Monster1_01.png"}, {"F1_man_walk_1.png", "F8_man_walk_1.png"},
        // The four counters and the pips of each level state.
        {"ZombieBar.png", "GoldBar.png"}, {"GoldBar.png", "DevilBar.png"}, {"DevilBar.png", "GemBar.png"},
        {"Energy_Empty.png", "Energy_Yellow.png"}, {"Energy_Yellow.png", "Energy_Green.png"},
        {"Energy_Green.png", "Energy_Black.png"}, {"buy_btn.png", "buy_btn_t.png"}};
    for (const auto& [a, b] : motions) EXPECT_TRUE(differ(Drawn(a), Drawn(b))) << a << " looks like " << b;
    // Scrolling layers wrap without a seam.
    for (const zdart::Entry& entry : *entries_) {
        // Keeps the names that begin with the prefix. These are drawn afresh; the comparison with
        // the generator above ties the stored files to the same result.
        if (entry.name.rfind("Bg_Game_", 0) != 0) continue;
        EXPECT_LT(seam(zdart::Draw(entry)), 3.0) << entry.name << " shows a seam";
    }
    EXPECT_EQ(maxAlpha(Drawn("blank.png")), 0u) << "the missing-picture stand-in shows nothing";
}

}  // namespace
}  // namespace assets_test
