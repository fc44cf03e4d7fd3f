#pragma once
// Engine log. Every line goes to the current sink (stderr by default); tests
// install a capturing sink to assert on the game's log lines. Without a sink,
// ordinary lines reach stderr only while verbose; notices and errors always do.
#include <functional>
#include <mutex>
#include <string>

namespace eng {

using LogSink = std::function<void(const std::string& line)>;

// What the log keeps, in the engine context (context.h).
struct LogState {
    std::mutex mutex;  // the HTTP worker logs too: sinks are called under it
    LogSink sink;
    bool verbose = true;
};

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(const std::string& line);
// Something failed that the player may lose by: a save, a file, a message box.
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logErrorLine(const std::string& line);
// Something the player should know that loses nothing (a game without sound).
void logNotice(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Whether ordinary lines reach stderr (on by default; the program turns it off).
void setLogVerbose(bool verbose);
// Returns the previous sink. An empty sink restores stderr.
LogSink setLogSink(LogSink sink);

}  // namespace eng
