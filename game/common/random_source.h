#pragma once
// Where GetRandom takes its raw 32-bit draws from. Play uses the system source;
// a seed (--seed, tests) makes a run reproducible; a script fixes every draw.
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <random>

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // One uniformly distributed unsigned 32-bit value.
    virtual uint32_t Next() = 0;
};

// Unpredictable draws, seeded once from the operating system.
class SystemRandomSource : public RandomSource {
public:
    SystemRandomSource();
    uint32_t Next() override;

private:
    std::mt19937 engine_;
};

// The same sequence for the same seed, on every platform.
class SeededRandomSource : public RandomSource {
public:
    explicit SeededRandomSource(uint32_t seed) : engine_(seed) {}
    uint32_t Next() override { return static_cast<uint32_t>(engine_()); }

private:
    std::mt19937 engine_;
};

// Hands out the queued draws in order; 0 once the queue is empty. Taken() counts
// every draw asked for, so a test can check it scripted exactly what was drawn.
class ScriptedRandomSource : public RandomSource {
public:
    ScriptedRandomSource() = default;
    ScriptedRandomSource(std::initializer_list<uint32_t> draws) : draws_(draws) {}
    void Push(uint32_t draw) { draws_.push_back(draw); }
    uint32_t Next() override;
    size_t Taken() const { return taken_; }
    size_t Remaining() const { return draws_.size(); }

private:
    std::deque<uint32_t> draws_;
    size_t taken_ = 0;
};
