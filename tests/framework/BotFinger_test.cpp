// The bots' finger with a person's touch: its pointer events land a seeded 6 to 10 frames after
// the bot decides, and its drags miss by a seeded share of up to 3 % of the screen's width.
#include "framework/BotFinger.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {

using namespace engine;

struct Played {
    int pressLands = -1;    // frames after the decision to press
    std::vector<float> xs;  // pointer x while held, a frame each
};

// The finger presses on frame 0, then drags to one place for two seconds.
Played Play(const framework::BotTouch& touch, std::uint32_t seed) {
    framework::BotFinger::SetTouch(touch);
    platform::SetRunSeed(seed);
    Screen::SetSize(540, 960);
    World world;
    InputSystem& input = world.GetSystem<InputSystem>();
    SceneObject* eye = world.CreateObject("Camera");
    eye->GetTransform().SetPosition({0, 5, -10});
    const Camera* camera = eye->AddComponent<Camera>();
    world.Frame(1 / 60.f);

    Played played;
    framework::BotFinger finger;
    finger.Press(*camera, 10, 0);
    for (int frame = 1; frame <= 120; ++frame) {
        world.Frame(1 / 60.f);
        if (input.PointerHeld()) {
            if (played.pressLands < 0) played.pressLands = frame;
            played.xs.push_back(input.PointerPosition().x);
        }
        finger.SteerTo(*camera, 10, 1, 1.5f);
    }
    framework::BotFinger::SetTouch(framework::BotTouch::Expert());
    return played;
}

TEST(BotFinger, APersonsTouchLandsLateAndMissesBySeededAmounts) {
    const Played expert = Play(framework::BotTouch::Expert(), 1);
    ASSERT_EQ(expert.pressLands, 1);
    const float aimed = expert.xs.back();
    for (std::size_t i = 1; i < expert.xs.size(); ++i) EXPECT_FLOAT_EQ(expert.xs[i], aimed);

    std::set<int> lateness;
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        const Played person = Play(framework::BotTouch::Person(), seed);
        // The expert's press lands on the next frame; a person's 6 to 10 frames later than that.
        EXPECT_GE(person.pressLands, 1 + 6) << seed;
        EXPECT_LE(person.pressLands, 1 + 10) << seed;
        lateness.insert(person.pressLands);
        // Over the last second, when the drag has long landed.
        std::set<float> misses;
        ASSERT_GT(person.xs.size(), 60u);
        for (std::size_t i = person.xs.size() - 60; i < person.xs.size(); ++i) {
            EXPECT_LE(std::fabs(person.xs[i] - aimed), 0.03f * 540 + 0.01f) << seed;
            misses.insert(person.xs[i] - aimed);
        }
        EXPECT_GE(misses.size(), 2u) << "a new miss every half second, seed " << seed;
        const Played again = Play(framework::BotTouch::Person(), seed);
        EXPECT_EQ(again.pressLands, person.pressLands);
        EXPECT_EQ(again.xs, person.xs);
    }
    EXPECT_GE(lateness.size(), 2u) << "the reaction time is drawn from the seed";
}

}  // namespace
