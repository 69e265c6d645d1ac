#include "engine/input/Input.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace engine {
namespace {

TapHandler& TapHandlerSlot() {
    static TapHandler handler;
    return handler;
}

OverUiTest& OverUiTestSlot() {
    static OverUiTest test;
    return test;
}

}  // namespace

InputSystem::InputSystem(World& world) : world_(world) {
    queue_.reserve(64);
    touches_.reserve(kMaxTouches);
}

void InputSystem::SetTapHandler(TapHandler handler) { TapHandlerSlot() = std::move(handler); }
bool InputSystem::HasTapHandler() { return static_cast<bool>(TapHandlerSlot()); }
void InputSystem::SetOverUiTest(OverUiTest test) { OverUiTestSlot() = std::move(test); }

bool InputSystem::IsOverUi(Vec2 position) const {
    const OverUiTest& test = OverUiTestSlot();
    return test && test(world_, position);
}

void InputSystem::Enqueue(const InputEvent& event) { queue_.push_back(event); }

void InputSystem::OnInput() {
    BeginFrame();
    // Applying may queue more (a tap's click can); those wait for the next frame.
    const std::size_t n = queue_.size();
    for (std::size_t i = 0; i < n; ++i) Apply(queue_[i]);
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
}

void InputSystem::BeginFrame() {
    pointerPressed_ = false;
    pointerReleased_ = false;
    pointerPositionBefore_ = pointerPosition_;
    keyPressed_.fill(false);
    keyReleased_.fill(false);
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
            if (!pointerHeld_) pointerPressed_ = true;
            pointerHeld_ = true;
            break;
        case K::PointerMove: pointerPosition_ = e.position; break;
        case K::PointerUp:
            if (pointerHeld_) pointerReleased_ = true;
            pointerHeld_ = false;
            break;
        case K::KeyDown:
            if (!keyHeld_[Index(e.key)]) keyPressed_[Index(e.key)] = true;
            keyHeld_[Index(e.key)] = true;
            break;
        case K::KeyUp:
            if (keyHeld_[Index(e.key)]) keyReleased_[Index(e.key)] = true;
            keyHeld_[Index(e.key)] = false;
            break;
        case K::TouchDown:
        case K::TouchMove:
        case K::TouchUp: ApplyTouch(e); break;
        case K::Pause: world_.NotifyPause(true); break;
        case K::Resume: world_.NotifyPause(false); break;
        case K::Quit: world_.Quit(); break;
        case K::Tap: ApplyTap(e); break;
    }
}

void InputSystem::ApplyTouch(const InputEvent& e) {
    Touch* touch = FindTouchMutable(e.fingerId);
    if (e.kind == InputEvent::Kind::TouchDown) {
        if (!touch) {
            if (touches_.size() == kMaxTouches) return;
            touches_.push_back({});
            touch = &touches_.back();
        }
        *touch = {e.fingerId, e.position, {0, 0}, TouchPhase::Began};
        return;
    }
    if (!touch || touch->phase == TouchPhase::Ended) return;
    touch->delta += e.position - touch->position;
    touch->position = e.position;
    if (e.kind == InputEvent::Kind::TouchUp) touch->phase = TouchPhase::Ended;
    else if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
}

void InputSystem::ApplyTap(const InputEvent& e) {
    const TapHandler& handler = TapHandlerSlot();
    TapResult result;
    if (handler) result = handler(world_, e.text);
    else result.reason = "no tap handler is registered";
    if (result.clicked) return;
    ++failedTaps_;
    log::Error("Input script line {}: tap {} failed: {}", e.line, e.text, result.reason);
}

const Touch* InputSystem::FindTouch(int fingerId) const {
    for (const Touch& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

Touch* InputSystem::FindTouchMutable(int fingerId) {
    return const_cast<Touch*>(static_cast<const InputSystem*>(this)->FindTouch(fingerId));
}

}  // namespace engine
