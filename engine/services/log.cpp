/*
 * Formats log lines and passes them to the sink or to stderr. The public calls all end in emit()
 * and differ only in whether the line ignores the verbose setting. The state comes from the
 * calling thread's context, and its mutex covers the sink, the setting and the writing.
 */
#include "engine/services/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#include "engine/services/context.h"

namespace eng {
namespace {

LogState& state() { return Context::forThisThread().logState(); }

// A sink gets each line, whatever verbose says. It runs under the mutex, which is not recursive,
// so it must not log to the same state or call setLogSink().
void emit(const std::string& line, bool always) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.sink) {
        s.sink(line);
    } else if (always || s.verbose) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

__attribute__((format(printf, 1, 0))) std::string formatLine(const char* format, va_list args) {
    va_list copy;
    // Measuring uses up an argument list, so it works on a copy and args stays fresh for the real
    // pass. For "%s!" with "hi" the size is 3, and the buffer takes 4 for the terminator. A size
    // of zero or an error gives an empty line.
    va_copy(copy, args);
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (size > 0) {
        std::vector<char> buffer(static_cast<size_t>(size) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        line.assign(buffer.data(), static_cast<size_t>(size));
    }
    return line;
}

}  // namespace

void logLine(const std::string& line) { emit(line, false); }

void logErrorLine(const std::string& line) { emit(line, true); }

void log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    emit(formatLine(fmt, args), false);
    va_end(args);
}

void logError(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    emit(formatLine(fmt, args), true);
    va_end(args);
}

void logNotice(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    emit(formatLine(fmt, args), true);
    va_end(args);
}

void setLogVerbose(bool verbose) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.verbose = verbose;
}

LogSink setLogSink(LogSink sink) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    LogSink previous = std::move(s.sink);
    s.sink = std::move(sink);
    return previous;
}

}  // namespace eng
