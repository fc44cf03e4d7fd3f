/*
 * Keeps a window's place in a small JSON file and adapts a kept place to the displays at hand.
 * Loading accepts a place only when each number passes ReadInt, but it knows nothing of the
 * displays; FitWindowPlace does that second step, picking a display through Overlap, then settling
 * size before position. No state is held between calls.
 */
#include "apps/zombie-defence/window_place.h"

#include <cJSON.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/services/files.h"
#include "engine/services/log.h"

namespace {

// Larger than any screen: a bigger number is a damaged file, not a window.
constexpr double kMaxCoordinate = 1e6;

using Json = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// Rejects fractions such as 1.5 and checks the range before the cast, since converting a double
// that int cannot hold is undefined. Negative values pass unless positive is set, as a display may
// lie left of or above the origin. On failure *out is untouched.
bool ReadInt(const cJSON* object, const char* name, bool positive, int* out) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, name);
    if (!cJSON_IsNumber(item)) return false;
    const double v = item->valuedouble;
    if (!std::isfinite(v) || v != std::floor(v) || std::fabs(v) > kMaxCoordinate || (positive && v <= 0)) return false;
    *out = static_cast<int>(v);
    return true;
}

// Shared area, 0 when the two only touch. Both sides are tested because two negative gaps would
// multiply to a positive area; long long holds products beyond int, such as 1000000 * 1000000.
long long Overlap(const WindowPlace& p, const ScreenArea& a) {
    const long long w = std::min(p.x + p.width, a.x + a.width) - std::max(p.x, a.x);
    const long long h = std::min(p.y + p.height, a.y + a.height) - std::max(p.y, a.y);
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

std::optional<WindowPlace> LoadWindowPlace(const std::string& path) {
    std::string text;
    if (!eng::readFile(path, &text)) {
        eng::log("window: no %s yet; the window opens at its default size and place", path.c_str());
        return std::nullopt;
    }
    Json json(cJSON_ParseWithLength(text.data(), text.size()), cJSON_Delete);
    WindowPlace place;
    const cJSON* full = cJSON_GetObjectItemCaseSensitive(json.get(), "fullscreen");
    if (!cJSON_IsObject(json.get()) || !ReadInt(json.get(), "x", false, &place.x) ||
        !ReadInt(json.get(), "y", false, &place.y) || !ReadInt(json.get(), "width", true, &place.width) ||
        !ReadInt(json.get(), "height", true, &place.height) || (full != nullptr && !cJSON_IsBool(full))) {
        eng::log("window: %s is damaged; the window opens at its default size and place", path.c_str());
        return std::nullopt;
    }
    // A file without "fullscreen" is accepted and means windowed: cJSON_IsTrue is false for null.
    place.fullscreen = cJSON_IsTrue(full);
    return place;
}

bool SaveWindowPlace(const std::string& path, const WindowPlace& place) {
    Json json(cJSON_CreateObject(), cJSON_Delete);
    if (!json) return false;
    cJSON_AddNumberToObject(json.get(), "x", place.x);
    cJSON_AddNumberToObject(json.get(), "y", place.y);
    cJSON_AddNumberToObject(json.get(), "width", place.width);
    cJSON_AddNumberToObject(json.get(), "height", place.height);
    cJSON_AddBoolToObject(json.get(), "fullscreen", place.fullscreen);
    char* text = cJSON_PrintUnformatted(json.get());
    if (text == nullptr) return false;
    const bool ok = eng::writeFileAtomic(path, std::string(text) + "\n");
    // cJSON allocated the text, so it goes back through cJSON_free, after the write has used its
    // copy.
    cJSON_free(text);
    return ok;
}

std::optional<WindowPlace> FitWindowPlace(const WindowPlace& kept, const std::vector<ScreenArea>& displays, double ratio,
                                          int minWidth) {
    const ScreenArea* area = nullptr;
    long long best = 0;
    for (const ScreenArea& a : displays) {
        const long long overlap = Overlap(kept, a);
        // Strictly greater, so the first display listed wins a tie and zero overlap selects none.
        if (overlap > best) best = overlap, area = &a;
    }
    if (area == nullptr) return std::nullopt;
    WindowPlace p = kept;
    auto heightFor = [ratio](int w) { return static_cast<int>(std::lround(w * ratio)); };
    auto widthFor = [ratio](int h) { return static_cast<int>(std::lround(h / ratio)); };
    // A size the window itself kept is already at the ratio, give or take the
    // rounding; one edited by hand is brought back to it.
    if (std::fabs(static_cast<double>(p.height) / p.width - ratio) > ratio * 0.01) p.height = heightFor(p.width);
    // The display limits come after the minimum and override it: with ratio 2 and minWidth 200,
    // 100x200 grows to 200x400, then a 300 high display cuts it to 150x300.
    if (p.width < minWidth) p.width = minWidth, p.height = heightFor(minWidth);
    if (p.height > area->height) p.height = area->height, p.width = widthFor(area->height);
    if (p.width > area->width) p.width = area->width, p.height = heightFor(area->width);
    // Needs the size already cut to the display, as std::clamp requires low <= high.
    p.x = std::clamp(p.x, area->x, area->x + area->width - p.width);
    p.y = std::clamp(p.y, area->y, area->y + area->height - p.height);
    return p;
}
