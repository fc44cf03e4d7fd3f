#pragma once
// Input for a PlayerWindow the way SDL delivers it: events pushed on SDL's queue,
// handled by the window's next RunFor.
#include <SDL.h>

#include "apps/zombie-defence/window.h"

// A left click (down and up) at a design point.
inline void PushClick(const PlayerWindow& window, const eng::Vec2& at) {
    int x = 0, y = 0;
    window.DesignToWindow(at, &x, &y);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(window.Window());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

// A key pressed and released.
inline void PushKey(const PlayerWindow& window, SDL_Keycode sym) {
    SDL_Event e{};
    e.key.windowID = SDL_GetWindowID(window.Window());
    e.key.keysym.sym = sym;
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}
