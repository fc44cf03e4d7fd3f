// zd_picture_gen MANIFEST OUT_DIR: draws every picture of the manifest
// (normally assets/pictures.json) as a PNG into OUT_DIR (normally assets/hd).
// Deterministic: the same files on every run.
// zd_picture_gen --sheet MANIFEST SHEET.png REGEX: a contact sheet of the
// pictures whose names match, on a grey checkerboard, for looking at the art.
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tools/assets/picture_art.h"

namespace {

// Draws the matching pictures first, then places them, because the sheet's height is known only
// after the last row is laid out. The pattern may match anywhere in a name, so a full-name match
// needs ^ and $.
int Sheet(const std::vector<zdart::Entry>& entries, const std::string& path, const std::string& pattern) {
    const std::regex match(pattern);
    std::vector<zdart::Image> images;
    for (const zdart::Entry& entry : entries) {
        if (std::regex_search(entry.name, match)) images.push_back(zdart::Draw(entry));
    }
    constexpr int kWidth = 1600, kGap = 6;
    int x = kGap, y = kGap, rowHeight = 0;
    // Top-left corner of each picture as (x, y), index for index with images.
    std::vector<std::pair<int, int>> at;
    for (const zdart::Image& image : images) {
        // A row breaks when the picture and its right gap would pass 1600: after an 800-wide
        // picture x is 812, so a 780-wide one fits (1598) and a 790-wide one (1608) starts a new
        // row. The x > kGap test keeps an empty row from being skipped.
        if (x + image.width + kGap > kWidth && x > kGap) x = kGap, y += rowHeight + kGap, rowHeight = 0;
        at.push_back({x, y});
        x += image.width + kGap;
        rowHeight = std::max(rowHeight, image.height);
    }
    zdart::Image sheet;
    sheet.width = kWidth;
    // With no matches this is 6 + 0 + 6, a 12-pixel strip of bare checkerboard.
    sheet.height = y + rowHeight + kGap;
    sheet.pixels.resize(static_cast<size_t>(sheet.width) * sheet.height);
    for (int py = 0; py < sheet.height; ++py) {
        for (int px = 0; px < sheet.width; ++px) {
            sheet.pixels[static_cast<size_t>(py) * sheet.width + px] = ((px / 8 + py / 8) % 2) ? 0xff8a8a8au : 0xffa8a8a8u;
        }
    }
    for (size_t i = 0; i < images.size(); ++i) {
        const zdart::Image& image = images[i];
        for (int py = 0; py < image.height; ++py) {
            for (int px = 0; px < image.width; ++px) {
                const uint32_t src = image.pixels[static_cast<size_t>(py) * image.width + px];
                uint32_t& dst = sheet.pixels[static_cast<size_t>(at[i].second + py) * sheet.width + at[i].first + px];
                const uint32_t a = src >> 24;
                uint32_t out = 0xff000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    const uint32_t s = (src >> shift) & 255, d = (dst >> shift) & 255;
                    // Source-over for premultiplied colour: s already carries its alpha, so only
                    // the background is scaled. With a = 128, s = 100 and d = 168 the result is
                    // 100 + 83 = 183. The min keeps a sum above 255 from spilling into the next
                    // channel.
                    out |= std::min(255u, s + d * (255 - a) / 255) << shift;
                }
                dst = out;
            }
        }
    }
    return zdart::WritePng(sheet, path) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool sheet = argc == 5 && std::string(argv[1]) == "--sheet";
    if (argc != 3 && !sheet) {
        std::fprintf(stderr, "usage: %s MANIFEST OUT_DIR | --sheet MANIFEST SHEET.png REGEX\n", argv[0]);
        return 2;
    }
    // An unreadable manifest leaves the text empty, so it ends in the same "holds no pictures"
    // exit as a malformed one.
    std::ifstream in(argv[sheet ? 2 : 1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<zdart::Entry> entries = zdart::ReadManifest(text.str());
    if (entries.empty()) {
        std::fprintf(stderr, "zd_picture_gen: %s holds no pictures\n", argv[sheet ? 2 : 1]);
        return 1;
    }
    if (sheet) return Sheet(entries, argv[3], argv[4]);
    for (const zdart::Entry& entry : entries) {
        const std::string path = std::string(argv[2]) + "/" + entry.name;
        // The first failed write ends the run with status 1; pictures written before it stay in
        // place.
        if (!zdart::WritePng(zdart::Draw(entry), path)) {
            std::fprintf(stderr, "zd_picture_gen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("zd_picture_gen: wrote %zu pictures into %s\n", entries.size(), argv[2]);
    return 0;
}
