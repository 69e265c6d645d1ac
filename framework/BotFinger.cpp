/*
 * Turns a bot's steering decisions into pointer events on the engine's input queue. Press notes
 * where the finger and the steered thing are, SteerTo solves for the pixel that brings the thing
 * to a target, and Release lifts. Send either queues an event at once or parks it in a ring until
 * its frame; parked events move on only when a later Press, SteerTo or Release calls Deliver.
 */
#include "framework/BotFinger.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

#include <algorithm>
#include <cmath>

namespace framework {
namespace {

BotTouch& CurrentTouch() {
    static BotTouch touch;
    return touch;
}

void Enqueue(engine::InputEvent::Kind kind, engine::Vec2 position) {
    engine::InputEvent e;
    e.kind = kind;
    e.position = position;
    engine::Input::State().Enqueue(e);
}

long long FrameNow() { return engine::World::HasCurrent() ? engine::World::Current().GetClock().frameCount : 0; }

}  // namespace

void BotFinger::SetTouch(const BotTouch& touch) { CurrentTouch() = touch; }
const BotTouch& BotFinger::Touch() { return CurrentTouch(); }

float BotFinger::ScreenY() const { return engine::Screen::Height() * 0.3f; }

float BotFinger::WorldXAt(const engine::Camera& camera, float depth, float screenX) const {
    return camera.ScreenToWorldPoint({screenX, ScreenY(), depth}).x;
}

// A small generator of the finger's own, so that a person's touch leaves the game's draws alone.
std::uint32_t BotFinger::Draw() {
    // Seeded at the first draw, so an exact touch, which draws nothing, never gets here.
    if (!seeded_) {
        random_ = engine::platform::RunSeed() * 2654435761u + 0x9e3779b9u;
        seeded_ = true;
    }
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    return random_;
}

float BotFinger::Miss() {
    const BotTouch& touch = Touch();
    if (touch.steeringError <= 0) return 0;
    // Counts calls, not frames: with aimFrames 30, a miss serves 30 calls before the next is
    // drawn.
    if (--missFrames_ <= 0) {
        const float unit = static_cast<float>(Draw() % 10001u) / 10000.f;  // 0..1
        // A unit of 0.75 with an error of 0.03 gives 0.5 * 0.03 = 0.015, or 15 pixels to the right
        // on a screen 1000 wide.
        miss_ = (unit * 2 - 1) * touch.steeringError;
        missFrames_ = std::max(touch.aimFrames, 1);
    }
    return miss_ * static_cast<float>(engine::Screen::Width());
}

void BotFinger::Send(int kind, engine::Vec2 position) {
    const BotTouch& touch = Touch();
    const auto k = static_cast<engine::InputEvent::Kind>(kind);
    if (touch.reactionMaxFrames <= 0) {
        Enqueue(k, position);
        return;
    }
    // Both ends count: 6 to 10 gives a span of 5 and delays of 6 to 10 frames. A maximum below the
    // minimum leaves just the minimum.
    const int span = std::max(touch.reactionMaxFrames - touch.reactionMinFrames, 0) + 1;
    const int delay =
        std::max(touch.reactionMinFrames, 0) + static_cast<int>(Draw() % static_cast<std::uint32_t>(span));
    // A later decision never overtakes an earlier one.
    lastDue_ = std::max(lastDue_, FrameNow() + delay);
    // When the ring is full the oldest event goes out early rather than being dropped, since a
    // lost down or up would break the gesture.
    if (count_ == pending_.size()) {
        Enqueue(static_cast<engine::InputEvent::Kind>(pending_[first_].kind), pending_[first_].position);
        first_ = (first_ + 1) % pending_.size();
        --count_;
    }
    pending_[(first_ + count_) % pending_.size()] = {kind, position, lastDue_};
    ++count_;
}

void BotFinger::Deliver() {
    // Due frames never decrease along the ring, so the loop can stop at the first event still to
    // come.
    const long long now = FrameNow();
    while (count_ > 0 && pending_[first_].due <= now) {
        Enqueue(static_cast<engine::InputEvent::Kind>(pending_[first_].kind), pending_[first_].position);
        first_ = (first_ + 1) % pending_.size();
        --count_;
    }
}

void BotFinger::Press(const engine::Camera& camera, float depth, float steeredX, float across) {
    Deliver();
    pressPixel_ = {engine::Screen::Width() * across, ScreenY()};
    pressWorldX_ = WorldXAt(camera, depth, pressPixel_.x);
    steeredOrigin_ = steeredX;
    pressed_ = true;
    Send(static_cast<int>(engine::InputEvent::Kind::PointerDown), pressPixel_);
}

bool BotFinger::SteerTo(const engine::Camera& camera, float depth, float dragScale, float targetX) {
    Deliver();
    // Undoes the game's drag scale: to move the thing from 1 to 3 at a scale of 2, the finger must
    // move 1 world unit from its press point. Needs an earlier Press and a dragScale other than 0.
    const float fingerX = pressWorldX_ + (targetX - steeredOrigin_) / dragScale;
    const float width = static_cast<float>(engine::Screen::Width());
    const float left = WorldXAt(camera, depth, 0), right = WorldXAt(camera, depth, width);
    // The screen's sides fall on the same world x, so no pixel can be solved for; nothing is sent.
    if (std::fabs(right - left) < 1e-6f) return true;
    const float pixel = (fingerX - left) / (right - left) * width;
    Send(static_cast<int>(engine::InputEvent::Kind::PointerMove), {pixel + Miss(), ScreenY()});
    // Judged on the aimed pixel without the miss, after the move has been sent: at a width of 800,
    // 40 to 760 is in reach.
    return pixel >= width * EDGE && pixel <= width * (1 - EDGE);
}

void BotFinger::Release() {
    Deliver();
    if (!pressed_) return;
    pressed_ = false;
    Send(static_cast<int>(engine::InputEvent::Kind::PointerUp), pressPixel_);
}

void BotFinger::Forget() {
    pressed_ = false;
    first_ = count_ = 0;
    // Frame numbers belong to the current world; an old, higher due frame would hold back the
    // events of a new one.
    lastDue_ = 0;
}

}  // namespace framework
