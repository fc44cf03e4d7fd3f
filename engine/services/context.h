#pragma once
// The engine's state in one object, the way an immediate-mode UI keeps its one
// context: the log sink, the clock, the shown message boxes, the stored settings,
// the HTTP client, the audio backend, the calls the engine refused, and the
// core's part (director, files, pictures, fonts, action pool, application),
// which the core attaches on first use (engine/core/core_state.h).
//
// A program makes one at the start of main; a test makes one per test. The
// newest live context is the current one: Director::getInstance(),
// SettingsStore::instance() and the rest reach its parts, each made on first
// use. Dropping a context takes them down in order: the scene graph first, then
// the HTTP worker (joined, replies undelivered), the audio, the store (closed),
// the core's registries; the one made before it is current again.
//
// With none live, a default context is made on first use and never dropped:
// nodes and actions that static objects release after main's context has gone
// still find a director and a pool, and a program or test that touches only a
// service (a clock, a log line) needs no context of its own.
//
// For the game's thread; the HTTP worker reaches only the log, of its own context.
#include <memory>

#include "engine/services/check.h"
#include "engine/services/clock.h"
#include "engine/services/log.h"
#include "engine/services/message_box.h"

namespace eng {

class Audio;
class HttpClient;
class SettingsStore;
struct CoreState;

class Context {
public:
    // A part the core attaches: closed (its scene graph down) before the
    // services go, destroyed after them.
    class Part {
    public:
        virtual ~Part() = default;
        virtual void close() = 0;
    };

    // Becomes the current context.
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    static Context& current() { return current_ != nullptr ? *current_ : fallback(); }
    bool isCurrent() const { return current_ == this; }

    SettingsStore& settings();
    HttpClient& http();
    Audio& audio();
    CoreState& core() { return core_ != nullptr ? *core_ : makeCore(); }  // engine/core

    LogState& logState() { return log_; }
    ClockState& clockState() { return clock_; }
    MessageBoxState& messageBoxes() { return messageBoxes_; }
    Misuses& misuses() { return misuses_; }

    // The context a thread logs to: the HTTP worker binds its own.
    static Context& forThisThread();
    class ThreadBinding {
    public:
        explicit ThreadBinding(Context* context);
        ~ThreadBinding();
        ThreadBinding(const ThreadBinding&) = delete;
        ThreadBinding& operator=(const ThreadBinding&) = delete;

    private:
        Context* previous_;
    };

private:
    struct Default {};
    explicit Context(Default);
    static Context& fallback();
    CoreState& makeCore();
    bool dropParts();

    static Context* current_;
    Context* below_ = nullptr;  // current when this one was made

    LogState log_;
    ClockState clock_;
    MessageBoxState messageBoxes_;
    Misuses misuses_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<Part> corePart_;
    CoreState* core_ = nullptr;  // corePart_, as the core's own type
};

}  // namespace eng
