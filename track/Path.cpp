#include "track/Path.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace track {

using namespace engine::math;

void Path::Create(std::span<const Vec3> controlPoints, float spacing_, float resolution_) {
    points.assign(controlPoints.begin(), controlPoints.end());
    spacing = spacing_;
    resolution = resolution_;
    CalculateEvenlySpacedPoints();
}

Vec3 LinearPath::GetPointAtTime(float t) const { return points[0] + (points[1] - points[0]) * t; }

void LinearPath::CalculateEvenlySpacedPoints() {
    const Vec3 p0 = points[0], p1 = points[1];
    const Vec3 direction = Normalize(p1 - p0);
    evenlySpacedPoints.assign(1, p0);
    tangents.push_back(direction);
    normals.push_back(kUp);
    const int n = std::min(CeilToInt(Distance(p0, p1) / spacing), MAX_SAMPLES);
    for (int i = 1; i <= n; ++i) {
        const float t = Clamp01(static_cast<float>(i) / static_cast<float>(n));
        evenlySpacedPoints.push_back(p0 + (p1 - p0) * t);
        tangents.push_back(direction);
        const Vec3 side = Normalize(Cross(direction, kUp));
        normals.push_back(-Normalize(Cross(direction, side)));
    }
}

Vec3 CurvePath::GetPointAtTime(float t) const {
    const float u = 1 - t;
    return u * u * points[0] + 2 * u * t * points[1] + t * t * points[2];
}

Vec3 CurvePath::Derivative(float t) const { return 2 * (1 - t) * (points[1] - points[0]) + 2 * t * (points[2] - points[1]); }

namespace {

// The curve point at t as GetPointAtTime gives it; the first control point itself at the start.
Vec3 Bezier(const Vec3 (&P)[3], float t, bool start) {
    if (start) return P[0];
    const float u = 1 - t;
    return u * u * P[0] + 2 * u * t * P[1] + t * t * P[2];
}

// The walk along the curve samples: the distance from each sample to the next is added to the walked
// length, and an even point is due whenever it reaches the spacing. The samples and their distances
// come four at a time where the machine has the lanes, in exactly the arithmetic of GetPointAtTime and
// Distance one at a time, so the walk is the same. Calls due(i) for every sample i at which the walked
// length reaches the spacing, after setting it; returns the walked length at the end.
#if defined(__SSE2__)
constexpr int kLanes = 4;
constexpr int kGroup = 4;  // vectors of samples walked at once

struct SampleVectors {
    __m128 distance[kGroup];
};

// Adds a group's distances to walked when none of the sums reaches the spacing, exactly as adding
// them one at a time would: while walked stays within one binade [2^e, 2^(e+1)), each float sum is a
// whole number of that binade's units, so every step adds its distance rounded to units (an exact
// half rounding so that the sum's last bit is even) and the group adds them in integers. False,
// leaving walked alone, when the sums leave the binade; the caller then walks the group one by one.
bool AddGroupInUnits(const SampleVectors& group, float spacing, float& walked) {
    const auto bits = std::bit_cast<std::uint32_t>(walked);
    const int exponent = static_cast<int>(bits >> 23);  // biased; walked >= 0
    if (exponent < 24 || exponent > 254) return false;   // zero, tiny or huge: no whole units
    const float unit = std::bit_cast<float>(static_cast<std::uint32_t>(exponent - 23) << 23);
    const float perUnit = std::bit_cast<float>(static_cast<std::uint32_t>(277 - exponent) << 23);
    const __m128 scale = _mm_set1_ps(perUnit), limit = _mm_set1_ps(16777216.f), half = _mm_set1_ps(0.5f);
    const __m128 sign = _mm_set1_ps(-0.f);
    __m128i units = _mm_setzero_si128();
    __m128 big = _mm_setzero_ps(), halves = _mm_setzero_ps();
    alignas(16) float scaled[kLanes * kGroup];
    for (int g = 0; g < kGroup; ++g) {
        const __m128 y = _mm_mul_ps(group.distance[g], scale);  // exact: a power of two
        const __m128i r = _mm_cvtps_epi32(y);                    // to nearest, halves to even
        const __m128 off = _mm_andnot_ps(sign, _mm_sub_ps(_mm_cvtepi32_ps(r), y));
        big = _mm_or_ps(big, _mm_cmpge_ps(y, limit));
        halves = _mm_or_ps(halves, _mm_cmpeq_ps(off, half));
        units = _mm_add_epi32(units, r);
        _mm_store_ps(scaled + g * kLanes, y);
    }
    if (_mm_movemask_ps(big) != 0) return false;
    std::int64_t total = static_cast<std::int64_t>(walked * perUnit);
    if (_mm_movemask_ps(halves) == 0) {
        alignas(16) std::int32_t lanes[kLanes];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), units);
        total += lanes[0] + lanes[1] + lanes[2] + lanes[3];
    } else {
        // An exact half goes to the even sum, so these steps depend on the sum so far.
        for (const float y : scaled) {
            const auto whole = static_cast<std::int64_t>(y);
            const float rest = y - static_cast<float>(whole);
            total += whole;
            if (rest > 0.5f || (rest == 0.5f && (total & 1) != 0)) ++total;
        }
    }
    if (total >= (1 << 24)) return false;  // the sums leave the binade
    const float sum = static_cast<float>(total) * unit;
    if (sum >= spacing) return false;
    walked = sum;
    return true;
}
#endif

// The walk along the curve samples: the distance from each sample to the next is added to the walked
// length, and an even point is due whenever it reaches the spacing. The samples and their distances
// are made kLanes at a time where the machine has the lanes, in exactly the arithmetic of
// GetPointAtTime and Distance one at a time, so the walk is the same. Calls due(i, walked) for every
// sample i at which the walked length reaches the spacing; due returns what is left of it. Returns
// the walked length at the end.
template <class Due>
float WalkSamples(const Vec3 (&P)[3], int divisions, float spacing, float walked, Due&& due) {
    const float steps = static_cast<float>(divisions);
    int i = 1;
#if defined(__SSE2__)
    const __m128 one = _mm_set1_ps(1), two = _mm_set1_ps(2), d = _mm_set1_ps(steps);
    const __m128 p0x = _mm_set1_ps(P[0].x), p0y = _mm_set1_ps(P[0].y), p0z = _mm_set1_ps(P[0].z);
    const __m128 p1x = _mm_set1_ps(P[1].x), p1y = _mm_set1_ps(P[1].y), p1z = _mm_set1_ps(P[1].z);
    const __m128 p2x = _mm_set1_ps(P[2].x), p2y = _mm_set1_ps(P[2].y), p2z = _mm_set1_ps(P[2].z);
    __m128 lastX = p0x, lastY = p0y, lastZ = p0z;  // the sample before, in every lane
    // The lanes one sample back: the last lane of the vector before, then this vector's first three.
    auto before = [](__m128 now, __m128 last) {
        return _mm_move_ss(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(now), 4)), _mm_shuffle_ps(last, last, _MM_SHUFFLE(3, 3, 3, 3)));
    };
    SampleVectors group;
    alignas(16) float dist[kLanes * kGroup];
    for (; i + kLanes * kGroup - 1 <= divisions; i += kLanes * kGroup) {
        for (int g = 0; g < kGroup; ++g) {
            const int first = i + g * kLanes;
            const __m128 t = _mm_div_ps(_mm_cvtepi32_ps(_mm_setr_epi32(first, first + 1, first + 2, first + 3)), d);
            const __m128 u = _mm_sub_ps(one, t);
            const __m128 a = _mm_mul_ps(u, u), b = _mm_mul_ps(_mm_mul_ps(two, u), t), c = _mm_mul_ps(t, t);
            const __m128 x = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a, p0x), _mm_mul_ps(b, p1x)), _mm_mul_ps(c, p2x));
            const __m128 y = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a, p0y), _mm_mul_ps(b, p1y)), _mm_mul_ps(c, p2y));
            const __m128 z = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a, p0z), _mm_mul_ps(b, p1z)), _mm_mul_ps(c, p2z));
            const __m128 dx = _mm_sub_ps(before(x, lastX), x);
            const __m128 dy = _mm_sub_ps(before(y, lastY), y);
            const __m128 dz = _mm_sub_ps(before(z, lastZ), z);
            group.distance[g] = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz)));
            lastX = x;
            lastY = y;
            lastZ = z;
        }
        if (AddGroupInUnits(group, spacing, walked)) continue;
        for (int g = 0; g < kGroup; ++g) _mm_store_ps(dist + g * kLanes, group.distance[g]);
        for (int k = 0; k < kLanes * kGroup; ++k) {
            walked += dist[k];
            if (walked >= spacing) walked = due(i + k, walked);
        }
    }
#endif
    for (; i <= divisions; ++i) {
        walked += Distance(Bezier(P, static_cast<float>(i - 1) / steps, i == 1), Bezier(P, static_cast<float>(i) / steps, false));
        if (walked >= spacing) walked = due(i, walked);
    }
    return walked;
}

}  // namespace

void CurvePath::CalculateEvenlySpacedPoints() {
    if (points.size() < 3) return;
    const Vec3 P[3] = {points[0], points[1], points[2]};
    evenlySpacedPoints.assign(1, P[0]);
    tangents.assign(1, Derivative(0));
    normals.push_back(kUp);
    distanceSinceLastEvenPoint = 0;

    const Vec3 sum = points[0] + points[1] + points[2];
    const int divisions = std::min(CeilToInt((Distance(P[0], sum) + Distance(P[2], sum)) * resolution * 10), MAX_SAMPLES);
    const float steps = static_cast<float>(divisions);
    distanceSinceLastEvenPoint = WalkSamples(P, divisions, spacing, 0, [&](int i, float walked) {
        const float t = static_cast<float>(i) / steps;
        const Vec3 p = Bezier(P, t, false);
        previousPoints = Bezier(P, static_cast<float>(i - 1) / steps, i == 1);
        while (walked >= spacing) {
            const float overshoot = walked - spacing;
            const Vec3 q = p + Normalize(previousPoints - p) * overshoot;
            evenlySpacedPoints.push_back(q);
            tangents.push_back(Normalize(Derivative(t + overshoot / spacing)));
            walked = overshoot;
            previousPoints = q;
        }
        return walked;
    });
    previousPoints = divisions > 0 ? Bezier(P, 1, false) : P[0];

    // Frame vectors carried along the points by double reflection.
    Vec3 r = kUp;
    normals.push_back(Normalize(Cross(r, tangents[0])));
    for (std::size_t k = 1; k < evenlySpacedPoints.size(); ++k) {
        const Vec3 u = evenlySpacedPoints[k] - evenlySpacedPoints[k - 1];
        const float cu = Dot(u, u);
        const Vec3 rL = r - (2 / cu) * Dot(u, r) * u;
        const Vec3 tL = tangents[k - 1] - (2 / cu) * Dot(u, tangents[k - 1]) * u;
        const Vec3 w = tangents[k] - tL;
        const float cw = Dot(w, w);
        r = cw > 0 ? rL - (2 / cw) * Dot(w, rL) * w : rL;
        normals.push_back(Normalize(Cross(r, tangents[k])));
    }
}

}  // namespace track
