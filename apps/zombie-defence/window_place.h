#pragma once
// Where the desktop window was when the player last left it, kept in the data
// folder so that the next run opens there. No SDL here: the window hands over
// its displays' areas.
#include <optional>
#include <string>
#include <vector>

// The file in the data folder.
constexpr const char* kWindowPlaceFile = "window.json";

struct WindowPlace {
    int x = 0;  // top left, in screen coordinates
    int y = 0;
    int width = 0;  // the window's size out of full screen
    int height = 0;
    bool fullscreen = false;
    bool operator==(const WindowPlace& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height && fullscreen == o.fullscreen;
    }
};

// A display's usable area, in screen coordinates.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The place kept at path; none, said in one log line, when the file is missing or
// damaged (not JSON, a field missing, a size no window has).
std::optional<WindowPlace> LoadWindowPlace(const std::string& path);
// Written whole or not at all; false (logged) when it cannot be.
bool SaveWindowPlace(const std::string& path, const WindowPlace& place);

// The kept place as it fits the displays there are now: on the display it
// overlaps most, at the height-to-width ratio (within 1 %), at least minWidth
// wide, no larger than that display and moved inside it. None when it overlaps
// no display (a monitor unplugged since).
std::optional<WindowPlace> FitWindowPlace(const WindowPlace& kept, const std::vector<ScreenArea>& displays, double ratio,
                                          int minWidth);
