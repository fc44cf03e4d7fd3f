/*
 * Turns elapsed time into changes of a node. A runner calls startWithTarget, then step each frame;
 * the interval step converts seconds into progress from 0 to 1, and update applies that progress
 * to the node. Sequence, Spawn, Repeat and the easings drive what they wrap through update alone,
 * while RepeatForever and Speed pass real time on through step. A null target_ means stopped, and
 * a callback can cause that in the middle of an update, so the composite loops test target_ again
 * after running a part. Start values are read from the node at startWithTarget, not at creation.
 */
#include "engine/core/action.h"

#include <algorithm>
#include <cmath>

#include "engine/core/action_manager.h"
#include "engine/core/action_pool.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/services/log.h"

namespace eng {

namespace {
// Slack for time that went through float frame steps.
constexpr double kTimeEpsilon = 1e-6;

// Composites see their time through a float progress; allow for its rounding.
double slack(float duration) { return kTimeEpsilon + static_cast<double>(duration) * 1e-6; }

// Works in float because a falling channel would go wrong in unsigned bytes. From 255 to 0 at t =
// 0.5 gives 127.5, which rounds to 128.
uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    float v = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
}

// Clamps before the cast, so 200 + 100 stays at 255 instead of wrapping round to 44.
uint8_t addClamped(uint8_t base, float delta) {
    return static_cast<uint8_t>(std::lround(std::clamp(static_cast<float>(base) + delta, 0.0f, 255.0f)));
}

// Dereferences each entry, so nulls must be filtered out first. An empty list gives 0.
float longestDuration(const std::vector<RefPtr<FiniteTimeAction>>& actions) {
    float longest = 0.0f;
    for (const auto& a : actions) longest = std::max(longest, a->getDuration());
    return longest;
}

std::vector<RefPtr<FiniteTimeAction>> withoutNulls(const std::vector<RefPtr<FiniteTimeAction>>& actions) {
    std::vector<RefPtr<FiniteTimeAction>> out;
    out.reserve(actions.size());
    for (const auto& a : actions) {
        if (a) out.push_back(a);
    }
    return out;
}
}  // namespace

// --- base classes ----------------------------------------------------------------------

void* Action::operator new(size_t size) { return ActionPool::instance().allocate(size); }
// The size has to match the one given to operator new. A delete through a base pointer passes the
// right size only with a virtual destructor.
void Action::operator delete(void* p, size_t size) { ActionPool::release(p, size); }

void Action::startWithTarget(Node* target) { target_ = target; }
// The new tag is stored before retag runs, so the action and the manager's copy agree afterwards.
// An action outside a manager has no copy to update.
void Action::setTag(int tag) {
    if (tag == tag_) return;
    tag_ = tag;
    if (managed_ && target_ != nullptr) target_->getActionManager()->retag(this);
}
// Clears the target but leaves the done state alone, so an action stopped early does not report
// itself as done.
void Action::stop() { target_ = nullptr; }

// Resets time and done state, which lets Repeat and RepeatForever run the same object again and
// again.
void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0;
    done_ = false;
}

// With a duration of 0.5 and steps of 0.2, progress goes 0.4, 0.8, then exactly 1 at 0.6 seconds.
// A zero duration finishes on the first step and never reaches the division.
void ActionInterval::step(float dt) {
    if (done_ || !target_) return;
    elapsed_ += dt;
    // Sixty-hertz float steps can add up to just under the duration; without the slack the end
    // would come one frame late.
    bool finished = elapsed_ + kTimeEpsilon >= duration_;
    float t = finished ? 1.0f : static_cast<float>(elapsed_ / duration_);
    // Stored before update, because a callback in there may restart this action and its reset must
    // not be overwritten.
    done_ = finished;
    update(t);
}

bool ActionInterval::isDone() const { return done_; }

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

// Ignores dt. The done flag goes up before update, so the effect happens once per start even if
// the callback leads back here.
void ActionInstant::step(float dt) {
    if (done_ || !target_) return;
    done_ = true;
    update(1.0f);
}

// --- movement --------------------------------------------------------------------------

RefPtr<MoveBy> MoveBy::create(float duration, const Vec2& delta) { return RefPtr<MoveBy>(new MoveBy(duration, delta)); }

// previous_ remembers where this action last put the node; any difference found later is someone
// else's movement.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Whatever else moved the node since our last update is kept (moves stack).
    Vec2 current = target_->getPosition();
    // Example: this action left the node at x = 120 and another pushed it to 125, so a start of
    // 100 becomes 105 and the push survives the setPosition below.
    start_ += current - previous_;
    Vec2 next = t >= 1.0f ? start_ + delta_ : start_ + delta_ * t;
    target_->setPosition(next);
    previous_ = next;
}

RefPtr<MoveTo> MoveTo::create(float duration, const Vec2& position) {
    return RefPtr<MoveTo>(new MoveTo(duration, position));
}

// The distance is fixed at the start of the run. From x = 100 to 300 it is 200; if another move
// adds 10 meanwhile, the node ends at 310, not at 300.
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = end_ - target->getPosition();
}

RefPtr<JumpBy> JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return RefPtr<JumpBy>(new JumpBy(duration, delta, height, jumps));
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

// Each hop is the parabola 4 * height * f * (1 - f), zero at both ends and equal to height in the
// middle. With two jumps, t = 0.25 gives f = 0.5, the first peak, and t = 0.5 gives f = 0, the
// landing between hops.
void JumpBy::update(float t) {
    if (!target_) return;
    float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    float lift = t >= 1.0f ? 0.0f : height_ * 4.0f * frac * (1.0f - frac);
    Vec2 current = target_->getPosition();
    start_ += current - previous_;
    Vec2 next = t >= 1.0f ? start_ + delta_ : Vec2(start_.x + delta_.x * t, start_.y + delta_.y * t + lift);
    target_->setPosition(next);
    // Includes the lift, so the next update does not mistake this hop for outside movement.
    previous_ = next;
}

RefPtr<JumpTo> JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return RefPtr<JumpTo>(new JumpTo(duration, position, height, jumps));
}

// As with MoveTo, the base start runs first and the distance is then taken from the node's
// position at that moment.
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - target->getPosition();
}

// --- scale, rotation -------------------------------------------------------------------

RefPtr<ScaleTo> ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }
RefPtr<ScaleTo> ScaleTo::create(float duration, float sx, float sy) { return RefPtr<ScaleTo>(new ScaleTo(duration, sx, sy)); }

// Scaling does not stack as moves do: update writes start plus progress, so of two scale actions
// on one node the last to update wins.
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setScale(startX_ + deltaX_, startY_ + deltaY_);
    } else {
        target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
    }
}

RefPtr<ScaleBy> ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }
RefPtr<ScaleBy> ScaleBy::create(float duration, float sx, float sy) { return RefPtr<ScaleBy>(new ScaleBy(duration, sx, sy)); }

// Here endX_ and endY_ hold factors, not final scales. A start of 2 with a factor of 1.5 gives a
// delta of 1 and ends at 3; the inherited update does the rest.
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

RefPtr<RotateTo> RotateTo::create(float duration, float degrees) { return RefPtr<RotateTo>(new RotateTo(duration, degrees)); }

// From 350 to 10 degrees the raw difference is -340, which becomes +20, so the node turns through
// 360 and ends at 370, the same direction as 10. Code reading the rotation afterwards may
// therefore see a value other than the requested one.
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = std::fmod(target->getRotation(), 360.0f);
    delta_ = std::fmod(end_ - start_, 360.0f);
    if (delta_ > 180.0f) delta_ -= 360.0f;
    if (delta_ < -180.0f) delta_ += 360.0f;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(t >= 1.0f ? start_ + delta_ : start_ + delta_ * t);
}

RefPtr<RotateBy> RotateBy::create(float duration, float degrees) { return RefPtr<RotateBy>(new RotateBy(duration, degrees)); }

// The angle is not wrapped, so 720 degrees makes two full turns.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(t >= 1.0f ? start_ + delta_ : start_ + delta_ * t);
}

// --- colour, opacity -------------------------------------------------------------------

RefPtr<TintTo> TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return RefPtr<TintTo>(new TintTo(duration, Color3B(r, g, b)));
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor(Color3B(lerpByte(start_.r, end_.r, t), lerpByte(start_.g, end_.g, t), lerpByte(start_.b, end_.b, t)));
}

RefPtr<TintBy> TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
    return RefPtr<TintBy>(new TintBy(duration, dr, dg, db));
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}

// Computed from the start colour each time, so rounding and clamping do not build up. A channel at
// 200 with +100 shows 250 at half way and stops at 255; a later TintBy of -100 then gives 155, not
// 200.
void TintBy::update(float t) {
    if (!target_) return;
    target_->setColor(Color3B(addClamped(start_.r, dr_ * t), addClamped(start_.g, dg_ * t), addClamped(start_.b, db_ * t)));
}

RefPtr<FadeTo> FadeTo::create(float duration, uint8_t opacity) { return RefPtr<FadeTo>(new FadeTo(duration, opacity)); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerpByte(start_, end_, t));
}

// The fade begins at the node's current opacity, so a node already at 255 shows no change; set it
// to 0 beforehand for a full fade.
RefPtr<FadeIn> FadeIn::create(float duration) { return RefPtr<FadeIn>(new FadeIn(duration)); }
RefPtr<FadeOut> FadeOut::create(float duration) { return RefPtr<FadeOut>(new FadeOut(duration)); }

RefPtr<Blink> Blink::create(float duration, int blinks) { return RefPtr<Blink>(new Blink(duration, blinks)); }

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

// Each blink is a slice, hidden in its first half and shown in its second. With two blinks the
// slice is 0.5: hidden up to t = 0.25, shown until 0.5, then the same again. The end restores the
// saved state, which may be hidden.
void Blink::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setVisible(originalVisible_);
        return;
    }
    float slice = 1.0f / static_cast<float>(blinks_);
    target_->setVisible(std::fmod(t, slice) > slice / 2.0f);
}

// Puts visibility back when stopped half way through a hidden phase. This must come before the
// base stop, which clears the target.
void Blink::stop() {
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

RefPtr<DelayTime> DelayTime::create(float duration) { return RefPtr<DelayTime>(new DelayTime(duration)); }

// --- frame animation -------------------------------------------------------------------

RefPtr<Animation> Animation::create() { return RefPtr<Animation>(new Animation()); }

// Loops go through setLoops, which raises 0 to 1.
RefPtr<Animation> Animation::create(const std::vector<std::string>& frames, float delayPerUnit, unsigned loops) {
    RefPtr<Animation> a(new Animation());
    a->frames_ = frames;
    a->delay_ = delayPerUnit;
    a->setLoops(loops);
    return a;
}

// Null is refused here because the constructor reads the animation's duration.
RefPtr<Animate> Animate::create(RefPtr<Animation> animation) {
    if (!animation) {
        log("Animate: null animation");
        return nullptr;
    }
    return RefPtr<Animate>(new Animate(std::move(animation)));
}

// The base class is initialised first, so the duration is read before the pointer is moved away.
// It is fixed here: frames added to the animation later share the same total time.
Animate::Animate(RefPtr<Animation> animation) : ActionInterval(animation->getDuration()), animation_(std::move(animation)) {}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No frame has index -1, so the first update always sets a picture.
    shown_ = -1;
    sprite_ = dynamic_cast<Sprite*>(target);
    original_ = sprite_ ? sprite_->getPictureName() : std::string();
}

// Four frames in two loops make 8 slots: t = 0.6 gives slot 4, the first frame of the second loop.
// At t = 1 the slot would be 8, so it is held at 7, the last frame.
void Animate::update(float t) {
    Sprite* sprite = target_ ? sprite_ : nullptr;
    const auto& frames = animation_->getFrames();
    if (!sprite || frames.empty()) return;
    size_t total = frames.size() * animation_->getLoops();
    // The slack keeps a frame boundary reached by float steps on the new frame.
    size_t index = std::min(total - 1, static_cast<size_t>(static_cast<double>(t) * total + 1e-5));
    long frame = static_cast<long>(index % frames.size());
    // Touches the sprite only when the frame changes; a picture set from elsewhere stays until
    // then.
    if (frame != shown_) {
        sprite->setSpriteFrame(frames[static_cast<size_t>(frame)]);
        shown_ = frame;
    }
}

// Restores the first picture only if the animation asks for it and a name was saved at the start.
// The base stop comes last because it clears target_.
void Animate::stop() {
    Sprite* sprite = target_ ? sprite_ : nullptr;
    if (sprite && animation_->getRestoreOriginalFrame() && !original_.empty()) sprite->setSpriteFrame(original_);
    ActionInterval::stop();
}

// --- composites ------------------------------------------------------------------------

RefPtr<Sequence> Sequence::createWithArray(const std::vector<RefPtr<FiniteTimeAction>>& actions) {
    return RefPtr<Sequence>(new Sequence(actions));
}

// Stores the running end time of each part: durations 0.5, 1 and 0.25 give ends 0.5, 1.5 and 1.75.
// The base gets 0 because the total is known only after the loop.
Sequence::Sequence(const std::vector<RefPtr<FiniteTimeAction>>& actions) : ActionInterval(0.0f) {
    parts_.reserve(actions.size());
    float total = 0.0f;  // the duration adds up in float, the part ends in double
    double end = 0.0;
    for (const auto& a : actions) {
        if (!a) continue;
        total += a->getDuration();
        end += a->getDuration();
        parts_.push_back(Part{a, end});
    }
    duration_ = total;
}

// Starts no part yet. Each is started in update when its turn comes, so it reads the node as the
// part before left it.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

// With parts of 0.5 and 1 second and 0.7 seconds gone, the first gets its final update and is
// stopped, then the second starts and gets (0.7 - 0.5) / 1 = 0.2, all in one call.
void Sequence::update(float t) {
    double now = t >= 1.0f ? static_cast<double>(duration_) : static_cast<double>(t) * duration_;
    // Finish every part whose end has passed, in order, then move the current one.
    while (current_ < parts_.size() && target_) {
        // The parts live as long as the sequence, which its runner keeps alive.
        if (!currentStarted_) {
            // What every step of this part needs, kept here and not in three other places.
            part_ = parts_[current_].action.get();
            partDuration_ = part_->getDuration();
            partEnd_ = parts_[current_].end;
            part_->startWithTarget(target_);
            currentStarted_ = true;
        }
        FiniteTimeAction* part = part_;
        double begin = partEnd_ - partDuration_;
        // At t = 1 every remaining part is finished whatever the rounding of its end time, so no
        // callback at the end is lost.
        bool finished = t >= 1.0f || now + slack(duration_) >= partEnd_;
        if (!finished) {
            double local = partDuration_ > 0.0f ? (now - begin) / partDuration_ : 1.0;
            part->update(static_cast<float>(std::clamp(local, 0.0, 1.0)));
            return;
        }
        part->update(1.0f);
        // The part's callback may have stopped this sequence.
        if (!target_) return;
        // Stopping comes before the next part starts, so whatever stop restores, such as Blink's
        // visibility, is in place when the next part reads the node.
        part->stop();
        ++current_;
        currentStarted_ = false;
    }
}

// Only the part in progress needs stopping: earlier ones were stopped by update and later ones
// never started.
void Sequence::stop() {
    if (current_ < parts_.size() && currentStarted_) parts_[current_].action->stop();
    ActionInterval::stop();
}

// Nulls go first, since longestDuration dereferences every entry.
RefPtr<Spawn> Spawn::createWithArray(const std::vector<RefPtr<FiniteTimeAction>>& actions) {
    auto parts = withoutNulls(actions);
    float duration = longestDuration(parts);
    return RefPtr<Spawn>(new Spawn(std::move(parts), duration));
}

// finished_ takes its size from the member actions_, which is declared before it and so already
// filled.
Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> actions, float duration)
    : ActionInterval(duration), actions_(std::move(actions)), finished_(actions_.size(), false) {}

// Unlike in a Sequence, all parts start together and read the same initial state of the node.
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (size_t i = 0; i < actions_.size(); ++i) {
        actions_[i]->startWithTarget(target);
        finished_[i] = false;
    }
}

// With parts of 1 and 2 seconds and 1.2 seconds gone, the first is finished and stopped while the
// second gets 0.6. A part of zero length always counts as finished, so now / d never divides by
// zero.
void Spawn::update(float t) {
    double now = t >= 1.0f ? static_cast<double>(duration_) : static_cast<double>(t) * duration_;
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* part = actions_[i].get();  // lives as long as the spawn
        float d = part->getDuration();
        bool finished = t >= 1.0f || now + slack(duration_) >= d;
        part->update(finished ? 1.0f : static_cast<float>(now / d));
        // If a callback stopped the spawn, its stop has already stopped this part, so it is not
        // stopped twice.
        if (finished && target_) {
            finished_[i] = true;
            part->stop();
        }
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (!finished_[i]) actions_[i]->stop();
    }
    ActionInterval::stop();
}

RefPtr<Repeat> Repeat::create(RefPtr<FiniteTimeAction> action, unsigned times) {
    if (!action) {
        log("Repeat: null action");
        return nullptr;
    }
    return RefPtr<Repeat>(new Repeat(std::move(action), times));
}

// Three runs of 0.5 seconds last 1.5. The duration is read in the base initialiser, before the
// pointer is moved into inner_.
Repeat::Repeat(RefPtr<FiniteTimeAction> action, unsigned times)
    : ActionInterval(action->getDuration() * static_cast<float>(times)), inner_(std::move(action)), times_(times) {}

// With zero times the inner action is never started, and update leaves it alone.
void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    if (times_ > 0) inner_->startWithTarget(target);
}

// With three runs, t = 0.5 means 1.5 runs: the first is closed, the second started and given 0.5.
// An inner action of zero length makes the whole duration zero, so all its runs happen in the
// first step.
void Repeat::update(float t) {
    if (times_ == 0 || !target_) return;
    double runs = t >= 1.0f ? static_cast<double>(times_) : static_cast<double>(t) * times_;
    // Close every run that ended, restarting the inner action for the next one.
    while (completed_ < times_ && target_ && (t >= 1.0f || runs + slack(duration_) >= completed_ + 1.0)) {
        inner_->update(1.0f);
        if (!target_) return;
        inner_->stop();
        ++completed_;
        // A restart reads the node afresh, so a repeated MoveBy goes on from where the last run
        // ended.
        if (completed_ < times_) inner_->startWithTarget(target_);
    }
    if (completed_ < times_ && target_) {
        inner_->update(static_cast<float>(std::clamp(runs - completed_, 0.0, 1.0)));
    }
}

// After the last run the inner action is already stopped, and the count keeps it from being
// stopped again.
void Repeat::stop() {
    if (completed_ < times_ && target_) inner_->stop();
    ActionInterval::stop();
}

RefPtr<RepeatForever> RepeatForever::create(RefPtr<ActionInterval> action) {
    if (!action) {
        log("RepeatForever: null action");
        return nullptr;
    }
    return RefPtr<RepeatForever>(new RepeatForever(std::move(action)));
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    inner_->step(dt);
    // Restart as often as the inner action fitted into this step, carrying the rest.
    while (target_ && inner_->isDone()) {
        // Read before the restart, which sets the elapsed time back to 0.
        double over = inner_->getElapsed() - inner_->getDuration();
        inner_->stop();
        if (!target_) return;
        inner_->startWithTarget(target_);
        // A zero-length action would always leave time over and loop here forever; the break
        // limits it to one run per step.
        if (over <= kTimeEpsilon || inner_->getDuration() <= 0.0f) break;
        inner_->step(static_cast<float>(over));
    }
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

RefPtr<Speed> Speed::create(RefPtr<Action> action, float speed) {
    if (!action) {
        log("Speed: null action");
        return nullptr;
    }
    return RefPtr<Speed>(new Speed(std::move(action), speed));
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

// Scales only the time still to come, so a speed change causes no jump. At speed 2 an action of 3
// seconds takes 1.5.
void Speed::step(float dt) {
    if (target_) inner_->step(dt * speed_);
}

void Speed::stop() {
    inner_->stop();
    Action::stop();
}

// Speed has no duration of its own; the inner action decides when it ends.
bool Speed::isDone() const { return inner_->isDone(); }

// --- easing ----------------------------------------------------------------------------

ActionEase::ActionEase(RefPtr<ActionInterval> action)
    : ActionInterval(action ? action->getDuration() : 0.0f), inner_(std::move(action)) {}

// The inner action is started but never stepped, so its own elapsed time stays at 0 and only this
// object's clock counts.
void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

// The end is pinned to 1 because some curves miss it: ExponentialOut gives about 0.999 at t = 1,
// and the inner action would never see its final update.
void ActionEase::update(float t) { inner_->update(t >= 1.0f ? 1.0f : ease(t)); }

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// Returns true when the action is missing, and the caller then returns null before the constructor
// runs.
bool ActionEase::refusedNull(const RefPtr<ActionInterval>& action, const char* name) {
    if (action) return false;
    log("%s: null action", name);
    return true;
}

namespace easing {
float In::operator()(float t) const { return std::pow(t, rate); }
float Out::operator()(float t) const { return std::pow(t, 1.0f / rate); }
// Two mirrored halves that meet at 0.5. With rate 2, t = 0.25 gives 0.125 and t = 0.75 gives
// 0.875.
float InOut::operator()(float t) const {
    float u = t * 2.0f;
    if (u < 1.0f) return 0.5f * std::pow(u, rate);
    return 1.0f - 0.5f * std::pow(2.0f - u, rate);
}
// The formula gives about 0.001 at t = 0, so zero is handled apart to begin exactly at the start
// value.
float ExponentialIn::operator()(float t) const { return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)); }
float ExponentialOut::operator()(float t) const { return 1.0f - std::pow(2.0f, -10.0f * t); }
// The halves meet at 0.5 when t = 0.5. As in ExponentialIn, the start needs its own case.
float ExponentialInOut::operator()(float t) const {
    if (t <= 0.0f) return 0.0f;
    float u = t * 2.0f;
    if (u < 1.0f) return 0.5f * std::pow(2.0f, 10.0f * (u - 1.0f));
    return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (u - 1.0f)));
}
// The cosine falls from 1 to -1, which maps t = 0, 0.5 and 1 to 0, 0.5 and 1 with a gentle start
// and end.
float SineInOut::operator()(float t) const { return -0.5f * (std::cos(3.14159265358979f * t) - 1.0f); }
}  // namespace easing

// --- instant actions -------------------------------------------------------------------

RefPtr<Place> Place::create(const Vec2& position) { return RefPtr<Place>(new Place(position)); }
// A MoveBy running on the same node treats this jump as outside movement and carries on from the
// new place.
void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

RefPtr<Show> Show::create() { return RefPtr<Show>(new Show()); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

RefPtr<Hide> Hide::create() { return RefPtr<Hide>(new Hide()); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

RefPtr<ToggleVisibility> ToggleVisibility::create() { return RefPtr<ToggleVisibility>(new ToggleVisibility()); }
void ToggleVisibility::update(float) {
    if (target_) target_->setVisible(!target_->isVisible());
}

RefPtr<FlipX> FlipX::create(bool flipped) { return RefPtr<FlipX>(new FlipX(flipped)); }
void FlipX::update(float) {
    if (target_) target_->setFlippedX(flipped_);
}

RefPtr<FlipY> FlipY::create(bool flipped) { return RefPtr<FlipY>(new FlipY(flipped)); }
void FlipY::update(float) {
    if (target_) target_->setFlippedY(flipped_);
}

RefPtr<CallFunc> CallFunc::create(std::function<void()> callback) { return RefPtr<CallFunc>(new CallFunc(std::move(callback))); }
// An empty callback is allowed and does nothing.
void CallFunc::update(float) {
    if (!target_ || !callback_) return;
    auto callback = callback_;  // the call may release this action
    callback();
}

RefPtr<CallFuncN> CallFuncN::create(std::function<void(Node*)> callback) {
    return RefPtr<CallFuncN>(new CallFuncN(std::move(callback)));
}
void CallFuncN::update(float) {
    if (!target_ || !callback_) return;
    auto callback = callback_;
    // target_ is a plain pointer, so this reference keeps the node alive even if the callback
    // removes it from its parent.
    RefPtr<Node> node(target_);
    callback(node.get());
}

RefPtr<RemoveSelf> RemoveSelf::create(bool cleanup) { return RefPtr<RemoveSelf>(new RemoveSelf(cleanup)); }
void RemoveSelf::update(float) {
    if (!target_) return;
    // The parent may hold the last reference; without this one the node could be destroyed inside
    // its own removal call.
    RefPtr<Node> node(target_);
    node->removeFromParentAndCleanup(cleanup_);
}

}  // namespace eng
