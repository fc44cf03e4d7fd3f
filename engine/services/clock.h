#pragma once
// The one wall clock of the game: whole seconds since the epoch. In play it reads
// the system clock; tests and the headless runner set it and move it explicitly.
#include <cstdint>

namespace eng {

class Clock {
public:
    static int64_t now();
    // Fix the clock at t; from then on it moves only by advance()/set().
    static void set(int64_t epochSeconds);
    // Move a fixed clock by a number of seconds (fractions accumulate; may be
    // negative). now() is the floor of the exact time. No effect on the system clock.
    static void advance(double seconds);
    // Back to the system clock.
    static void useSystem();
    static bool isFixed();
};

}  // namespace eng
