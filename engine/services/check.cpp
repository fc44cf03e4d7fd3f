/*
 * Turns a refused call into one line of text, stores it in the current context and logs it unless
 * that context is quiet. Noting comes before the quiet test, so silenced refusals still count.
 */
#include "engine/services/check.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/services/context.h"
#include "engine/services/log.h"

namespace eng {

void Misuses::clear() {
    count_ = 0;
    lines_.clear();
}

void Misuses::note(const std::string& line) {
    ++count_;
    // The count runs on past the cap: after 70 refusals count() is 70 and lines() holds the first
    // 64.
    if (lines_.size() < kKept) lines_.push_back(line);
}

QuietMisuses::QuietMisuses() : previous_(Context::current().misuses().quiet()) {
    Context::current().misuses().setQuiet(true);
}

QuietMisuses::~QuietMisuses() { Context::current().misuses().setQuiet(previous_); }

void reportMisuse(const char* function, const char* file, int line, const char* format, ...) {
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    // From the engine's folder on: the same in every build tree.
    const char* shown = file;
    // Ends at the last match, so "/src/engine/app/engine/services/log.cpp" becomes
    // "engine/services/log.cpp"; without a match the full path stays.
    for (const char* p = std::strstr(file, "engine/"); p != nullptr; p = std::strstr(p + 1, "engine/")) shown = p;
    char where[768];
    std::snprintf(where, sizeof where, "%s (%s, %s:%d)", message, function, shown, line);
    Misuses& misuses = Context::current().misuses();
    misuses.note(where);
    if (!misuses.quiet()) logLine(where);
}

}  // namespace eng
