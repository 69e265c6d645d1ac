/*
 * Draws numbers, points and rotations from one shared Mersenne Twister. It starts from a fixed
 * seed, so runs that never call Seed repeat too, provided the draws come in the same order.
 */
#include "engine/core/Random.h"

#include <cmath>
#include <utility>

namespace engine {

std::mt19937& Random::Engine() {
    static std::mt19937 engine{0x5eed5eedu};
    return engine;
}

void Random::Seed(std::uint32_t seed) { Engine().seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
    // Uses no draw, and keeps the span below from being zero, which the division needs.
    if (minInclusive == maxExclusive) return minInclusive;
    if (maxExclusive < minInclusive) std::swap(minInclusive, maxExclusive);
    // Widened first, since the distance between two ints can exceed an int.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = (std::uint64_t{1} << 32) / span * span;
    // For a span of 10 the limit is 4294967290, so the top 6 of the 2^32 draws are thrown back.
    std::uint64_t draw;
    do draw = Engine()();
    while (draw >= limit);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(draw % span));
}

float Random::Value() { return static_cast<float>(Engine()()) / static_cast<float>(0xFFFFFFFFu); }

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

Vec2 Random::InsideUnitCircle() {
    for (;;) {
        Vec2 p{Range(-1.f, 1.f), Range(-1.f, 1.f)};
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        Vec3 p{Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f)};
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

Vec3 Random::OnUnitSphere() {
    for (;;) {
        const Vec3 p = InsideUnitSphere();
        const float len = std::sqrt(glm::dot(p, p));
        // Very short vectors are drawn again, as dividing by a length near zero would lose the
        // direction.
        if (len > 1e-4f) return p / len;
    }
}

Quat Random::Rotation() {
    // Uniform over rotations (Shoemake).
    const float u1 = Value(), u2 = Value() * 2 * math::kPi, u3 = Value() * 2 * math::kPi;
    const float a = std::sqrt(1 - u1), b = std::sqrt(u1);
    return glm::normalize(Quat(a * std::cos(u2), a * std::sin(u2), b * std::sin(u3), b * std::cos(u3)));
}

}  // namespace engine
