#pragma once
// The engine's one random source. Seeding it reproduces every draw of a run.
#include "engine/math/Math.h"

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    static void Seed(std::uint32_t seed);
    // [minInclusive, maxExclusive); equal bounds give the lower one; swapped bounds are reordered.
    static int Range(int minInclusive, int maxExclusive);
    // [min, max], both ends included.
    static float Range(float minInclusive, float maxInclusive);
    static float Value();  // [0, 1]
    static Vec2 InsideUnitCircle();
    static Vec3 InsideUnitSphere();
    static Vec3 OnUnitSphere();
    static Quat Rotation();

private:
    static std::mt19937& Engine();
};

}  // namespace engine
