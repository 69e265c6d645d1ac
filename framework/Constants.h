/*
 * Holds layer numbers, a tag, fog distances and movement values as compile-time constants, read
 * without an instance.
 */
#pragma once
// Fixed tuning constants, the same in both games.
#include <string_view>

namespace framework {

struct GameConstanst {
    // Layer indices, not masks: layer 10 is bit 1024 in a mask that MaskHasLayer tests.
    static constexpr int Gameplay = 8;
    static constexpr int Player = 9;
    static constexpr int Element = 10;
    static constexpr int Obstacle = 11;
    static constexpr int UILayer = 5;
    static constexpr std::string_view ObstacleTag = "Obstacle";
    // The Near and Far pairs hold equal values, so picking either gives the same fog.
    static constexpr float FogStartDistanceNear = 80;
    static constexpr float FogEndDistanceNear = 150;
    static constexpr float FogStartDistanceFar = 80;
    static constexpr float FogEndDistanceFar = 150;
    static constexpr float FlyHeight = 5;
    static constexpr float StartPosition = 6;
    static constexpr int COIN_MUL_VALUE = 5;
    static constexpr float START_JUMP_VELOCITY = 10.5f;
    static constexpr float JUMP_GRAVITY = 16;
};

}  // namespace framework
