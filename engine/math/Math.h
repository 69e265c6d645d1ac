#pragma once
// Vector, rotation and colour types of the engine and its math conventions:
// left-handed, x right, y up, z forward, angles in degrees, Euler order Z, X, Y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

namespace math {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDeg2Rad = kPi / 180.f;
inline constexpr float kRad2Deg = 180.f / kPi;
inline constexpr float kNormalizeEpsilon = 1e-5f;

inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{1, 0, 0};
inline const Quat kIdentity{1, 0, 0, 0};

float Clamp(float v, float lo, float hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);  // t clamped to [0, 1]
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);  // clamped to [0, 1]; 0 when a == b
float MoveTowards(float current, float target, float maxDelta);
float Repeat(float t, float length);
float DeltaAngle(float current, float target);  // shortest signed difference, in (-180, 180]
// The ...ToInt conversions saturate at the int range; NaN gives 0.
int RoundToInt(float v);  // halves go to the even neighbour
float Round(float v);
int FloorToInt(float v);
int CeilToInt(float v);

// Coordinates content may hold: finite and within 100 km of the origin on every axis.
inline constexpr float kMaxCoordinate = 1e5f;
bool IsSaneCoordinate(Vec3 p);

Vec3 Lerp(Vec3 a, Vec3 b, float t);
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistance);
Vec3 Normalize(Vec3 v);  // zero when |v| <= 1e-5
float Magnitude(Vec3 v);
float Distance(Vec3 a, Vec3 b);
Vec3 Cross(Vec3 a, Vec3 b);
float Dot(Vec3 a, Vec3 b);
Vec2 Lerp(Vec2 a, Vec2 b, float t);
Color Lerp(Color a, Color b, float t);

// Rotations.
Quat AngleAxis(float degrees, Vec3 axis);
Quat Euler(Vec3 degrees);                        // applies Z, then X, then Y
Vec3 EulerAngles(Quat q);                        // each angle in [0, 360)
Quat LookRotation(Vec3 forward, Vec3 up = kUp);  // identity for a zero forward
Quat Slerp(Quat a, Quat b, float t);             // t clamped to [0, 1]
Quat SlerpUnclamped(Quat a, Quat b, float t);
Quat Inverse(Quat q);
float Angle(Quat a, Quat b);  // degrees between two rotations
Quat RotateTowards(Quat from, Quat to, float maxDegrees);

// Critically damped smoothing towards a target; velocity is the caller's state.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = 1e30f);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed = 1e30f);
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime, float maxSpeed = 1e30f);

Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale);

}  // namespace math
}  // namespace engine
