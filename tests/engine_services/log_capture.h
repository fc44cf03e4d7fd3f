/*
 * Swaps a collecting sink in on construction and puts the earlier one back on destruction, so
 * nested captures must end in reverse order.
 */
#pragma once
// Captures the engine log for the lifetime of the object.
#include <string>
#include <vector>

#include "engine/services/log.h"

namespace zdtest {

class LogCapture {
public:
    LogCapture() {
        previous_ = eng::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { eng::setLogSink(previous_); }
    // The installed sink holds this object's address, so a copy would not receive any lines and
    // would restore the old sink too early.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool contains(const std::string& part) const {
        for (const std::string& line : lines) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    std::vector<std::string> lines;

private:
    eng::LogSink previous_;
};

}  // namespace zdtest
