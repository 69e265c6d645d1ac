#pragma once
// A world driven at a fixed 1/60 s frame, with helpers to run it to a given time.
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"

#include <gtest/gtest.h>

namespace engine::tween {

class TweenFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.f / 60.f;

    // Runs frames until the real clock reaches the given second (time zero is the fixture's start).
    void RunTo(double seconds) {
        while (world.GetClock().realTime + 1e-6 < seconds) world.Frame(kFrame);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }
    Transform& NewTransform(const char* name = "thing") { return world.CreateObject(name)->GetTransform(); }
    TweenSystem& Tweens() { return world.GetSystem<TweenSystem>(); }

    World world;
};

inline float RotationError(Quat a, Quat b) { return math::Angle(a, b); }

}  // namespace engine::tween
