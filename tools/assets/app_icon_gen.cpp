// zd_app_icon_gen ROOT: writes the application icon under the source tree ROOT:
// the page's icons, the desktop's hicolor sizes and the scalable SVG.
// Deterministic: the same files on every run.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/assets/app_icon_art.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SOURCE_ROOT\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // Resolves a path against the root and makes its missing parent directories. The error code is
    // dropped on purpose: a directory that could not be made shows up as a failed write, which
    // both callers report.
    auto place = [&](const std::string& relative) {
        const std::filesystem::path path = root / relative;
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        return path.string();
    };
    for (const zdicon::IconFile& file : zdicon::PngFiles()) {
        const std::string path = place(file.path);
        // The first failed write ends the run with exit code 1; icons written before it stay on
        // disk.
        if (!zdart::WritePng(zdicon::DrawPng(file.pixels, file.shape), path)) {
            std::fprintf(stderr, "zd_app_icon_gen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    const std::string svg = zdicon::DrawSvg();
    // An empty string stands for a cairo without SVG support. That is not treated as a failure:
    // the exit code stays 0 and the closing message leaves the SVG out.
    if (svg.empty()) {
        std::printf("zd_app_icon_gen: this cairo has no SVG surface; %s not written\n", zdicon::kSvgPath);
    } else {
        const std::string path = place(zdicon::kSvgPath);
        std::ofstream out(path, std::ios::binary);
        if (!(out << svg)) {
            std::fprintf(stderr, "zd_app_icon_gen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("zd_app_icon_gen: wrote %zu icons%s under %s\n", zdicon::PngFiles().size(), svg.empty() ? "" : " and the SVG",
                root.string().c_str());
    return 0;
}
