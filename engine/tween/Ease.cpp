/*
 * Turns linear progress into eased progress with one closed formula per curve, and holds the table
 * of curve names. Evaluate settles both ends itself, then picks the formula; the power and bounce
 * shapes come from helpers, the rest are written in place. The InOut forms built from two pieces
 * both give 0.5 at t = 0.5, so the value doesn't jump there. No state is kept between calls.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cmath>

namespace engine::tween {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;
// The InOut form halves its curve, which would halve the overshoot too. The larger constant makes
// up for it: the dip before halving is about 0.2, so about 0.1 remains, as with kBack in InBack.
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas of the same steepness, each centred on its own low point. Since k = d * d, the
// first reaches exactly 1 at t = 1/d. The second is centred on 1.5/d, so at its edges the offset
// is 0.5/d and the result 0.25 + 0.75 = 1. Changing k or d alone breaks these joins.
float OutBounce(float t) {
    constexpr float k = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.f / d) return k * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return k * t * t + 0.984375f;
}

// The In, Out and InOut forms of a power curve t^n.
float InPower(float t, int n) { return std::pow(t, static_cast<float>(n)); }
float OutPower(float t, int n) { return 1.f - std::pow(1.f - t, static_cast<float>(n)); }
// For n = 2 both halves give 0.5 at the middle: 2 * 0.25 and 1 - 1 * 0.5.
float InOutPower(float t, int n) {
    return t < 0.5f ? std::pow(2.f, static_cast<float>(n - 1)) * std::pow(t, static_cast<float>(n))
                    : 1.f - std::pow(-2.f * t + 2.f, static_cast<float>(n)) * 0.5f;
}

constexpr std::array<std::string_view, 31> kNames = {
    "Linear",    "InSine",     "OutSine",    "InOutSine",    "InQuad",     "OutQuad",   "InOutQuad",   "InCubic",
    "OutCubic",  "InOutCubic", "InQuart",    "OutQuart",     "InOutQuart", "InQuint",   "OutQuint",    "InOutQuint",
    "InExpo",    "OutExpo",    "InOutExpo",  "InCirc",       "OutCirc",    "InOutCirc", "InBack",      "OutBack",
    "InOutBack", "InElastic",  "OutElastic", "InOutElastic", "InBounce",   "OutBounce", "InOutBounce",
};
// Compares the count only. The order must follow the enum by hand, because a name is found by its
// value.
static_assert(kNames.size() == static_cast<std::size_t>(Ease::InOutBounce) + 1);

}  // namespace

float Evaluate(Ease ease, float t) {
    // The ends are returned exactly because some formulas miss them: InExpo would give 2^-10,
    // about 0.001, at t = 0. The clamp also keeps the square roots of the Circ curves from going
    // negative.
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.f - std::cos(t * kPi * 0.5f);
        case Ease::OutSine: return std::sin(t * kPi * 0.5f);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1.f) * 0.5f;
        case Ease::InQuad: return InPower(t, 2);
        case Ease::OutQuad: return OutPower(t, 2);
        case Ease::InOutQuad: return InOutPower(t, 2);
        case Ease::InCubic: return InPower(t, 3);
        case Ease::OutCubic: return OutPower(t, 3);
        case Ease::InOutCubic: return InOutPower(t, 3);
        case Ease::InQuart: return InPower(t, 4);
        case Ease::OutQuart: return OutPower(t, 4);
        case Ease::InOutQuart: return InOutPower(t, 4);
        case Ease::InQuint: return InPower(t, 5);
        case Ease::OutQuint: return OutPower(t, 5);
        case Ease::InOutQuint: return InOutPower(t, 5);
        case Ease::InExpo: return std::pow(2.f, 10.f * t - 10.f);
        case Ease::OutExpo: return 1.f - std::pow(2.f, -10.f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.f, 20.f * t - 10.f) * 0.5f : (2.f - std::pow(2.f, -20.f * t + 10.f)) * 0.5f;
        case Ease::InCirc: return 1.f - std::sqrt(1.f - t * t);
        case Ease::OutCirc: return std::sqrt(1.f - (t - 1.f) * (t - 1.f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.f - std::sqrt(1.f - 4.f * t * t)) * 0.5f
                            : (std::sqrt(1.f - (-2.f * t + 2.f) * (-2.f * t + 2.f)) + 1.f) * 0.5f;
        // Negative until t is about 0.63, with its lowest point near -0.1 at t = 0.42. OutBack is
        // the same curve turned around, peaking near 1.1.
        case Ease::InBack: return (kBack + 1.f) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            const float u = t - 1.f;
            return 1.f + (kBack + 1.f) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            const float u = 2.f * t;
            return t < 0.5f ? u * u * ((kBackInOut + 1.f) * u - kBackInOut) * 0.5f
                            : ((u - 2.f) * (u - 2.f) * ((kBackInOut + 1.f) * (u - 2.f) + kBackInOut) + 2.f) * 0.5f;
        }
        // A sine with a period of 0.3 in t under a growing power of two. The 10.75 shift puts the
        // sine at -1 when t = 1, so the curve arrives at 1.
        case Ease::InElastic:
            return -std::pow(2.f, 10.f * t - 10.f) * std::sin((t * 10.f - 10.75f) * (2.f * kPi / 3.f));
        case Ease::OutElastic: return std::pow(2.f, -10.f * t) * std::sin((t * 10.f - 0.75f) * (2.f * kPi / 3.f)) + 1.f;
        case Ease::InOutElastic: {
            const float s = std::sin((20.f * t - 11.125f) * (2.f * kPi / 4.5f));
            return t < 0.5f ? -(std::pow(2.f, 20.f * t - 10.f) * s) * 0.5f
                            : std::pow(2.f, -20.f * t + 10.f) * s * 0.5f + 1.f;
        }
        // OutBounce run backwards and flipped. InOutBounce squeezes both into half the range: t =
        // 0.25 gives (1 - OutBounce(0.5)) / 2, about 0.117.
        case Ease::InBounce: return 1.f - OutBounce(1.f - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.f - OutBounce(1.f - 2.f * t)) * 0.5f : (1.f + OutBounce(2.f * t - 1.f)) * 0.5f;
    }
    // Reached only by a value outside the enumerators, which then behaves as Linear.
    return t;
}

std::span<const std::string_view> EnumNames(Ease) { return kNames; }

}  // namespace engine::tween
