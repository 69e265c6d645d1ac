#pragma once
// How both runners move under the player: sideways by dragging a finger, up and down in a jump.
//
//   if (held) x = drag.Follow(camera.ScreenToWorldPoint(DragSteer::TouchPoint(pointer)), local, limit, smoothDelta);
//   else drag.Release();
//   jump.Advance(delta);
//   y = jump.Height(velocity, gravity);
#include "engine/math/Math.h"

namespace framework {

// The drag is relative: the world x of the point TOUCH_DEPTH in front of the camera under the
// finger, times DRAG_SCALE, moves the runner from where it stood when the finger went down. The
// aim stays within ±limit, and each frame the runner closes FOLLOW_RATE × the smoothed frame time
// of the gap to it (all of it once that reaches 1).
class DragSteer {
public:
    static constexpr float TOUCH_DEPTH = 5.5f;
    static constexpr float DRAG_SCALE = 2.2f;
    static constexpr float FOLLOW_RATE = 45;

    // The screen point, at the touch depth, of a finger at pointer.
    static engine::Vec3 TouchPoint(engine::Vec2 pointer) { return {pointer.x, pointer.y, TOUCH_DEPTH}; }

    // This frame's sideways position of a runner at local position runner, its finger over world
    // point finger; the first frame of a drag takes both as the drag's origin.
    float Follow(engine::Vec3 finger, engine::Vec3 runner, float limit, float smoothDelta);
    // The finger is up: the next Follow starts a new drag.
    void Release() { isTouchDown = false; }
    bool Dragging() const { return isTouchDown; }
    // Where the drag aims the runner, clamped to the road.
    float Aim() const { return num; }

private:
    bool isTouchDown = false;
    engine::Vec3 touchPositionOrigin{0, 0, 0};  // the finger's world point at the drag's start, x scaled
    engine::Vec3 playerPositionOrigin{0, 0, 0};
    float num = 0;
};

// A jump's parabola, velocity × t − gravity × t² / 2: it lasts 2 × velocity / gravity and ends
// back at height 0. The settings are read each frame; the length is fixed when the jump starts.
class JumpArc {
public:
    bool Jumping() const { return jumping; }
    float Time() const { return jumpTime; }
    float TotalTime() const { return jumpTotalTime; }

    // Starts a jump from its beginning (callers ignore a jump while Jumping()).
    void Start(float velocity, float gravity);
    // Runs a jump's clock by delta; true in the frame the jump ends. With settle the clock then
    // stops at the jump's end, so the height returns exactly to the arc's end; without it the
    // clock keeps the overshoot.
    bool Advance(float delta, bool settle = true);
    float Height(float velocity, float gravity) const;

private:
    bool jumping = false;
    float jumpTime = 0;
    float jumpTotalTime = 0;
};

}  // namespace framework
