/*
 * Raw draws come from a Mersenne Twister seeded with four device words, or from a queue that
 * counts requests even when empty.
 */
#include "game/common/random_source.h"

SystemRandomSource::SystemRandomSource() {
    std::random_device device;
    std::seed_seq seeds{device(), device(), device(), device()};
    engine_.seed(seeds);
}

uint32_t SystemRandomSource::Next() { return static_cast<uint32_t>(engine_()); }

uint32_t ScriptedRandomSource::Next() {
    ++taken_;
    if (draws_.empty()) return 0;
    uint32_t draw = draws_.front();
    draws_.pop_front();
    return draw;
}
