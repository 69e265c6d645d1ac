#pragma once
// The finger a bot steers with, as a player's: it goes down 30 % up the screen (in the middle
// unless told), then drags sideways. The games steer to where the steered thing was at the press
// plus their drag scale times how far the world x under the finger (at the touch depth) moved
// since the press; at a fixed depth and height that x is linear in the screen x, whatever the
// camera does since.
//
//   if (!finger.Pressed()) finger.Press(*camera, TOUCH_DEPTH, head.x);
//   else finger.SteerTo(*camera, TOUCH_DEPTH, DRAG_SCALE, lane);
#include "engine/math/Math.h"

namespace engine {
class Camera;
}

namespace framework {

class BotFinger {
public:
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
    // Forgets the press without lifting (a new scene has its own input).
    void Forget() { pressed_ = false; }

private:
    float ScreenY() const;
    float WorldXAt(const engine::Camera& camera, float depth, float screenX) const;

    bool pressed_ = false;
    float steeredOrigin_ = 0;
    float pressWorldX_ = 0;  // world x under the finger at the press
    engine::Vec2 pressPixel_{0, 0};
};

}  // namespace framework
