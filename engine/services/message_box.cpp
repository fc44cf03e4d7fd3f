/*
 * Each message is recorded first, then logged as an error line, then handed to the presenter if
 * one is set, all through one state object built on first use.
 */
#include "engine/services/message_box.h"

#include "engine/services/log.h"

namespace eng {
namespace {

struct MessageBoxState {
    std::vector<MessageBoxRecord> shown;
    MessageBoxPresenter presenter;
};

MessageBoxState& state() {
    // Allocated once and not deleted, so it stays usable while other static objects are being
    // destroyed.
    static MessageBoxState* s = new MessageBoxState;
    return *s;
}

}  // namespace

void messageBox(const std::string& message, const std::string& title) {
    MessageBoxState& s = state();
    s.shown.push_back({title, message});
    logErrorLine("MessageBox [" + title + "] " + message);
    if (s.presenter) s.presenter(message, title);
}

const std::vector<MessageBoxRecord>& shownMessageBoxes() { return state().shown; }

void clearShownMessageBoxes() { state().shown.clear(); }

void setMessageBoxPresenter(MessageBoxPresenter presenter) { state().presenter = std::move(presenter); }

}  // namespace eng
