#pragma once
// The finger a bot steers with, as a player's: it goes down in the middle of the screen, 30 % up,
// then drags sideways. The games steer to where the steered thing was at the press plus their drag
// scale times how far the world x under the finger (at the touch depth) moved since the press; at a
// fixed depth and height that x is linear in the screen x, whatever the camera does since.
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
    bool Pressed() const { return pressed_; }
    // Puts the finger down; steeredX is where the steered thing is now.
    void Press(const engine::Camera& camera, float depth, float steeredX);
    // Drags the finger to where the game steers to targetX.
    void SteerTo(const engine::Camera& camera, float depth, float dragScale, float targetX);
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
