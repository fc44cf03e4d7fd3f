// Arbitrary script files for the headless runner: parsed or refused with a
// line number, never a crash; a parsed script is in time order with finite
// times and a clock check that answers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "apps/zombie-defence/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Script script;
    std::string error;
    if (!script.Parse(text, &error)) {
        if (error.rfind("line ", 0) != 0) std::abort();
        return 0;
    }
    double last = 0;
    for (const ScriptStep& step : script.Steps()) {
        if (!std::isfinite(step.at) || step.at < last || !std::isfinite(step.delta)) std::abort();
        last = step.at;
    }
    if (!script.CheckClock(1700000000, &error) && error.rfind("line ", 0) != 0) std::abort();
    return 0;
}
