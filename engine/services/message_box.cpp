/*
 * Records each message box in the current context, logs it as an error, so it shows even when not
 * verbose, then calls the presenter if one is set.
 */
#include "engine/services/message_box.h"

#include "engine/services/context.h"
#include "engine/services/log.h"

namespace eng {
namespace {

MessageBoxState& state() { return Context::current().messageBoxes(); }

}  // namespace

void messageBox(const std::string& message, const std::string& title) {
    MessageBoxState& s = state();
    // Recorded first, so a presenter already finds this message in shownMessageBoxes().
    s.shown.push_back({title, message});
    logErrorLine("MessageBox [" + title + "] " + message);
    if (s.presenter) s.presenter(message, title);
}

const std::vector<MessageBoxRecord>& shownMessageBoxes() { return state().shown; }

void clearShownMessageBoxes() { state().shown.clear(); }

void setMessageBoxPresenter(MessageBoxPresenter presenter) { state().presenter = std::move(presenter); }

}  // namespace eng
