#include "engine/services/clock.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/services/context.h"

namespace eng {
namespace {

// Main thread only, like everything that reads the game clock.
ClockState& state() { return Context::current().clockState(); }

}  // namespace

int64_t Clock::now() {
    const ClockState& s = state();
    if (s.fixed) return s.whole;
    return static_cast<int64_t>(std::time(nullptr));
}

void Clock::set(int64_t epochSeconds) {
    ClockState& s = state();
    s.fixed = true;
    s.whole = std::clamp(epochSeconds, Clock::kEarliest, Clock::kLatest);
    s.fraction = 0.0;
}

void Clock::advance(double seconds) {
    ClockState& s = state();
    if (!s.fixed || !std::isfinite(seconds)) return;
    // Keep whole seconds apart from the fraction so that long runs of 1/60 s
    // steps do not lose precision on a large epoch value.
    double total = s.fraction + seconds;
    double carry = std::floor(total);
    // Only a carry that stays within the range is cast: a larger one would not
    // fit an int64 at all.
    if (static_cast<double>(s.whole) + carry > static_cast<double>(Clock::kLatest)) {
        s.whole = Clock::kLatest;
        s.fraction = 0.0;
        return;
    }
    if (static_cast<double>(s.whole) + carry < static_cast<double>(Clock::kEarliest)) {
        s.whole = Clock::kEarliest;
        s.fraction = 0.0;
        return;
    }
    s.whole += static_cast<int64_t>(carry);
    s.fraction = total - carry;
    if (s.fraction >= 1.0) {  // rounding at the edge
        s.whole = std::min(s.whole + 1, Clock::kLatest);
        s.fraction = 0.0;
    }
}

void Clock::useSystem() {
    ClockState& s = state();
    s.fixed = false;
    s.whole = 0;
    s.fraction = 0.0;
}

bool Clock::isFixed() { return state().fixed; }

}  // namespace eng
