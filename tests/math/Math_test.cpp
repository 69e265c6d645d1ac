/*
 * Pins down the conventions of the engine's math helpers: +y is up and +z is forward, angles are
 * in degrees, Euler turns go z, x, y, halves round to even, and degenerate input gives a defined
 * result instead of NaN. Expected values are worked by hand, except in the bit-for-bit Euler test,
 * which builds them from glm. Rotations are judged by where they send a vector or by the angle
 * between two of them, unless the exact value matters. The tests share no state.
 */
#include "engine/math/Math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

using namespace engine;
using namespace engine::math;

namespace {
// Compares axis by axis, so eps bounds each component and not the distance between the two points.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

// A half goes to the even neighbour: 12.5 falls to 12 while 17.5 rises to 18, and -2.5 becomes -2.
// Away from a half the nearer integer wins.
TEST(MathTest, RoundingSendsHalvesToEven) {
    struct Case {
        float in;
        int out;
    };
    for (Case c : {Case{12.5f, 12}, {17.5f, 18}, {0.5f, 0}, {1.5f, 2}, {-2.5f, -2}, {2.4f, 2}, {2.6f, 3}}) {
        EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
    }
    // Floor and ceil must not cut towards zero as a cast does: -0.5 would then give 0 instead of
    // -1.
    EXPECT_EQ(FloorToInt(-0.5f), -1);
    EXPECT_EQ(CeilToInt(0.1f), 1);
}

// The cutoff lies between the two lengths: 1e-5 still counts as zero and gives an exact zero
// vector, while 2e-5 already gives full unit length.
TEST(MathTest, NormaliseTreatsTinyVectorsAsZero) {
    EXPECT_EQ(Normalize(Vec3(1e-5f, 0, 0)), Vec3(0));
    ExpectNear(Normalize(Vec3(2e-5f, 0, 0)), {1, 0, 0});
    ExpectNear(Normalize(Vec3(3, 4, 0)), {0.6f, 0.8f, 0});
}

TEST(MathTest, CrossOfForwardAndUpPointsLeft) { ExpectNear(Cross(kForward, kUp), {-1, 0, 0}); }

TEST(MathTest, EulerAppliesZThenXThenY) {
    // Z first: +x becomes +y; then X by 90 turns +y into +z; then Y by 90 turns +z into +x.
    const Quat q = Euler({90, 90, 90});
    ExpectNear(q * Vec3(1, 0, 0), {1, 0, 0});
    const Quat q2 = Euler({0, 90, 0});
    ExpectNear(q2 * kForward, {1, 0, 0});
    const Quat q3 = Euler({90, 0, 0});
    ExpectNear(q3 * kForward, {0, -1, 0});  // pitching down by +90 about x
}

// Zero angles take a shortcut; the quaternion must stay glm's own, signed zeros included.
TEST(MathTest, EulerIsGlmsProductBitForBit) {
    const float n = std::numeric_limits<float>::quiet_NaN();
    // Twelve values on three axes make 1,728 combinations, covering both zeros, whole turns past
    // 360 and a value too small to matter.
    const float values[] = {0.f, -0.f, 90.f, -90.f, 180.f, -180.f, 270.f, 360.f, -720.f, 33.3f, -1e-30f, n};
    for (float x : values)
        for (float y : values)
            for (float z : values) {
                const float r = kDeg2Rad;
                // The rightmost factor acts on a vector first, which is what makes the order z,
                // then x, then y.
                const Quat want = glm::angleAxis(y * r, Vec3(0, 1, 0)) * glm::angleAxis(x * r, Vec3(1, 0, 0)) *
                                  glm::angleAxis(z * r, Vec3(0, 0, 1));
                const Quat got = Euler({x, y, z});
                for (int i = 0; i < 4; ++i) {
                    // Which bits a NaN carries isn't compared; it is enough that both sides have
                    // one in the same component.
                    if (std::isnan(want[i])) {
                        EXPECT_TRUE(std::isnan(got[i]));
                        continue;
                    }
                    // Bits are compared because == takes 0 and -0 as equal and would let a lost
                    // sign pass.
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(got[i]), std::bit_cast<std::uint32_t>(want[i]))
                        << x << " " << y << " " << z << " component " << i;
                }
            }
}

// Several angle triples describe the same turn, so the test compares the two rotations and not the
// angles.
TEST(MathTest, EulerAnglesRoundTrip) {
    for (Vec3 e : {Vec3(10, 20, 30), Vec3(350, 5, 270), Vec3(0, 180, 0), Vec3(45, 300, 10)}) {
        const Vec3 back = EulerAngles(Euler(e));
        const Quat a = Euler(e), b = Euler(back);
        EXPECT_LT(Angle(a, b), 0.01f) << e.x << " " << e.y << " " << e.z;
    }
    ExpectNear(EulerAngles(Euler({0, -90, 0})), {0, 270, 0}, 1e-3f);
}

TEST(MathTest, LookRotationTurnsForwardOntoDirectionKeepingUp) {
    const Quat q = LookRotation({1, 0, 0});
    ExpectNear(q * kForward, {1, 0, 0});
    ExpectNear(q * kUp, {0, 1, 0});
    // Straight down is parallel to up, so up can't settle the roll here; forward must land on the
    // direction all the same.
    const Quat down = LookRotation({0, -1, 0});
    ExpectNear(down * kForward, {0, -1, 0});
    EXPECT_EQ(LookRotation(Vec3(0)), kIdentity);
}

TEST(MathTest, LerpsClampAndUnclamped) {
    EXPECT_FLOAT_EQ(Lerp(0.f, 10.f, 1.5f), 10.f);
    EXPECT_FLOAT_EQ(LerpUnclamped(0.f, 10.f, 1.5f), 15.f);
    EXPECT_FLOAT_EQ(InverseLerp(2.f, 4.f, 3.f), 0.5f);
    // An empty range would divide by zero; the answer is 0.
    EXPECT_FLOAT_EQ(InverseLerp(2.f, 2.f, 3.f), 0.f);
    EXPECT_FLOAT_EQ(Clamp01(-2.f), 0.f);
    EXPECT_FLOAT_EQ(MoveTowards(0.f, 10.f, 3.f), 3.f);
    // A step longer than the way left stops at the target: 9 plus 3 gives 10, not 12.
    EXPECT_FLOAT_EQ(MoveTowards(9.f, 10.f, 3.f), 10.f);
    ExpectNear(MoveTowards(Vec3(0), Vec3(0, 0, 10), 4.f), {0, 0, 4});
}

TEST(MathTest, SmoothDampAngleWrapsAndSettles) {
    // The velocity v is carried from call to call. 300 steps of 1/60 s make 5 s, fifty times the
    // smoothing time, so both angle and velocity must have settled.
    float v = 0, a = 350;
    for (int i = 0; i < 300; ++i) a = SmoothDampAngle(a, 10, v, 0.1f, 1 / 60.f);
    // Took the short way across 360 and never overshot.
    EXPECT_NEAR(DeltaAngle(a, 10), 0.f, 1e-2f);
    EXPECT_NEAR(v, 0.f, 1e-2f);
    float v2 = 0, a2 = 350;
    a2 = SmoothDampAngle(a2, 10, v2, 0.1f, 1 / 60.f);
    EXPECT_GT(a2, 350.f);  // moved up towards 370, not down towards 10
}

TEST(MathTest, SlerpGoesHalfWay) {
    const Quat q = Slerp(kIdentity, Euler({0, 90, 0}), 0.5f);
    ExpectNear(q * kForward, Normalize({1, 0, 1}));
    // A factor above 1 is clamped, so 2 stops at 90 degrees and doesn't go on to 180.
    EXPECT_NEAR(Angle(Slerp(kIdentity, Euler({0, 90, 0}), 2.f), Euler({0, 90, 0})), 0.f, 0.01f);
}

// Content can ask for any float; no conversion leaves the int range.
TEST(Math, ConversionsToIntSaturate) {
    struct Case {
        float v;
        int floor, ceil, round;
    };
    // A plain cast of a NaN or of a float outside the int range is undefined in C++, so these
    // cases need a fixed answer: the nearer limit, or 0 for NaN.
    constexpr int hi = std::numeric_limits<int>::max(), lo = std::numeric_limits<int>::min();
    const Case cases[] = {
        {1e30f, hi, hi, hi},
        {-1e30f, lo, lo, lo},
        {std::numeric_limits<float>::infinity(), hi, hi, hi},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0},
        {2.5f, 2, 3, 2},
        {-2.5f, -3, -2, -2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloorToInt(c.v), c.floor) << c.v;
        EXPECT_EQ(CeilToInt(c.v), c.ceil) << c.v;
        EXPECT_EQ(RoundToInt(c.v), c.round) << c.v;
    }
}

// Exactly 100000 still passes in either direction and 100001 doesn't. One bad axis rejects the
// whole point.
TEST(Math, SaneCoordinatesAreFiniteAndWithin100Km) {
    EXPECT_TRUE(IsSaneCoordinate({100000, -100000, 0}));
    for (Vec3 p : {Vec3(100001, 0, 0), Vec3(0, -1e30f, 0), Vec3(0, 0, std::numeric_limits<float>::infinity()),
                   Vec3(std::numeric_limits<float>::quiet_NaN(), 0, 0)})
        EXPECT_FALSE(IsSaneCoordinate(p)) << p.x << " " << p.y << " " << p.z;
}
