#pragma once
// Actions: changes of a node over time, run with Node::runAction.
//
// Every interval action interpolates exactly over its duration: time is measured from
// the frame after it was run, and it reaches its end state on the frame its duration
// has elapsed. Composite actions map their whole timeline at once, so a sequence
// finishes one part and goes on with the next inside the same frame and the result
// does not depend on how time was sliced. An action whose node is removed or
// destroyed stops quietly.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/types.h"

namespace eng {

class Node;
class Sprite;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    virtual void startWithTarget(Node* target);
    // Ends the action (also when stopped early). The target is cleared.
    virtual void stop();
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    // Applies progress t in 0..1.
    virtual void update(float t) {}
    virtual bool isDone() const = 0;

    // From the action pool (see action_pool.h).
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag);

protected:
    Node* target_ = nullptr;

private:
    friend class ActionManager;
    int tag_ = INVALID_TAG;
    bool managed_ = false;  // in an ActionManager's list, which keeps a copy of the tag
    unsigned long long addedFrame_ = 0;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }

protected:
    explicit FiniteTimeAction(float duration) : duration_(duration < 0.0f ? 0.0f : duration) {}
    float duration_;
};

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    // Seconds since start; can pass the duration by the unused part of the last step.
    double getElapsed() const { return elapsed_; }

protected:
    explicit ActionInterval(float duration) : FiniteTimeAction(duration) {}
    double elapsed_ = 0.0;
    bool done_ = false;
};

// Zero-duration actions: their effect happens on their first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

protected:
    ActionInstant() : FiniteTimeAction(0.0f) {}
    bool done_ = false;
};

// --- movement ------------------------------------------------------------------------
// Moves stack: several moves running on one node add up.
class MoveBy : public ActionInterval {
public:
    static RefPtr<MoveBy> create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy(float duration, const Vec2& delta) : ActionInterval(duration), delta_(delta) {}
    Vec2 delta_;
    Vec2 start_;
    Vec2 previous_;
};

class MoveTo : public MoveBy {
public:
    static RefPtr<MoveTo> create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;

private:
    MoveTo(float duration, const Vec2& position) : MoveBy(duration, Vec2()), end_(position) {}
    Vec2 end_;
};

// `jumps` hops of `height` while travelling by `delta`.
class JumpBy : public ActionInterval {
public:
    static RefPtr<JumpBy> create(float duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    JumpBy(float duration, const Vec2& delta, float height, int jumps)
        : ActionInterval(duration), delta_(delta), height_(height), jumps_(jumps < 1 ? 1 : jumps) {}
    Vec2 delta_;
    float height_;
    int jumps_;
    Vec2 start_;
    Vec2 previous_;
};

class JumpTo : public JumpBy {
public:
    static RefPtr<JumpTo> create(float duration, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;

private:
    JumpTo(float duration, const Vec2& position, float height, int jumps)
        : JumpBy(duration, Vec2(), height, jumps), end_(position) {}
    Vec2 end_;
};

// --- scale, rotation -----------------------------------------------------------------
class ScaleTo : public ActionInterval {
public:
    static RefPtr<ScaleTo> create(float duration, float scale);
    static RefPtr<ScaleTo> create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}
    float endX_, endY_;
    float startX_ = 1.0f, startY_ = 1.0f;
    float deltaX_ = 0.0f, deltaY_ = 0.0f;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
public:
    static RefPtr<ScaleBy> create(float duration, float scale);
    static RefPtr<ScaleBy> create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;

private:
    ScaleBy(float duration, float sx, float sy) : ScaleTo(duration, sx, sy) {}
};

// Turns the shorter way to the angle (degrees).
class RotateTo : public ActionInterval {
public:
    static RefPtr<RotateTo> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateTo(float duration, float degrees) : ActionInterval(duration), end_(degrees) {}
    float end_;
    float start_ = 0.0f;
    float delta_ = 0.0f;
};

class RotateBy : public ActionInterval {
public:
    static RefPtr<RotateBy> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateBy(float duration, float degrees) : ActionInterval(duration), delta_(degrees) {}
    float delta_;
    float start_ = 0.0f;
};

// --- colour, opacity -----------------------------------------------------------------
class TintTo : public ActionInterval {
public:
    static RefPtr<TintTo> create(float duration, uint8_t r, uint8_t g, uint8_t b);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    TintTo(float duration, const Color3B& c) : ActionInterval(duration), end_(c) {}
    Color3B end_;
    Color3B start_;
};

class TintBy : public ActionInterval {
public:
    static RefPtr<TintBy> create(float duration, int16_t dr, int16_t dg, int16_t db);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    TintBy(float duration, int16_t dr, int16_t dg, int16_t db)
        : ActionInterval(duration), dr_(dr), dg_(dg), db_(db) {}
    int16_t dr_, dg_, db_;
    Color3B start_;
};

class FadeTo : public ActionInterval {
public:
    static RefPtr<FadeTo> create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float duration, uint8_t opacity) : ActionInterval(duration), end_(opacity) {}
    uint8_t end_;
    uint8_t start_ = 255;
};

// To 255 from the current opacity.
class FadeIn : public FadeTo {
public:
    static RefPtr<FadeIn> create(float duration);

private:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

// To 0 from the current opacity.
class FadeOut : public FadeTo {
public:
    static RefPtr<FadeOut> create(float duration);

private:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

// Toggles visibility `blinks` times over the duration; restores it at the end.
class Blink : public ActionInterval {
public:
    static RefPtr<Blink> create(float duration, int blinks);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    Blink(float duration, int blinks) : ActionInterval(duration), blinks_(blinks < 1 ? 1 : blinks) {}
    int blinks_;
    bool originalVisible_ = true;
};

class DelayTime : public ActionInterval {
public:
    static RefPtr<DelayTime> create(float duration);

private:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
};

// --- frame animation -----------------------------------------------------------------
// Picture names shown one after another, `delayPerUnit` seconds each, `loops` times.
class Animation : public Ref {
public:
    static RefPtr<Animation> create();
    static RefPtr<Animation> create(const std::vector<std::string>& frames, float delayPerUnit, unsigned loops = 1);
    void addSpriteFrameWithFile(const std::string& pictureName) { frames_.push_back(pictureName); }
    void addSpriteFrameWithFileName(const std::string& pictureName) { addSpriteFrameWithFile(pictureName); }
    const std::vector<std::string>& getFrames() const { return frames_; }
    void setDelayPerUnit(float delay) { delay_ = delay; }
    float getDelayPerUnit() const { return delay_; }
    void setLoops(unsigned loops) { loops_ = loops < 1 ? 1 : loops; }
    unsigned getLoops() const { return loops_; }
    // Put the sprite's picture back when the animation ends.
    void setRestoreOriginalFrame(bool restore) { restore_ = restore; }
    bool getRestoreOriginalFrame() const { return restore_; }
    float getDuration() const { return delay_ * static_cast<float>(frames_.size() * loops_); }

private:
    Animation() = default;
    std::vector<std::string> frames_;
    float delay_ = 0.0f;
    unsigned loops_ = 1;
    bool restore_ = false;
};

// Runs an Animation on a Sprite target (other nodes: time passes, nothing changes).
class Animate : public ActionInterval {
public:
    static RefPtr<Animate> create(RefPtr<Animation> animation);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Animation* getAnimation() const { return animation_.get(); }

private:
    explicit Animate(RefPtr<Animation> animation);
    RefPtr<Animation> animation_;
    Sprite* sprite_ = nullptr;  // the target as a sprite, found once per run
    std::string original_;
    long shown_ = -1;
};

// --- composites ----------------------------------------------------------------------
class Sequence : public ActionInterval {
public:
    // Accepts raw pointers, RefPtrs and nulls (nulls are skipped, so a trailing
    // nullptr is harmless).
    template <class... A>
    static RefPtr<Sequence> create(A&&... actions) {
        return createWithArray({RefPtr<FiniteTimeAction>(std::forward<A>(actions))...});
    }
    static RefPtr<Sequence> createWithArray(const std::vector<RefPtr<FiniteTimeAction>>& actions);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    struct Part {
        RefPtr<FiniteTimeAction> action;
        double end;  // seconds from the start of the sequence
    };
    explicit Sequence(const std::vector<RefPtr<FiniteTimeAction>>& actions);
    std::vector<Part> parts_;  // one block: a sequence is made for nearly every hit
    size_t current_ = 0;
    bool currentStarted_ = false;
    FiniteTimeAction* part_ = nullptr;  // the started part, its duration and end
    float partDuration_ = 0;
    double partEnd_ = 0;
};

// Runs its actions side by side; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    template <class... A>
    static RefPtr<Spawn> create(A&&... actions) {
        return createWithArray({RefPtr<FiniteTimeAction>(std::forward<A>(actions))...});
    }
    static RefPtr<Spawn> createWithArray(const std::vector<RefPtr<FiniteTimeAction>>& actions);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    explicit Spawn(std::vector<RefPtr<FiniteTimeAction>> actions, float duration);
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<bool> finished_;
};

// Runs the action `times` times back to back.
class Repeat : public ActionInterval {
public:
    static RefPtr<Repeat> create(RefPtr<FiniteTimeAction> action, unsigned times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    Repeat(RefPtr<FiniteTimeAction> action, unsigned times);
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_;
    unsigned completed_ = 0;
};

// Restarts the action each time it ends, carrying the unused time into the next run.
class RepeatForever : public Action {
public:
    static RefPtr<RepeatForever> create(RefPtr<ActionInterval> action);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override { return false; }
    ActionInterval* getInnerAction() const { return inner_.get(); }

private:
    explicit RepeatForever(RefPtr<ActionInterval> action) : inner_(std::move(action)) {}
    RefPtr<ActionInterval> inner_;
};

// Runs an action faster or slower (speed 1 = normal); the speed can change any time.
class Speed : public Action {
public:
    static RefPtr<Speed> create(RefPtr<Action> action, float speed);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override;
    float getSpeed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    Action* getInnerAction() const { return inner_.get(); }

private:
    Speed(RefPtr<Action> action, float speed) : inner_(std::move(action)), speed_(speed) {}
    RefPtr<Action> inner_;
    float speed_;
};

// --- easing --------------------------------------------------------------------------
// Reshapes the progress of an interval action.
class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    ActionInterval* getInnerAction() const { return inner_.get(); }

protected:
    explicit ActionEase(RefPtr<ActionInterval> action);
    // Logs "<name>: null action" when there is none.
    static bool refusedNull(const RefPtr<ActionInterval>& action, const char* name);
    virtual float ease(float t) const = 0;
    RefPtr<ActionInterval> inner_;
};

// One easing per curve: Curve maps progress 0..1 to eased progress. A curve with
// a rate is made from it, so create() takes a rate exactly when the curve has one.
template <class Curve>
class Ease final : public ActionEase {
public:
    template <class... Rate>
    static RefPtr<Ease> create(RefPtr<ActionInterval> action, Rate... rate) {
        if (refusedNull(action, Curve::kName)) return nullptr;
        return RefPtr<Ease>(new Ease(std::move(action), Curve(static_cast<float>(rate)...)));
    }

private:
    Ease(RefPtr<ActionInterval> action, Curve curve) : ActionEase(std::move(action)), curve_(curve) {}
    float ease(float t) const override { return curve_(t); }
    Curve curve_;
};

namespace easing {
// A curve with a rate, given when its easing is made.
struct WithRate {
    explicit WithRate(float r) : rate(r) {}
    float rate;
};
// t^rate: starts slow.
struct In : WithRate {
    using WithRate::WithRate;
    static constexpr const char* kName = "EaseIn";
    float operator()(float t) const;
};
// t^(1/rate): starts fast.
struct Out : WithRate {
    using WithRate::WithRate;
    static constexpr const char* kName = "EaseOut";
    float operator()(float t) const;
};
// Slow at both ends, with the rate as exponent.
struct InOut : WithRate {
    using WithRate::WithRate;
    static constexpr const char* kName = "EaseInOut";
    float operator()(float t) const;
};
struct ExponentialIn {
    static constexpr const char* kName = "EaseExponentialIn";
    float operator()(float t) const;
};
struct ExponentialOut {
    static constexpr const char* kName = "EaseExponentialOut";
    float operator()(float t) const;
};
struct ExponentialInOut {
    static constexpr const char* kName = "EaseExponentialInOut";
    float operator()(float t) const;
};
struct SineInOut {
    static constexpr const char* kName = "EaseSineInOut";
    float operator()(float t) const;
};
}  // namespace easing

using EaseIn = Ease<easing::In>;
using EaseOut = Ease<easing::Out>;
using EaseInOut = Ease<easing::InOut>;
using EaseExponentialIn = Ease<easing::ExponentialIn>;
using EaseExponentialOut = Ease<easing::ExponentialOut>;
using EaseExponentialInOut = Ease<easing::ExponentialInOut>;
using EaseSineInOut = Ease<easing::SineInOut>;

// --- instant actions -----------------------------------------------------------------
class Place : public ActionInstant {
public:
    static RefPtr<Place> create(const Vec2& position);
    void update(float t) override;

private:
    explicit Place(const Vec2& p) : position_(p) {}
    Vec2 position_;
};

class Show : public ActionInstant {
public:
    static RefPtr<Show> create();
    void update(float t) override;

private:
    Show() = default;
};

class Hide : public ActionInstant {
public:
    static RefPtr<Hide> create();
    void update(float t) override;

private:
    Hide() = default;
};

class ToggleVisibility : public ActionInstant {
public:
    static RefPtr<ToggleVisibility> create();
    void update(float t) override;

private:
    ToggleVisibility() = default;
};

class FlipX : public ActionInstant {
public:
    static RefPtr<FlipX> create(bool flipped);
    void update(float t) override;

private:
    explicit FlipX(bool f) : flipped_(f) {}
    bool flipped_;
};

class FlipY : public ActionInstant {
public:
    static RefPtr<FlipY> create(bool flipped);
    void update(float t) override;

private:
    explicit FlipY(bool f) : flipped_(f) {}
    bool flipped_;
};

class CallFunc : public ActionInstant {
public:
    static RefPtr<CallFunc> create(std::function<void()> callback);
    void update(float t) override;

private:
    explicit CallFunc(std::function<void()> cb) : callback_(std::move(cb)) {}
    std::function<void()> callback_;
};

// The callback receives the node the action runs on.
class CallFuncN : public ActionInstant {
public:
    static RefPtr<CallFuncN> create(std::function<void(Node*)> callback);
    void update(float t) override;

private:
    explicit CallFuncN(std::function<void(Node*)> cb) : callback_(std::move(cb)) {}
    std::function<void(Node*)> callback_;
};

// Removes the node from its parent (with cleanup unless told otherwise).
class RemoveSelf : public ActionInstant {
public:
    static RefPtr<RemoveSelf> create(bool cleanup = true);
    void update(float t) override;

private:
    explicit RemoveSelf(bool cleanup) : cleanup_(cleanup) {}
    bool cleanup_;
};

}  // namespace eng
