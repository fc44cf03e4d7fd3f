#pragma once
// Timed input for every front end. A script file holds one event a line:
//   SECONDS touch X Y
//   SECONDS drag X1 Y1 X2 Y2
//   SECONDS back | background | foreground
//   SECONDS clock +DELTA   (or -DELTA)
//   SECONDS screenshot FILE   (a PNG of the frame at that moment; needs pixels)
// '#' starts a comment; blank lines are allowed. SECONDS is game time since
// start; X and Y are design points.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class GameSession;

struct ScriptStep {
    enum class Kind { TouchBegan, TouchMoved, TouchEnded, Back, Background, Foreground, Clock, Screenshot };
    double at = 0.0;  // game time in seconds
    Kind kind = Kind::Back;
    float x = 0.0f;
    float y = 0.0f;
    double delta = 0.0;  // Clock only
    std::string file;    // Screenshot only
    int line = 0;        // source line, for messages
};

class Script {
public:
    // A drag moves the finger over this long, one step a frame.
    static constexpr double kDragSeconds = 0.25;

    // Parses the whole text; on the first bad line returns false with
    // "LINE: reason" in *error. Steps come out in time order (ties keep file order).
    bool Parse(const std::string& text, std::string* error);
    bool Load(const std::string& path, std::string* error);
    // Whether the wall clock, starting at `start` and moving with game time and
    // every clock step, stays within the years 1970 to 9999; else false with
    // "line N: reason" in *error.
    bool CheckClock(int64_t start, std::string* error) const;

    // Takes the picture of a screenshot step; false when it could not be written.
    using Shooter = std::function<bool(const ScriptStep& step)>;

    // Runs every step due at or before game time t that has not run yet.
    // Screenshot steps go to `shoot`; false when one of them failed.
    bool RunDue(double t, GameSession* session, const Shooter& shoot = {});
    bool Done() const { return next_ >= steps_.size(); }
    const std::vector<ScriptStep>& Steps() const { return steps_; }
    // The first screenshot step, or null: front ends without pixels refuse it.
    const ScriptStep* FirstScreenshot() const;
    // The last screenshot step, or null: one after the end of a run would never be taken.
    const ScriptStep* LastScreenshot() const;

private:
    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
};

struct Options;
// The options' script (none is fine), its clock steps checked against the options'
// clock; false with the reason in `error`.
bool LoadScript(const Options& options, Script* script, std::string* error);
