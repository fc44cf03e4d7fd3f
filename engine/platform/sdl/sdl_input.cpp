/*
 * Turns one SDL event into a scroll request in which a positive vertical value heads for the end
 * of the content. The request is built in a local and copied to *input on success, so a false
 * return leaves the caller's value as it was.
 */
#include "engine/platform/sdl/sdl_input.h"

namespace eng::sdl {

bool TranslateScroll(const SDL_Event& event, ScrollInput* input) {
    ScrollInput out;
    if (event.type == SDL_MOUSEWHEEL) {
#if SDL_VERSION_ATLEAST(2, 0, 18)
        float x = event.wheel.preciseX, y = event.wheel.preciseY;
#else
        float x = static_cast<float>(event.wheel.x), y = static_cast<float>(event.wheel.y);
#endif
        // SDL's y is positive away from the player: back towards the start. A
        // "flipped" (natural) wheel already comes the way the player set it.
        out.vertical = -y;
        // Keeps its sign, as SDL's x is already positive to the right.
        out.horizontal = x;
        if (out.vertical == 0.0f && out.horizontal == 0.0f) return false;
    } else if (event.type == SDL_KEYDOWN) {
        switch (event.key.keysym.sym) {
            case SDLK_UP: out.vertical = -1.0f; break;
            case SDLK_DOWN: out.vertical = 1.0f; break;
            case SDLK_LEFT: out.horizontal = -1.0f; break;
            case SDLK_RIGHT: out.horizontal = 1.0f; break;
            // The unit says how far and the sign which way; the arrow keys and the wheel keep the
            // default unit.
            case SDLK_PAGEUP: out.unit = ScrollInput::Unit::PAGE, out.vertical = -1.0f; break;
            case SDLK_PAGEDOWN: out.unit = ScrollInput::Unit::PAGE, out.vertical = 1.0f; break;
            case SDLK_HOME: out.unit = ScrollInput::Unit::EDGE, out.vertical = -1.0f; break;
            case SDLK_END: out.unit = ScrollInput::Unit::EDGE, out.vertical = 1.0f; break;
            default: return false;
        }
    } else {
        return false;
    }
    *input = out;
    return true;
}

}  // namespace eng::sdl
