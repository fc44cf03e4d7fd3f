#include "engine/core/action_pool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "engine/core/core_state.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ZD_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define ZD_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define ZD_POISON(p, n) ((void)(p), (void)(n))
#define ZD_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace eng {

namespace {
constexpr size_t kAlign = 16;
constexpr size_t kSpares = 4;  // emptied chunks kept for reuse; the rest go back

size_t rounded(size_t size) { return (size + kAlign - 1) / kAlign * kAlign; }
}  // namespace

// A chunk starts with this header; its actions follow. Chunks are aligned to their
// size, so an action finds its chunk from its own address.
struct ActionPool::Chunk {
    ActionPool* pool = nullptr;  // null once the pool has gone with its context
    size_t live = 0;   // actions handed out and not yet released
    size_t next = 0;   // offset of the next one
    bool open = false; // still handing out
};

// The first action starts a cache line after the header.
static constexpr size_t kFirst = 64;

ActionPool& ActionPool::instance() { return Context::current().core().actionPool; }

ActionPool::~ActionPool() {
    for (Chunk* chunk : spare_) freeChunk(chunk);
    for (Chunk* chunk : inUse_) {
        if (chunk->live == 0) {
            freeChunk(chunk);
        } else {
            chunk->pool = nullptr;  // its last action frees it
        }
    }
}

void ActionPool::freeChunk(Chunk* chunk) {
    chunk->~Chunk();
    ZD_UNPOISON(chunk, kChunk);
    std::free(chunk);
}

ActionPool::Chunk* ActionPool::chunkOf(void* p) {
    return reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(p) & ~(uintptr_t{kChunk} - 1));
}

ActionPool::Chunk* ActionPool::freshChunk() {
    static_assert(sizeof(Chunk) <= kFirst);
    Chunk* chunk = nullptr;
    if (!spare_.empty()) {
        chunk = spare_.back();
        spare_.pop_back();
    } else {
        void* memory = std::aligned_alloc(kChunk, kChunk);
        if (memory == nullptr) throw std::bad_alloc();
        chunk = new (memory) Chunk();
        chunk->pool = this;
        ++held_;
        ZD_POISON(reinterpret_cast<char*>(memory) + kFirst, kChunk - kFirst);
    }
    inUse_.push_back(chunk);
    chunk->live = 0;
    chunk->next = kFirst;
    chunk->open = true;
    return chunk;
}

void ActionPool::retire(Chunk* chunk) {
    inUse_.erase(std::find(inUse_.begin(), inUse_.end(), chunk));
    if (spare_.size() < kSpares) {
        spare_.push_back(chunk);
        return;
    }
    freeChunk(chunk);
    --held_;
}

void* ActionPool::allocate(size_t size) {
    const size_t room = rounded(size);
    if (room > kLargest) return ::operator new(size);
    if (open_ == nullptr || open_->next + room > kChunk) {
        if (open_ != nullptr) {
            open_->open = false;
            if (open_->live == 0) retire(open_);
        }
        open_ = freshChunk();
    }
    char* p = reinterpret_cast<char*>(open_) + open_->next;
    open_->next += room;
    ++open_->live;
    ++live_;
    ZD_UNPOISON(p, size);
    return p;
}

void ActionPool::release(void* p, size_t size) {
    if (p == nullptr) return;
    const size_t room = rounded(size);
    if (room > kLargest) {
        ::operator delete(p);
        return;
    }
    ZD_POISON(p, room);
    Chunk* chunk = chunkOf(p);
    if (chunk->pool != nullptr) {
        chunk->pool->releaseIn(chunk);
    } else if (--chunk->live == 0) {
        freeChunk(chunk);
    }
}

void ActionPool::releaseIn(Chunk* chunk) {
    --live_;
    if (--chunk->live != 0) return;
    if (chunk->open) {
        chunk->next = kFirst;  // all gone: hand out the same memory again
    } else {
        retire(chunk);
    }
}

}  // namespace eng
