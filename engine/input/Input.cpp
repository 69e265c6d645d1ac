/*
 * Folds queued events into pointer, key and touch state for one frame, and lets filters take parts
 * of it away. Consuming clears the visible flags and marks whatever was down as taken; Apply and
 * ApplyTakenTouch then hold it back until its release lifts the mark. Taps are set aside as queue
 * indices until the filters have run, so ConsumeAll can still make them fail. The tap handler and
 * the UI test are static, shared by all input systems.
 */
#include "engine/input/Input.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace engine {
namespace {

// Built on the first call, so a handler can be registered during static initialization, whatever
// order the files start in.
TapHandler& TapHandlerSlot() {
    static TapHandler handler;
    return handler;
}

OverUiTest& OverUiTestSlot() {
    static OverUiTest test;
    return test;
}

}  // namespace

// The reserves only avoid early reallocations, except that touches_ never outgrows its own,
// because ApplyTouch stops at kMaxTouches.
InputSystem::InputSystem(World& world) : world_(world) {
    queue_.reserve(64);
    touches_.reserve(kMaxTouches);
    filters_.reserve(4);
    taps_.reserve(16);
    takenFingers_.reserve(kMaxTouches);
}

void InputSystem::SetTapHandler(TapHandler handler) { TapHandlerSlot() = std::move(handler); }
bool InputSystem::HasTapHandler() { return static_cast<bool>(TapHandlerSlot()); }
void InputSystem::SetOverUiTest(OverUiTest test) { OverUiTestSlot() = std::move(test); }

bool InputSystem::IsOverUi(Vec2 position) const {
    if (PointerConsumed()) return false;
    const OverUiTest& test = OverUiTestSlot();
    // With no test installed the answer is false, and the empty function, which would throw, isn't
    // called.
    return test && test(world_, position);
}

void InputSystem::Enqueue(const InputEvent& event) { queue_.push_back(event); }

// Ids count up and aren't handed out again, so removing an old id can't hit a newer filter.
int InputSystem::AddFilter(InputFilter filter) {
    filters_.push_back({nextFilterId_, std::move(filter)});
    return nextFilterId_++;
}

void InputSystem::RemoveFilter(int id) {
    std::erase_if(filters_, [id](const Filter& f) { return f.id == id; });
}

void InputSystem::OnInput() {
    BeginFrame();
    // Applying may queue more (a tap's click can); those wait for the next frame.
    const std::size_t n = queue_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (observer_) observer_->Observe(queue_[i]);
        if (queue_[i].kind == InputEvent::Kind::Tap) taps_.push_back(i);
        else Apply(queue_[i]);
    }
    // The loop walks filters_ directly; a filter that added or removed one here would invalidate
    // it.
    for (const Filter& filter : filters_) filter.run(*this);
    for (std::size_t i : taps_) {
        const InputEvent tap = queue_[i];  // a click may queue events, moving the queue
        if (allConsumed_) FailTap(tap, "the input is taken by a full-screen overlay");
        else ApplyTap(tap);
    }
    taps_.clear();
    // Drops just the n events of this step. If a tap queued one more, that one moves to the front
    // for the next step.
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
}

void InputSystem::ConsumePointer() {
    pointerConsumed_ = true;
    // Has to read pointerHeld_ before it is cleared. The "or" keeps an earlier mark when the
    // pointer is consumed again.
    pointerTaken_ = pointerTaken_ || pointerHeld_;
    pointerHeld_ = false;
    pointerPressed_ = false;
    pointerReleased_ = false;
}

void InputSystem::ConsumeTouch(int fingerId) {
    const auto touch =
        std::find_if(touches_.begin(), touches_.end(), [fingerId](const Touch& t) { return t.fingerId == fingerId; });
    if (touch == touches_.end()) return;
    // An ended touch has no release left to swallow, so it isn't marked as taken.
    if (touch->phase != TouchPhase::Ended) takenFingers_.push_back(fingerId);
    touches_.erase(touch);
}

void InputSystem::ConsumeAll() {
    allConsumed_ = true;
    ConsumePointer();
    for (std::size_t k = 0; k < kKeyCount; ++k) keyTaken_[k] = keyTaken_[k] || keyHeld_[k];
    keyHeld_.fill(false);
    keyPressed_.fill(false);
    keyReleased_.fill(false);
    for (const Touch& t : touches_)
        if (t.phase != TouchPhase::Ended) takenFingers_.push_back(t.fingerId);
    touches_.clear();
}

void InputSystem::BeginFrame() {
    pointerConsumed_ = false;
    allConsumed_ = false;
    pointerPressed_ = false;
    pointerReleased_ = false;
    // Saved before the frame's events apply, so moves from 10 to 14 to 20 give a delta of 10.
    pointerPositionBefore_ = pointerPosition_;
    keyPressed_.fill(false);
    keyReleased_.fill(false);
    // Ended touches must go first, or the loop below would turn them back into stationary ones.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.delta = {0, 0};
    }
}

void InputSystem::Apply(const InputEvent& e) {
    using K = InputEvent::Kind;
    switch (e.kind) {
        case K::PointerDown:
            pointerPosition_ = e.position;
            // A taken press still moves the position but sets no flags.
            if (pointerTaken_) break;
            // A repeated down without an up between isn't a new press.
            if (!pointerHeld_) pointerPressed_ = true;
            pointerHeld_ = true;
            break;
        case K::PointerMove: pointerPosition_ = e.position; break;
        case K::PointerUp:
            // A down and up in one frame leave pressed and released both set and held clear. A
            // taken press isn't held, so its release goes unreported.
            if (pointerHeld_) pointerReleased_ = true;
            pointerHeld_ = false;
            pointerTaken_ = false;
            break;
        case K::KeyDown:
            if (keyTaken_[Index(e.key)]) break;
            if (!keyHeld_[Index(e.key)]) keyPressed_[Index(e.key)] = true;
            keyHeld_[Index(e.key)] = true;
            break;
        case K::KeyUp:
            if (keyHeld_[Index(e.key)]) keyReleased_[Index(e.key)] = true;
            keyHeld_[Index(e.key)] = false;
            keyTaken_[Index(e.key)] = false;
            break;
        case K::TouchDown:
        case K::TouchMove:
        case K::TouchUp: ApplyTouch(e); break;
        case K::Pause: world_.NotifyPause(true); break;
        case K::Resume: world_.NotifyPause(false); break;
        case K::Quit: world_.Quit(); break;
        case K::Tap: break;  // after the filters
    }
}

// A touch consumed while down is followed quietly until it ends.
bool InputSystem::ApplyTakenTouch(const InputEvent& e) {
    const auto taken = std::find(takenFingers_.begin(), takenFingers_.end(), e.fingerId);
    if (taken == takenFingers_.end()) return false;
    if (e.kind == InputEvent::Kind::TouchMove) return true;
    // An up is swallowed and ends the following. A new down ends it too, but returns false so that
    // ApplyTouch starts a fresh touch.
    takenFingers_.erase(taken);
    return e.kind == InputEvent::Kind::TouchUp;
}

void InputSystem::ApplyTouch(const InputEvent& e) {
    if (ApplyTakenTouch(e)) return;
    Touch* touch = FindTouchMutable(e.fingerId);
    if (e.kind == InputEvent::Kind::TouchDown) {
        if (!touch) {
            // Fingers beyond the limit are dropped; their later moves and ups find no touch and do
            // nothing.
            if (touches_.size() == kMaxTouches) return;
            touches_.push_back({});
            touch = &touches_.back();
        }
        *touch = {e.fingerId, e.position, {0, 0}, TouchPhase::Began};
        return;
    }
    if (!touch || touch->phase == TouchPhase::Ended) return;
    // Sums all moves of the frame: 0 to 3 to 8 gives 3 + 5 = 8. The old position is needed here,
    // so it is replaced afterwards.
    touch->delta += e.position - touch->position;
    touch->position = e.position;
    // A touch that began this frame stays Began when it moves, but an up overrides that with
    // Ended.
    if (e.kind == InputEvent::Kind::TouchUp) touch->phase = TouchPhase::Ended;
    else if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
}

void InputSystem::ApplyTap(const InputEvent& e) {
    const TapHandler& handler = TapHandlerSlot();
    TapResult result;
    if (handler) result = handler(world_, e.text);
    else result.reason = "no tap handler is registered";
    if (!result.clicked) FailTap(e, result.reason);
}

void InputSystem::FailTap(const InputEvent& e, std::string_view reason) {
    ++failedTaps_;
    log::Error("Input script line {}: tap {} failed: {}", e.line, e.text, reason);
}

// The pointer leads into touches_ and is good only until that list changes.
const Touch* InputSystem::FindTouch(int fingerId) const {
    for (const Touch& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

Touch* InputSystem::FindTouchMutable(int fingerId) {
    return const_cast<Touch*>(static_cast<const InputSystem*>(this)->FindTouch(fingerId));
}

}  // namespace engine
