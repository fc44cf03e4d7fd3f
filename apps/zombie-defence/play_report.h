#pragma once
// The balance report: one CSV row per minute of game time, read from the records
// in memory by an onlooker that never changes the game.
#include <cstdint>
#include <fstream>
#include <string>
#include <map>

class GameSession;

class PlayReport {
public:
    static constexpr int64_t kFramesPerRow = 3600;  // one game minute

    // Creates the file and writes the header line; false with a reason otherwise.
    bool Open(const std::string& path, std::string* error);
    // After each frame: counts popup and pause time, writes a row each game minute.
    void AfterFrame(const GameSession& session);
    // A last row for a run that did not end on a whole minute.
    void Close(const GameSession& session);

    static std::string Header();
    // The row for now: minute, then the columns of Header().
    std::string Row(double minute) const;

private:
    std::ofstream out_;
    int64_t lastRowFrame_ = 0;
    int64_t popupFrames_ = 0;
    int64_t pausedFrames_ = 0;
    int64_t questsTaken_ = 0;
    std::map<int, int> waiting_;  // by quest id: its rewards waiting at the last frame
};
