#pragma once
// A call the engine refuses, checked and returned from in one line: the message
// is logged with the function, file and line that caught it, and counted in the
// current engine context, so a test can say a whole run misused nothing.
//
//   ENG_FAIL_IF(!scene, "Director::runWithScene: null scene ignored");
//   ENG_FAIL_IF_V(!target, false, "ActionManager: null action or target ignored");
#include <cstddef>
#include <string>
#include <vector>

namespace eng {

// The refused calls of one context (Context::misuses()).
class Misuses {
public:
    static constexpr size_t kKept = 64;

    size_t count() const { return count_; }
    // The first kKept lines, as logged.
    const std::vector<std::string>& lines() const { return lines_; }
    void clear();
    // Quiet: counted, not logged.
    void setQuiet(bool quiet) { quiet_ = quiet; }
    bool quiet() const { return quiet_; }

    void note(const std::string& line);

private:
    size_t count_ = 0;
    std::vector<std::string> lines_;
    bool quiet_ = false;
};

// For a test that makes refused calls on purpose: while it lives they are
// counted but not logged.
class QuietMisuses {
public:
    QuietMisuses();
    ~QuietMisuses();
    QuietMisuses(const QuietMisuses&) = delete;
    QuietMisuses& operator=(const QuietMisuses&) = delete;

private:
    bool previous_;
};

void reportMisuse(const char* function, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

}  // namespace eng

#define ENG_FAIL_IF(cond, ...)                                              \
    do {                                                                    \
        if (__builtin_expect(static_cast<bool>(cond), 0)) {                 \
            ::eng::reportMisuse(__func__, __FILE__, __LINE__, __VA_ARGS__); \
            return;                                                         \
        }                                                                   \
    } while (false)

#define ENG_FAIL_IF_V(cond, value, ...)                                     \
    do {                                                                    \
        if (__builtin_expect(static_cast<bool>(cond), 0)) {                 \
            ::eng::reportMisuse(__func__, __FILE__, __LINE__, __VA_ARGS__); \
            return value;                                                   \
        }                                                                   \
    } while (false)
