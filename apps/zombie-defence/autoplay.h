#pragma once
// The autoplay player: plays like a person, only by touching what the running
// scene shows (see SceneView), never by calling into the game. Same seed, same
// policy and same frames give the same touches.
//   idle     reads every guide and answers every popup, nothing else
//   greedy   idle, plus buys the upgrade that adds most for its price, uses the
//            skills when ready and taps the summoner
//   engaged  greedy, plus quests, dungeons, videos and the free special games
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "apps/zombie-defence/scene_view.h"
#include "engine/core/types.h"

class GameSession;

enum class AutoplayPolicy { Idle, Greedy, Engaged };

// "idle", "greedy" or "engaged".
bool ParseAutoplayPolicy(const std::string& name, AutoplayPolicy* policy);

// What the player calls a list row: its first text without the level or a
// running countdown, so a row keeps its name while its numbers change.
std::string AutoplayRowName(const SeenButton& b);

class AutoPlayer {
public:
    // How often the player looks at the screen when no gesture is under way.
    static constexpr double kLookSeconds = 0.5;
    // Longer than this on one screen with nothing to do is being stuck.
    static constexpr double kStuckSeconds = 10.0;

    explicit AutoPlayer(AutoplayPolicy policy) : policy_(policy) {}

    // Call before each frame: moves a gesture on by one frame, or looks and acts.
    void BeforeFrame(GameSession* session);

    // Where it got stuck, one line each (also said on stderr as it happens).
    const std::vector<std::string>& Stuck() const { return stuck_; }

private:
    struct Finger {
        enum class Kind { Began, Moved, Ended, Back } kind;
        eng::Vec2 at;
    };

    void Act(const SceneView& view, double now);
    bool AnswerWindow(const std::vector<const SeenButton*>& buttons, const SceneView& view, double now);
    bool PlayBattle(const SceneView& view, double now);
    bool Spend(const SceneView& view, double now);
    void Tap(const eng::Vec2& at);
    void Drag(const eng::Vec2& from, const eng::Vec2& to);
    void NoteStuck(const SceneView& view, double now, const std::string& why);

    AutoplayPolicy policy_;
    SceneView view_;  // the last look, kept for its room
    std::vector<Finger> gesture_;  // one step a frame
    size_t step_ = 0;
    double nextLook_ = 0;

    // Deck lists: which one is open and since when.
    int tab_ = 0;
    double tabSince_ = 0;
    double lastSummoner_ = -100;

    // The same window answered over and over: try its other buttons, then the back key.
    std::string screen_;
    std::string lastAnswer_;
    int sameAnswers_ = 0;
    double lastAction_ = 0;
    bool reportedStuck_ = false;
    std::vector<std::string> stuck_;

    // What a level of each list row was seen to add, relative to its value.
    // A touch that leaves its row as it was makes the row rest a while.
    struct Row {
        double value = 0;
        double gain = 0.1;
        std::string level;
        std::string tapped;  // how the row looked when it was last touched
        double restUntil = 0;
    };
    std::map<std::string, Row> rows_;
};
