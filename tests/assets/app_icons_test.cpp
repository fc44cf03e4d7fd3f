// The application icon: the committed files are what the generator draws, each
// the size its name and the page's manifest give, and each shape keeps to what
// its purpose needs.
#include <gtest/gtest.h>

#include <cJSON.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tools/assets/app_icon_art.h"

namespace {

std::string SourcePath(const std::string& relative) { return std::string(ZD_SOURCE_DIR) + "/" + relative; }

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The pixels, premultiplied like cairo's, whose channels differ by more than the
// PNG round trip's rounding step.
size_t PixelsApart(const zdart::Image& a, const zdart::Image& b) {
    size_t apart = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            if (std::abs(static_cast<int>((a.pixels[i] >> shift) & 255) - static_cast<int>((b.pixels[i] >> shift) & 255)) > 2) {
                ++apart;
                break;
            }
        }
    }
    return apart;
}

// The size a file's name states: "icon-192.png", "hicolor/16x16/...".
int StatedSize(const std::string& path) {
    std::smatch m;
    if (std::regex_search(path, m, std::regex("/([0-9]+)x([0-9]+)/")) && m[1] == m[2]) return std::stoi(m[1]);
    if (std::regex_search(path, m, std::regex("-([0-9]+)\\.png$"))) return std::stoi(m[1]);
    return 0;
}

const zdicon::IconFile* FindPng(const std::string& path) {
    for (const zdicon::IconFile& file : zdicon::PngFiles()) {
        if (file.path == path) return &file;
    }
    return nullptr;
}

TEST(AppIcon, CommittedPngsMatchTheGeneratorAtTheirStatedSize) {
    ASSERT_FALSE(zdicon::PngFiles().empty());
    for (const zdicon::IconFile& file : zdicon::PngFiles()) {
        SCOPED_TRACE(file.path);
        EXPECT_EQ(file.pixels, StatedSize(file.path)) << "the name states another size";
        zdart::Image stored;
        if (!zdart::ReadPng(SourcePath(file.path), &stored)) {
            ADD_FAILURE() << "missing or not a PNG: build zd_app_icons";
            continue;
        }
        if (stored.width != file.pixels || stored.height != file.pixels) {
            ADD_FAILURE() << "is " << stored.width << " x " << stored.height << " pixels";
            continue;
        }
        EXPECT_EQ(PixelsApart(stored, zdicon::DrawPng(file.pixels, file.shape)), 0u)
            << "differs from the generator: build zd_app_icons";
    }
}

TEST(AppIcon, CommittedSvgMatchesTheGenerator) {
    const std::string drawn = zdicon::DrawSvg();
    if (drawn.empty()) GTEST_SKIP() << "this cairo has no SVG surface";
    EXPECT_NE(drawn.find("viewBox=\"0 0 512 512\""), std::string::npos) << "the SVG should scale from its 512 square";
    EXPECT_TRUE(ReadText(SourcePath(zdicon::kSvgPath)) == drawn)
        << zdicon::kSvgPath << " differs from the generator: build zd_app_icons";
}

// Desktop packages install one PNG per hicolor size, which the desktop picks by size.
TEST(AppIcon, DesktopSizesAreAllThere) {
    std::set<int> sizes;
    for (const zdicon::IconFile& file : zdicon::PngFiles()) {
        if (file.path.rfind("assets/icons/hicolor/", 0) == 0) {
            EXPECT_EQ(file.shape, zdicon::Shape::Rounded) << file.path;
            sizes.insert(file.pixels);
        }
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 32, 48, 64, 128, 256}));
}

// Every icon the page's manifest names is ours, of the size and purpose it states.
TEST(AppIcon, ThePagesManifestNamesOurIcons) {
    const std::string page = "apps/zombie-defence-web/page/";
    const std::string text = ReadText(SourcePath(page + "manifest.webmanifest"));
    if (text.empty()) GTEST_SKIP() << "the page has no manifest yet";
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> manifest(cJSON_Parse(text.c_str()), cJSON_Delete);
    const cJSON* icons = cJSON_GetObjectItemCaseSensitive(manifest.get(), "icons");
    ASSERT_TRUE(cJSON_IsArray(icons)) << "the manifest lists no icons";
    std::set<zdicon::Shape> purposes;
    for (const cJSON* icon = icons->child; icon != nullptr; icon = icon->next) {
        const cJSON* src = cJSON_GetObjectItemCaseSensitive(icon, "src");
        const cJSON* sizes = cJSON_GetObjectItemCaseSensitive(icon, "sizes");
        const cJSON* purpose = cJSON_GetObjectItemCaseSensitive(icon, "purpose");
        ASSERT_TRUE(cJSON_IsString(src) && cJSON_IsString(sizes));
        const zdicon::IconFile* file = FindPng(page + src->valuestring);
        if (file == nullptr) {
            ADD_FAILURE() << src->valuestring << " is not an icon the generator writes";
            continue;
        }
        const std::string square = std::to_string(file->pixels) + "x" + std::to_string(file->pixels);
        EXPECT_EQ(sizes->valuestring, square) << src->valuestring;
        const bool maskable = cJSON_IsString(purpose) && std::string(purpose->valuestring) == "maskable";
        EXPECT_EQ(file->shape, maskable ? zdicon::Shape::Maskable : zdicon::Shape::Rounded) << src->valuestring;
        purposes.insert(file->shape);
    }
    EXPECT_EQ(purposes.size(), 2u) << "the page should offer a rounded and a maskable icon";
}

uint32_t Alpha(uint32_t pixel) { return pixel >> 24; }

// A launcher cuts the maskable icon to its own shape: the background must reach
// every edge and the art stay inside the safe circle; the rounded icon's corners
// are clear.
TEST(AppIcon, ShapesKeepToTheirPurpose) {
    constexpr int n = 512;
    const zdart::Image maskable = zdicon::DrawPng(n, zdicon::Shape::Maskable);
    const zdart::Image background = zdicon::DrawBackground(n, zdicon::Shape::Maskable);
    size_t clear = 0, artOutside = 0, artInside = 0;
    const double safe = zdicon::kSafeZone * n / 2;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const size_t i = static_cast<size_t>(y) * n + x;
            if (Alpha(maskable.pixels[i]) != 255) ++clear;
            const bool art = maskable.pixels[i] != background.pixels[i];
            const double r = std::hypot(x + 0.5 - n / 2.0, y + 0.5 - n / 2.0);
            if (art && r > safe + 1) ++artOutside;
            if (art && r < safe) ++artInside;
        }
    }
    EXPECT_EQ(clear, 0u) << "the maskable background leaves pixels uncovered";
    EXPECT_EQ(artOutside, 0u) << "the maskable art reaches out of the safe circle";
    EXPECT_GT(artInside, static_cast<size_t>(n * n / 4)) << "the maskable art should fill its circle";

    for (int pixels : {16, 512}) {
        const zdart::Image rounded = zdicon::DrawPng(pixels, zdicon::Shape::Rounded);
        const int last = pixels - 1;
        for (int corner : {0, last, last * pixels, last * pixels + last}) {
            // At 16 pixels the rounding's edge grazes the corner pixel.
            EXPECT_LT(Alpha(rounded.pixels[static_cast<size_t>(corner)]), 16u) << pixels << " px, corner pixel " << corner;
        }
        EXPECT_EQ(Alpha(rounded.pixels[static_cast<size_t>(pixels / 2) * pixels + pixels / 2]), 255u) << pixels << " px";
    }
}

// What makes the icon read at every size: the green head, its red eyes and the
// cyan circle, each of a fair share of the pixels.
TEST(AppIcon, EverySizeShowsTheHeadTheEyesAndTheCircle) {
    for (const zdicon::IconFile& file : zdicon::PngFiles()) {
        const zdart::Image image = zdicon::DrawPng(file.pixels, file.shape);
        size_t green = 0, red = 0, cyan = 0;
        for (uint32_t p : image.pixels) {
            if (Alpha(p) != 255) continue;  // opaque, so the channels are the colour itself
            const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            if (g > 150 && r > 90 && r < 190 && b < 140) ++green;
            if (r > 180 && g < 90 && b < 90) ++red;
            if (r < 190 && g > 200 && b > 200) ++cyan;
        }
        const double area = static_cast<double>(file.pixels) * file.pixels;
        EXPECT_GT(green / area, 0.05) << file.path << ": the head";
        EXPECT_GT(red / area, 0.005) << file.path << ": the eyes";
        EXPECT_GT(cyan / area, 0.04) << file.path << ": the circle";
    }
}

}  // namespace
