#include "engine/core/core_state.h"

namespace eng {

// Declared in context.h, which cannot see the core.
CoreState& Context::makeCore() {
    auto made = std::make_unique<CoreState>();
    core_ = made.get();
    corePart_ = std::move(made);
    return *core_;
}

CoreState::~CoreState() { close(); }

void CoreState::close() { director.reset(); }

FontRegistry& CoreState::fonts() {
    if (!fontRegistry) fontRegistry.reset(new FontRegistry());
    return *fontRegistry;
}

}  // namespace eng
