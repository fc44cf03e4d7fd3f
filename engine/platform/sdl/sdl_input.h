#pragma once
// SDL events as the engine's input.
#include <SDL.h>

#include "engine/core/event_dispatcher.h"

namespace eng::sdl {

// The scroll a wheel turn or a key asks for: Page Up/Down a page, Home/End to the
// start or the end, the arrow keys a step, the wheel a step a notch (both of its
// axes, fractions from a fine wheel). False for any other event. The wheel's
// point is left to the caller, which knows where the window's picture is.
bool TranslateScroll(const SDL_Event& event, ScrollInput* input);

}  // namespace eng::sdl
