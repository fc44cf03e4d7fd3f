#include "engine/services/context.h"

#include "engine/services/audio.h"
#include "engine/services/http_client.h"
#include "engine/services/settings_store.h"

namespace eng {

Context* Context::current_ = nullptr;

namespace {
thread_local Context* tThreadContext = nullptr;
}  // namespace

Context::Context() : below_(current_) { current_ = this; }

Context::Context(Default) {}

Context& Context::fallback() {
    // Never dropped: see the header.
    static Context* made = new Context(Default{});
    return *made;
}

Context::~Context() {
    // Whatever the scene graph's last destructors reach is this context's, even
    // when a newer one is still live.
    Context* top = current_;
    current_ = this;
    // A part the teardown itself asks for again (a reply's callback that saves)
    // goes down on a second pass.
    for (int pass = 0; pass < 3; ++pass) {
        if (!dropParts()) break;
    }
    if (top == this) {
        current_ = below_;
        return;
    }
    current_ = top;
    for (Context* c = top; c != nullptr; c = c->below_) {
        if (c->below_ == this) {
            c->below_ = below_;
            break;
        }
    }
}

bool Context::dropParts() {
    const bool any = corePart_ || http_ || audio_ || settings_;
    if (corePart_) corePart_->close();
    http_.reset();      // joins the worker
    audio_.reset();
    settings_.reset();  // commits what is buffered, then closes
    corePart_.reset();  // core() still answers it while it goes
    core_ = nullptr;
    return any;
}

SettingsStore& Context::settings() {
    if (!settings_) settings_.reset(new SettingsStore());
    return *settings_;
}

HttpClient& Context::http() {
    if (!http_) http_.reset(new HttpClient(this));
    return *http_;
}

Audio& Context::audio() {
    if (!audio_) audio_.reset(new Audio());
    return *audio_;
}

Context& Context::forThisThread() { return tThreadContext != nullptr ? *tThreadContext : current(); }

Context::ThreadBinding::ThreadBinding(Context* context) : previous_(tThreadContext) { tThreadContext = context; }
Context::ThreadBinding::~ThreadBinding() { tThreadContext = previous_; }

}  // namespace eng
