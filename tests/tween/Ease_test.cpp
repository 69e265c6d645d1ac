/*
 * Checks the easing curves by their end points, by values worked out by hand and by the symmetry
 * within each In, Out, InOut family. The tests turn plain integers into Ease values, so they need
 * contiguous enumerators from zero: Linear first, then triples in the order In, Out, InOut. The
 * last test pins the name table, which labels failures elsewhere, to the same numbering.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace engine::tween {
namespace {

// Derived from the last enumerator, so an ease added after InOutBounce stays outside the loops
// until this line names it.
constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

Ease EaseAt(int i) { return static_cast<Ease>(i); }

TEST(Ease, EveryCurveRunsFromZeroToOne) {
    for (int i = 0; i < kEaseCount; ++i) {
        SCOPED_TRACE(std::string(EnumNames(Ease{})[i]));
        EXPECT_FLOAT_EQ(Evaluate(EaseAt(i), 0.f), 0.f);
        EXPECT_FLOAT_EQ(Evaluate(EaseAt(i), 1.f), 1.f);
        // Input outside 0..1 is clamped, so -0.5 gives the start value and 1.5 the end value.
        EXPECT_FLOAT_EQ(Evaluate(EaseAt(i), -0.5f), 0.f);
        EXPECT_FLOAT_EQ(Evaluate(EaseAt(i), 1.5f), 1.f);
    }
}

struct Sample {
    Ease ease;
    float t;
    float expected;
};

TEST(Ease, KnownValues) {
    // InOut samples at 0.25 lie halfway through the first half: InOutCubic gives 0.5 * 0.5^3 =
    // 0.0625. OutBounce first touches the end at 1 / 2.75, where 7.5625 / 2.75^2 = 1.
    const Sample samples[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InSine, 0.5f, 1.f - std::cos(0.25f * 3.14159265f)},
        {Ease::OutSine, 0.5f, std::sin(0.25f * 3.14159265f)},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::InOutQuart, 0.25f, 0.03125f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::InOutQuint, 0.25f, 0.015625f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::InOutExpo, 0.5f, 0.5f},
        {Ease::InCirc, 0.6f, 0.2f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::OutBounce, 1.f / 2.75f, 1.f},
        {Ease::OutBounce, 0.2f, 7.5625f * 0.04f},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(std::string(EnumNames(Ease{})[static_cast<int>(s.ease)]) + " at " + std::to_string(s.t));
        EXPECT_NEAR(Evaluate(s.ease, s.t), s.expected, 1e-5f);
    }
}

// Each family: In(t) = 1 - Out(1 - t), and InOut is point-symmetric about (0.5, 0.5); its first
// half is In at double speed, except Back and Elastic, whose InOut forms use their own constants.
TEST(Ease, FamiliesMirrorEachOther) {
    for (int family = 1; family + 2 < kEaseCount; family += 3) {
        const Ease in = EaseAt(family), out = EaseAt(family + 1), inOut = EaseAt(family + 2);
        SCOPED_TRACE(std::string(EnumNames(Ease{})[family]));
        for (float t : {0.1f, 0.3f, 0.45f, 0.7f, 0.9f}) {
            EXPECT_NEAR(Evaluate(in, t), 1.f - Evaluate(out, 1.f - t), 1e-4f) << t;
            EXPECT_NEAR(Evaluate(inOut, t), 1.f - Evaluate(inOut, 1.f - t), 1e-4f) << t;
            if (in != Ease::InBack && in != Ease::InElastic) {
                // Halving t keeps the sample in the first half. For quad at t = 0.3, InOut(0.15) =
                // 2 * 0.0225 = 0.045, half of In(0.3) = 0.09.
                EXPECT_NEAR(Evaluate(inOut, t * 0.5f), Evaluate(in, t) * 0.5f, 1e-4f) << t;
            }
        }
    }
}

TEST(Ease, NamesFollowTheEnumeration) {
    const auto names = EnumNames(Ease{});
    // Fatal on mismatch, since a shorter table would make the lookups below read past its end.
    ASSERT_EQ(static_cast<int>(names.size()), kEaseCount);
    EXPECT_EQ(names[static_cast<int>(Ease::Linear)], "Linear");
    EXPECT_EQ(names[static_cast<int>(Ease::OutQuad)], "OutQuad");
    EXPECT_EQ(names[static_cast<int>(Ease::InOutBack)], "InOutBack");
    EXPECT_EQ(names[static_cast<int>(Ease::InOutBounce)], "InOutBounce");
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

}  // namespace
}  // namespace engine::tween
