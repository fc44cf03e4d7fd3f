#pragma once
// Where actions live. A busy battle makes hundreds of short actions a frame and
// steps thousands; from the general heap they end up scattered, and every step
// waits on memory. Here they are handed out side by side in order of creation
// (a sequence next to its parts), from chunks that go back for reuse once all
// their actions are gone.
//
// One pool per engine context. An action outlives its context only when
// something static holds it; its chunk then stays until its last action goes.
//
// Like the rest of the engine, for the game's thread only.
#include <cstddef>
#include <vector>

namespace eng {

class ActionPool {
public:
    static ActionPool& instance();
    ~ActionPool();

    void* allocate(size_t size);
    // Back to the pool it came from. `size` is the one given to allocate().
    static void release(void* p, size_t size);

    // Chunks held now (in use or kept for reuse), and actions alive in them.
    size_t chunks() const { return held_; }
    size_t live() const { return live_; }

    // Larger requests go to the general heap.
    static constexpr size_t kLargest = 512;
    static constexpr size_t kChunk = 16 * 1024;

private:
    friend struct CoreState;
    struct Chunk;
    ActionPool() = default;
    static Chunk* chunkOf(void* p);
    static void freeChunk(Chunk* chunk);
    Chunk* freshChunk();
    void releaseIn(Chunk* chunk);
    void retire(Chunk* chunk);

    Chunk* open_ = nullptr;  // the chunk being handed out
    std::vector<Chunk*> inUse_;  // open_ and those whose actions are not all gone
    std::vector<Chunk*> spare_;
    size_t held_ = 0;
    size_t live_ = 0;
};

}  // namespace eng
