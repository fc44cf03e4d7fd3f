#pragma once
// The system message box. With no window it is recorded and logged; the desktop
// player installs a presenter that shows it.
#include <functional>
#include <string>
#include <vector>

namespace eng {

struct MessageBoxRecord {
    std::string title;
    std::string message;
};

using MessageBoxPresenter = std::function<void(const std::string& message, const std::string& title)>;

// What the message box keeps, in the engine context (context.h).
struct MessageBoxState {
    std::vector<MessageBoxRecord> shown;
    MessageBoxPresenter presenter;
};

void messageBox(const std::string& message, const std::string& title);
const std::vector<MessageBoxRecord>& shownMessageBoxes();
void clearShownMessageBoxes();
void setMessageBoxPresenter(MessageBoxPresenter presenter);

}  // namespace eng
