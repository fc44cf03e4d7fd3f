#pragma once
// The one wall clock of the game: whole seconds since the epoch. In play it reads
// the system clock; tests and the headless runner set it and move it explicitly.
#include <cstdint>

namespace eng {

// What the clock keeps, in the engine context (context.h).
struct ClockState {
    bool fixed = false;
    int64_t whole = 0;
    double fraction = 0.0;  // always in [0, 1)
};

class Clock {
public:
    // The times a clock can show: 1970-01-01 00:00:00 to 9999-12-31 23:59:59 UTC.
    static constexpr int64_t kEarliest = 0;
    static constexpr int64_t kLatest = 253402300799;
    static bool InRange(double epochSeconds) { return epochSeconds >= kEarliest && epochSeconds <= kLatest; }

    static int64_t now();
    // Fix the clock at t (kept within kEarliest..kLatest); from then on it moves
    // only by advance()/set().
    static void set(int64_t epochSeconds);
    // Move a fixed clock by a number of seconds (fractions accumulate; may be
    // negative). now() is the floor of the exact time, and stops at the ends of
    // the range. No effect on the system clock.
    static void advance(double seconds);
    // Back to the system clock.
    static void useSystem();
    static bool isFixed();
};

}  // namespace eng
