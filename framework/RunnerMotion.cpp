/*
 * Turns finger positions into sideways runner positions and a jump clock into heights, keeping
 * state between frames but leaving the caller to move the runner.
 */
#include "framework/RunnerMotion.h"

namespace framework {

float DragSteer::Follow(engine::Vec3 finger, engine::Vec3 runner, float limit, float smoothDelta) {
    const float scaledX = finger.x * DRAG_SCALE;
    if (!isTouchDown) {
        touchPositionOrigin = {scaledX, finger.y, finger.z};
        isTouchDown = true;
        playerPositionOrigin = runner;
    }
    // With limit 3, a runner that began at x 1 and a finger moved 1 unit aim at 1 + 2.2 = 3.2, cut
    // to 3.
    num = engine::math::Clamp(playerPositionOrigin.x + (scaledX - touchPositionOrigin.x), -limit, limit);
    return engine::math::Lerp(runner.x, num, smoothDelta * FOLLOW_RATE);
}

void JumpArc::Start(float velocity, float gravity) {
    jumping = true;
    jumpTime = 0;
    // Velocity 10 and gravity 20 give 1.
    jumpTotalTime = 2 * velocity / gravity;
}

bool JumpArc::Advance(float delta, bool settle) {
    if (!jumping) return false;
    jumpTime += delta;
    if (jumpTime <= jumpTotalTime) return false;
    if (settle) jumpTime = jumpTotalTime;
    jumping = false;
    return true;
}

float JumpArc::Height(float velocity, float gravity) const {
    return velocity * jumpTime - 0.5f * gravity * jumpTime * jumpTime;
}

}  // namespace framework
