#pragma once
// Engine log. Every line goes to the current sink (stderr by default); tests
// install a capturing sink to assert on the game's log lines.
#include <functional>
#include <string>

namespace eng {

using LogSink = std::function<void(const std::string& line)>;

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(const std::string& line);
// Returns the previous sink. An empty sink restores stderr.
LogSink setLogSink(LogSink sink);

}  // namespace eng
