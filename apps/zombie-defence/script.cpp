/*
 * Turns script text into a list of timed steps and plays them into a GameSession. Parse builds the
 * list in time order, with a touch or a drag split into finger events; RunDue then walks it with
 * next_, which moves forward alone until the next successful Parse sets it back to the start.
 * LoadScript joins reading, parsing and the clock check, and needs the options for the start time.
 * CheckClock and RunDue both rely on the sorted order.
 */
#include "apps/zombie-defence/script.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <sstream>

#include "apps/zombie-defence/game_session.h"
#include "engine/services/clock.h"
#include "engine/services/files.h"

// Steps gather in a local list and replace steps_ at the very end, so a bad line leaves the
// earlier script and its position as they were.
bool Script::Parse(const std::string& text, std::string* error) {
    std::vector<ScriptStep> steps;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        // Even in a comment: a NUL means the file is not the text it seems.
        if (raw.find('\0') != std::string::npos) return fail("a NUL byte: a script is plain text");
        // The cut is made wherever the sign stands, so a screenshot's file name cannot contain
        // '#'.
        size_t hash = raw.find('#');
        if (hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;

        ScriptStep step;
        step.line = lineNo;
        if (!ParseFiniteNumber(w[0], &step.at) || step.at < 0) return fail("expected the time in seconds, got '" + w[0] + "'");
        if (w.size() < 2) return fail("missing the event after the time");
        const std::string& verb = w[1];
        if (verb == "screenshot") {
            // One word: file names with spaces are not supported.
            if (w.size() != 3) return fail("screenshot needs one file name (without spaces)");
            step.kind = ScriptStep::Kind::Screenshot;
            step.file = w[2];
            steps.push_back(step);
            continue;
        }
        std::vector<double> n;
        for (size_t i = 2; i < w.size(); ++i) {
            double v = 0;
            if (!ParseFiniteNumber(w[i], &v)) return fail("'" + w[i] + "' is not a number");
            n.push_back(v);
        }
        auto want = [&](size_t count) {
            return n.size() == count;
        };
        // Both steps carry the same time, so one RunDue call presses and releases; the stable sort
        // below keeps the press first.
        if (verb == "touch") {
            if (!want(2)) return fail("touch needs X Y");
            step.x = static_cast<float>(n[0]);
            step.y = static_cast<float>(n[1]);
            step.kind = ScriptStep::Kind::TouchBegan;
            steps.push_back(step);
            step.kind = ScriptStep::Kind::TouchEnded;
            steps.push_back(step);
        } else if (verb == "drag") {
            if (!want(4)) return fail("drag needs X1 Y1 X2 Y2");
            // With frames of 1/60 s this is 15 moves. A drag at 2 s presses at 2, moves from 2.017
            // to 2.25 and lets go at 2.25.
            const int frames = static_cast<int>(std::lround(kDragSeconds / GameSession::kFrameSeconds));
            step.x = static_cast<float>(n[0]);
            step.y = static_cast<float>(n[1]);
            step.kind = ScriptStep::Kind::TouchBegan;
            const double start = step.at;
            steps.push_back(step);
            for (int i = 1; i <= frames; ++i) {
                // At the last i the fraction is exactly 1, so the final move lands on X2 Y2. The
                // release after the loop reuses that step's place and time.
                double f = static_cast<double>(i) / frames;
                step.at = start + i * GameSession::kFrameSeconds;
                step.x = static_cast<float>(n[0] + (n[2] - n[0]) * f);
                step.y = static_cast<float>(n[1] + (n[3] - n[1]) * f);
                step.kind = ScriptStep::Kind::TouchMoved;
                steps.push_back(step);
            }
            step.kind = ScriptStep::Kind::TouchEnded;
            steps.push_back(step);
        } else if (verb == "back" || verb == "background" || verb == "foreground") {
            if (!want(0)) return fail(verb + " takes nothing after it");
            step.kind = verb == "back"         ? ScriptStep::Kind::Back
                        : verb == "background" ? ScriptStep::Kind::Background
                                               : ScriptStep::Kind::Foreground;
            steps.push_back(step);
        } else if (verb == "clock") {
            // The count is tested first because w[2] exists only when there is a word after the
            // verb. The sign is required so that a delta is not mistaken for a time of day.
            if (!want(1) || (w[2][0] != '+' && w[2][0] != '-')) return fail("clock needs a signed delta, like +3600 or -60");
            step.kind = ScriptStep::Kind::Clock;
            step.delta = n[0];
            steps.push_back(step);
        } else {
            return fail("unknown event '" + verb + "'");
        }
    }
    // A drag spreads over later times, so lines can interleave: a touch at 1.1 falls between the
    // moves of a drag begun at 1.0. Stability keeps equal times in file order.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; });
    steps_ = std::move(steps);
    next_ = 0;
    return true;
}

bool Script::Load(const std::string& path, std::string* error) {
    std::string text, why;
    // A folder or an unreadable file is no script; taking it as an empty one
    // would play a run without the input asked for.
    if (!eng::readFile(path, &text, &why)) {
        if (error != nullptr) *error = "cannot read script " + path + ": " + why;
        return false;
    }
    if (!Parse(text, &why)) {
        if (error != nullptr) *error = path + ": " + why;
        return false;
    }
    return true;
}

// The pointer leads into steps_, so it must not be used after another Parse succeeds or the script
// is gone.
const ScriptStep* Script::FirstScreenshot() const {
    for (const ScriptStep& s : steps_)
        if (s.kind == ScriptStep::Kind::Screenshot) return &s;
    return nullptr;
}

const ScriptStep* Script::LastScreenshot() const {
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it)
        if (it->kind == ScriptStep::Kind::Screenshot) return &*it;
    return nullptr;
}

bool Script::CheckClock(int64_t start, std::string* error) const {
    double moved = 0;  // the sum of the clock steps so far
    for (const ScriptStep& s : steps_) {
        if (s.kind != ScriptStep::Kind::Clock) continue;
        moved += s.delta;
        // Wall time at a step is the start, plus the game time played, plus the clock steps so
        // far, this one included. Starting at 1000, a step of -2000 at 10 s gives -990, which is
        // before 1970.
        const double at = static_cast<double>(start) + s.at + moved;
        if (!eng::Clock::InRange(at)) {
            if (error != nullptr)
                *error = "line " + std::to_string(s.line) + ": the clock step moves the wall clock " +
                         (at < 0 ? "before 1970" : "past the year 9999");
            return false;
        }
    }
    return true;
}

bool Script::RunDue(double t, GameSession* session, const Shooter& shoot) {
    // Half a frame of slack so "1.0" runs on the frame that starts at 1 s even
    // after the rounding of 60 added frame times.
    const double due = t + GameSession::kFrameSeconds / 2;
    bool ok = true;
    // At t = 1 the limit is about 1.008, so a step at 1.005 runs now and one at 1.01 waits a
    // frame. next_ moves on before the step runs, so a failed screenshot is not tried again and
    // the steps after it still run.
    while (next_ < steps_.size() && steps_[next_].at < due) {
        const ScriptStep& s = steps_[next_++];
        switch (s.kind) {
            case ScriptStep::Kind::TouchBegan: session->touchBegan(s.x, s.y); break;
            case ScriptStep::Kind::TouchMoved: session->touchMoved(s.x, s.y); break;
            case ScriptStep::Kind::TouchEnded: session->touchEnded(s.x, s.y); break;
            case ScriptStep::Kind::Back: session->backKey(); break;
            case ScriptStep::Kind::Background: session->enterBackground(); break;
            case ScriptStep::Kind::Foreground: session->enterForeground(); break;
            case ScriptStep::Kind::Clock: session->moveClock(s.delta); break;
            case ScriptStep::Kind::Screenshot:
                // A screenshot step with no shooter given counts as failed, so it cannot pass
                // unnoticed.
                if (!shoot || !shoot(s)) ok = false;
                break;
        }
    }
    return ok;
}

bool LoadScript(const Options& options, Script* script, std::string* error) {
    if (options.scriptPath.empty()) return true;
    if (!script->Load(options.scriptPath, error)) return false;
    const int64_t clockAtStart = options.clock.value_or(static_cast<int64_t>(std::time(nullptr)));
    if (script->CheckClock(clockAtStart, error)) return true;
    // Load puts the path in its own messages, but CheckClock knows just the line, so the path is
    // added here.
    if (error != nullptr) *error = options.scriptPath + ": " + *error;
    return false;
}
