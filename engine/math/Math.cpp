/*
 * Scalar, vector, colour and rotation arithmetic as free functions that keep no state; smoothing
 * hands its velocity back to the caller through a reference. The clamped interpolations limit t
 * and then share the formula of their unclamped forms. Rotations are built from the unit axes, and
 * EulerAngles undoes Euler's Y * X * Z product by reading the matching matrix cells. Degenerate
 * input such as a zero axis or equal rotations is caught before a division.
 */
#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

namespace engine::math {

// NaN fails both comparisons and comes back unchanged.
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

// Also works for a descending range: a = 10, b = 0, v = 2.5 gives -7.5 / -10 = 0.75.
float InverseLerp(float a, float b, float v) {
    if (a == b) return 0.f;
    return Clamp01((v - a) / (b - a));
}

// Returning the target itself when it is within reach prevents stepping past it. A negative
// maxDelta moves away from the target.
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// floor rounds downwards, so negative input wraps up: Repeat(-30, 360) is -30 + 360 = 330. The
// clamp catches rounding that lands just outside the range, which means length itself can be
// returned.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.f, length); }

// From 350 to 10 the difference -340 repeats to 20; from 10 to 350 it is 340, which becomes -20.
float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.f);
    if (d > 180.f) d -= 360.f;
    return d;
}

namespace {
// A whole float as an int, held to the int range (the largest float below 2^31 is 2^31 - 128).
int SaturatedInt(float whole) {
    // Converting NaN or an out-of-range float to int is undefined behaviour, so these cases must
    // be handled before the cast.
    if (std::isnan(whole)) return 0;
    if (whole >= 2147483648.f) return std::numeric_limits<int>::max();
    // -2^31 is a valid int and an exact float, so this test is strict where the upper one is not.
    if (whole < -2147483648.f) return std::numeric_limits<int>::min();
    return static_cast<int>(whole);
}
}  // namespace

int RoundToInt(float v) { return SaturatedInt(std::nearbyint(v)); }  // default mode: halves to even
float Round(float v) { return std::nearbyint(v); }
int FloorToInt(float v) { return SaturatedInt(std::floor(v)); }
int CeilToInt(float v) { return SaturatedInt(std::ceil(v)); }

bool IsSaneCoordinate(Vec3 p) {
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(p[i]) <= kMaxCoordinate)) return false;  // NaN fails too
    return true;
}

Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * Clamp01(t); }

Color Lerp(Color a, Color b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistance) {
    const Vec3 d = target - current;
    const float len = Magnitude(d);
    // The zero test matters when maxDistance is negative: without it, equal points would divide
    // zero by zero.
    if (len <= maxDistance || len == 0.f) return target;
    return current + d / len * maxDistance;
}

float Magnitude(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

Vec3 Normalize(Vec3 v) {
    const float len = Magnitude(v);
    return len > kNormalizeEpsilon ? v / len : Vec3(0);
}

float Distance(Vec3 a, Vec3 b) { return Magnitude(a - b); }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The axis may have any length, but one too short to normalize gives no rotation.
Quat AngleAxis(float degrees, Vec3 axis) {
    const Vec3 n = Normalize(axis);
    if (n == Vec3(0)) return kIdentity;
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

namespace {
// glm::angleAxis about a unit axis. A zero angle (either sign) gives cos 1 and a sine of that same
// zero, so its quaternion is built without the sine, bit for bit the same. Kept inline: as a call
// it costs more than the sine it saves.
[[gnu::always_inline]] inline Quat TurnAbout(float radians, Vec3 unitAxis) {
    if (radians == 0) return Quat(1.f, unitAxis * radians);
    return glm::angleAxis(radians, unitAxis);
}
}  // namespace

// The axes are unit already: AngleAxis would normalize them to themselves.
Quat Euler(Vec3 d) {
    // A quaternion product applies its rightmost factor first, so the Z turn comes first and the Y
    // turn last.
    return TurnAbout(d.y * kDeg2Rad, kUp) * TurnAbout(d.x * kDeg2Rad, kRight) * TurnAbout(d.z * kDeg2Rad, kForward);
}

Vec3 EulerAngles(Quat q) {
    // R = Ry * Rx * Rz; glm matrices are column-major, so R[row][col] is m[col][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // This cell holds -sin(x). Rounding can push it slightly past 1, where asin would return NaN.
    const float sx = Clamp(-m[2][1], -1.f, 1.f);
    float x = std::asin(sx), y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x near 90 or -90 degrees, Y and Z turn about the same line and can't be told apart,
        // so z is set to 0 and y takes the whole turn.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    auto wrap = [](float rad) {
        float deg = rad * kRad2Deg;
        deg = std::fmod(deg, 360.f);
        if (deg < 0) deg += 360.f;
        // Adding 360 to a tiny negative angle such as -0.000001 rounds to exactly 360, which must
        // become 0 to stay in [0, 360).
        if (deg >= 360.f) deg -= 360.f;
        return deg;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    const Vec3 z = Normalize(forward);
    if (z == Vec3(0)) return kIdentity;
    Vec3 x = Normalize(Cross(up, z));
    if (x == Vec3(0)) {
        // Up is parallel to forward: choose the closest rotation that keeps z.
        x = Normalize(Cross(std::fabs(z.y) < 0.9f ? kUp : kForward, z));
        if (x == Vec3(0)) x = kRight;
    }
    // z and x are perpendicular unit vectors, so y is unit too. Looking straight up with the
    // default up, z = (0, 1, 0) gives x = (-1, 0, 0) and y = (0, 0, 1).
    const Vec3 y = Cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Quat SlerpUnclamped(Quat a, Quat b, float t) { return glm::normalize(glm::slerp(a, b, t)); }
Quat Slerp(Quat a, Quat b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }
Quat Inverse(Quat q) { return glm::inverse(q); }

// q and -q are the same rotation, hence the absolute value. The dot product is the cosine of half
// the angle: 0.7071 gives 2 * 45 = 90 degrees. Rounding above 1 counts as no difference, since
// acos would give NaN.
float Angle(Quat a, Quat b) {
    const float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return d >= 1.f ? 0.f : 2.f * std::acos(d) * kRad2Deg;
}

// Turns the limit into a fraction of the whole angle: 30 degrees of a 90 degree gap is t = 1/3.
// Equal rotations return early to avoid dividing by zero.
Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle == 0.f) return to;
    return SlerpUnclamped(from, to, std::min(1.f, maxDegrees / angle));
}

// Steps a critically damped spring whose stiffness comes from smoothTime. From 0 to 10 at rest,
// with smoothTime 1 and deltaTime 0.1, omega is 2, decay about 0.819 and temp -2, so the result is
// 10 - 12 * 0.819, about 0.17, and velocity about 3.28.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * deltaTime;
    // A polynomial approximation of exp(-x), which stays between 0 and 1 for any x >= 0, so long
    // frames don't make the spring blow up.
    const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    // Limiting the distance the spring sees is what limits its speed.
    const float maxChange = maxSpeed * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    const float clampedTarget = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float result = clampedTarget + (change + temp) * decay;
    // Never overshoot the target.
    if ((target - current > 0.f) == (result > target)) {
        result = target;
        velocity = deltaTime > 0 ? (result - target) / deltaTime : 0.f;
    }
    return result;
}

// Moves the target to the equivalent angle nearest current: from 350 to 10 it becomes 370. The
// result may therefore leave [0, 360).
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

// Each axis is smoothed on its own, so maxSpeed limits each component and a diagonal move can be
// faster.
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    return {SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime, maxSpeed),
            SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime, maxSpeed),
            SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime, maxSpeed)};
}

// Scaling the rotation's columns makes a point scale first, then rotate, then translate.
Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale) {
    Mat4 m = glm::mat4_cast(rotation);
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vec4(position, 1.f);
    return m;
}

}  // namespace engine::math
