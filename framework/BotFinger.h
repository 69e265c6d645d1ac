#pragma once
// The finger a bot steers with, as a player's: it goes down 30 % up the screen (in the middle
// unless told), then drags sideways. The games steer to where the steered thing was at the press
// plus their drag scale times how far the world x under the finger (at the touch depth) moved
// since the press; at a fixed depth and height that x is linear in the screen x, whatever the
// camera does since.
//
//   if (!finger.Pressed()) finger.Press(*camera, DragSteer::TOUCH_DEPTH, head.x);
//   else finger.SteerTo(*camera, DragSteer::TOUCH_DEPTH, DragSteer::DRAG_SCALE, lane);
//
// Every finger plays with the touch set by SetTouch: an expert's (exact and at once, the default)
// or a person's, whose pointer events land a reaction time after the bot decides and whose drags
// miss by a little, both drawn from a source seeded with the run's seed.
#include "engine/math/Math.h"

#include <array>
#include <cstdint>

namespace engine {
class Camera;
}

namespace framework {

struct BotTouch {
    int reactionMinFrames = 0;  // each pointer event lands this many frames (drawn from min to max)
    int reactionMaxFrames = 0;  // after the bot decides it
    float steeringError = 0;    // the largest miss of a drag, as a share of the screen's width
    int aimFrames = 30;         // a miss holds this long before the next is drawn

    static BotTouch Expert() { return {}; }
    // A tenth to a sixth of a second late (a person sees what comes and moves a little ahead),
    // off by up to 3 % of the screen's width.
    static BotTouch Person() { return {6, 10, 0.03f, 30}; }
    bool Exact() const { return reactionMaxFrames <= 0 && steeringError <= 0; }
};

class BotFinger {
public:
    // The touch every finger plays with from its next press on.
    static void SetTouch(const BotTouch& touch);
    static const BotTouch& Touch();
    // The part of the screen's width at either side that a finger keeps out of.
    static constexpr float EDGE = 0.05f;

    bool Pressed() const { return pressed_; }
    // Puts the finger down, across (0 to 1) of the screen's width from its left side; steeredX is
    // where the steered thing is now.
    void Press(const engine::Camera& camera, float depth, float steeredX, float across = 0.5f);
    // Drags the finger to where the game steers to targetX; false when that is off the screen or
    // within EDGE of its side (the world under a held finger moves with the camera, so a long
    // drag on a bending road runs out of screen: a player would lift the finger and press again).
    bool SteerTo(const engine::Camera& camera, float depth, float dragScale, float targetX);
    // Lifts the finger where it went down.
    void Release();
    // Forgets the press, and the events still on their way, without lifting (a new scene has its
    // own input).
    void Forget();

private:
    struct Pending {
        int kind = 0;
        engine::Vec2 position{0, 0};
        long long due = 0;
    };
    float ScreenY() const;
    float WorldXAt(const engine::Camera& camera, float depth, float screenX) const;
    void Send(int kind, engine::Vec2 position);
    // Hands the game the events whose time has come.
    void Deliver();
    float Miss();
    std::uint32_t Draw();

    bool pressed_ = false;
    float steeredOrigin_ = 0;
    float pressWorldX_ = 0;  // world x under the finger at the press
    engine::Vec2 pressPixel_{0, 0};

    // A person's touch: events on their way, oldest first, in a ring.
    std::array<Pending, 64> pending_{};
    std::size_t first_ = 0, count_ = 0;
    long long lastDue_ = 0;
    std::uint32_t random_ = 0;
    bool seeded_ = false;
    float miss_ = 0;
    int missFrames_ = 0;
};

}  // namespace framework
