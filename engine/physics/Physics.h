#pragma once
// Layers and layer masks, force modes, and the physics settings of the current world.
#include "engine/math/Math.h"

#include <cstdint>

namespace engine {

inline constexpr int kLayerCount = 32;

// A set of object layers, one bit per layer; layer n is bit n mod 32. Settings keep the bits as a
// plain number: r.Field("mask", mask.value).
struct LayerMask {
    int value = 0;

    static constexpr std::uint32_t Bit(int layer) { return 1u << (static_cast<std::uint32_t>(layer) & 31u); }
    static constexpr LayerMask Of(int layer) { return {static_cast<int>(Bit(layer))}; }
    static constexpr LayerMask Everything() { return {-1}; }

    constexpr bool Contains(int layer) const { return (static_cast<std::uint32_t>(value) & Bit(layer)) != 0; }
    constexpr LayerMask With(int layer) const {
        return {static_cast<int>(static_cast<std::uint32_t>(value) | Bit(layer))};
    }
    constexpr LayerMask Without(int layer) const {
        return {static_cast<int>(static_cast<std::uint32_t>(value) & ~Bit(layer))};
    }

    friend constexpr bool operator==(LayerMask, LayerMask) = default;
};

// How a force given to a rigid body is applied.
enum class ForceMode : std::uint8_t {
    Force,           // newtons, spread over the next physics step
    Acceleration,    // metres per second squared over the next step, whatever the mass
    Impulse,         // newton-seconds, at once
    VelocityChange,  // metres per second, at once, whatever the mass
};

// Where a character capsule touched something during its last move.
enum class CollisionFlags : std::uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };

constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags flag) {
    return (static_cast<std::uint8_t>(flags) & static_cast<std::uint8_t>(flag)) != 0;
}

// The physics settings of the current world (World::Current()).
struct Physics {
    static constexpr Vec3 kDefaultGravity{0, -9.81f, 0};

    static Vec3 Gravity();
    static void SetGravity(Vec3 gravity);
    // Whether colliders on layers a and b touch: block each other and raise trigger notices.
    static void SetLayerCollision(int a, int b, bool collide);
    static bool GetLayerCollision(int a, int b);
};

}  // namespace engine
