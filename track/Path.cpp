#include "track/Path.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define TRACK_AVX_LANES 1
#include <immintrin.h>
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

// The corner walk takes its samples a block at a time: first every sample of the block and its
// distance from the one before (independent work, done kLanes at a time where the machine has the
// lanes, in exactly the arithmetic of Bezier and Distance), then the walk along those distances.
constexpr int kBlock = 512;

struct SampleBlock {
    // Coordinates of the block's samples from index 1; index 0 holds the sample before the block.
    alignas(32) float x[kBlock + 1];
    alignas(32) float y[kBlock + 1];
    alignas(32) float z[kBlock + 1];
    alignas(32) float distance[kBlock];  // from each sample's predecessor to it
};

Lanes widestLanes = Lanes::Eight;

void SampleOneByOne(const Vec3 (&P)[3], float steps, int first, int from, int count, SampleBlock& b) {
    for (int k = from; k < count; ++k) {
        const Vec3 p = Bezier(P, static_cast<float>(first + k) / steps, false);
        b.x[k + 1] = p.x;
        b.y[k + 1] = p.y;
        b.z[k + 1] = p.z;
    }
}

void DistancesOneByOne(int from, int count, SampleBlock& b) {
    for (int k = from; k < count; ++k)
        b.distance[k] = Distance(Vec3(b.x[k], b.y[k], b.z[k]), Vec3(b.x[k + 1], b.y[k + 1], b.z[k + 1]));
}

#if defined(__SSE2__)
void SampleFour(const Vec3 (&P)[3], float steps, int first, int count, SampleBlock& b) {
    const __m128 one = _mm_set1_ps(1), two = _mm_set1_ps(2), d = _mm_set1_ps(steps), step = _mm_set1_ps(4);
    const __m128 p0x = _mm_set1_ps(P[0].x), p0y = _mm_set1_ps(P[0].y), p0z = _mm_set1_ps(P[0].z);
    const __m128 p1x = _mm_set1_ps(P[1].x), p1y = _mm_set1_ps(P[1].y), p1z = _mm_set1_ps(P[1].z);
    const __m128 p2x = _mm_set1_ps(P[2].x), p2y = _mm_set1_ps(P[2].y), p2z = _mm_set1_ps(P[2].z);
    const float f = static_cast<float>(first);  // sample numbers stay exact: at most 2^20
    __m128 index = _mm_setr_ps(f, f + 1, f + 2, f + 3);
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m128 t = _mm_div_ps(index, d);
        index = _mm_add_ps(index, step);
        const __m128 u = _mm_sub_ps(one, t);
        const __m128 a = _mm_mul_ps(u, u), bb = _mm_mul_ps(_mm_mul_ps(two, u), t), c = _mm_mul_ps(t, t);
        _mm_storeu_ps(b.x + k + 1, _mm_add_ps(_mm_add_ps(_mm_mul_ps(a, p0x), _mm_mul_ps(bb, p1x)), _mm_mul_ps(c, p2x)));
        _mm_storeu_ps(b.y + k + 1, _mm_add_ps(_mm_add_ps(_mm_mul_ps(a, p0y), _mm_mul_ps(bb, p1y)), _mm_mul_ps(c, p2y)));
        _mm_storeu_ps(b.z + k + 1, _mm_add_ps(_mm_add_ps(_mm_mul_ps(a, p0z), _mm_mul_ps(bb, p1z)), _mm_mul_ps(c, p2z)));
    }
    SampleOneByOne(P, steps, first, k, count, b);
    for (k = 0; k + 4 <= count; k += 4) {
        const __m128 dx = _mm_sub_ps(_mm_load_ps(b.x + k), _mm_loadu_ps(b.x + k + 1));
        const __m128 dy = _mm_sub_ps(_mm_load_ps(b.y + k), _mm_loadu_ps(b.y + k + 1));
        const __m128 dz = _mm_sub_ps(_mm_load_ps(b.z + k), _mm_loadu_ps(b.z + k + 1));
        _mm_store_ps(b.distance + k, _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz))));
    }
    DistancesOneByOne(k, count, b);
}
#endif

#if defined(TRACK_AVX_LANES)
// The same with eight lanes, for machines that have them (chosen at run time).
__attribute__((target("avx"))) void SampleEight(const Vec3 (&P)[3], float steps, int first, int count, SampleBlock& b) {
    const __m256 one = _mm256_set1_ps(1), two = _mm256_set1_ps(2), d = _mm256_set1_ps(steps), step = _mm256_set1_ps(8);
    const __m256 p0x = _mm256_set1_ps(P[0].x), p0y = _mm256_set1_ps(P[0].y), p0z = _mm256_set1_ps(P[0].z);
    const __m256 p1x = _mm256_set1_ps(P[1].x), p1y = _mm256_set1_ps(P[1].y), p1z = _mm256_set1_ps(P[1].z);
    const __m256 p2x = _mm256_set1_ps(P[2].x), p2y = _mm256_set1_ps(P[2].y), p2z = _mm256_set1_ps(P[2].z);
    const float f = static_cast<float>(first);
    __m256 index = _mm256_setr_ps(f, f + 1, f + 2, f + 3, f + 4, f + 5, f + 6, f + 7);
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256 t = _mm256_div_ps(index, d);
        index = _mm256_add_ps(index, step);
        const __m256 u = _mm256_sub_ps(one, t);
        const __m256 a = _mm256_mul_ps(u, u), bb = _mm256_mul_ps(_mm256_mul_ps(two, u), t), c = _mm256_mul_ps(t, t);
        _mm256_storeu_ps(b.x + k + 1, _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(a, p0x), _mm256_mul_ps(bb, p1x)), _mm256_mul_ps(c, p2x)));
        _mm256_storeu_ps(b.y + k + 1, _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(a, p0y), _mm256_mul_ps(bb, p1y)), _mm256_mul_ps(c, p2y)));
        _mm256_storeu_ps(b.z + k + 1, _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(a, p0z), _mm256_mul_ps(bb, p1z)), _mm256_mul_ps(c, p2z)));
    }
    SampleOneByOne(P, steps, first, k, count, b);
    for (k = 0; k + 8 <= count; k += 8) {
        const __m256 dx = _mm256_sub_ps(_mm256_load_ps(b.x + k), _mm256_loadu_ps(b.x + k + 1));
        const __m256 dy = _mm256_sub_ps(_mm256_load_ps(b.y + k), _mm256_loadu_ps(b.y + k + 1));
        const __m256 dz = _mm256_sub_ps(_mm256_load_ps(b.z + k), _mm256_loadu_ps(b.z + k + 1));
        _mm256_store_ps(b.distance + k, _mm256_sqrt_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy)), _mm256_mul_ps(dz, dz))));
    }
    DistancesOneByOne(k, count, b);
}

bool MachineHasEightLanes() {
    static const bool has = __builtin_cpu_supports("avx");
    return has;
}
#endif

void SampleBlockOf(const Vec3 (&P)[3], float steps, int first, int count, SampleBlock& b) {
#if defined(TRACK_AVX_LANES)
    if (widestLanes == Lanes::Eight && MachineHasEightLanes()) return SampleEight(P, steps, first, count, b);
#endif
#if defined(__SSE2__)
    if (widestLanes != Lanes::One) return SampleFour(P, steps, first, count, b);
#endif
    SampleOneByOne(P, steps, first, 0, count, b);
    DistancesOneByOne(0, count, b);
}

#if defined(__SSE2__)
constexpr float kBinadeUnits = 16777216.f;  // 2^24: the units of one binade

// Adds whole vectors of distances, rounded to units, to total while none is an exact half unit and
// total stays below limit; returns how many distances it took.
int AddUnitsFour(const float* distance, int count, float perUnit, std::int64_t& total, std::int64_t limit) {
    const __m128 scale = _mm_set1_ps(perUnit), cap = _mm_set1_ps(kBinadeUnits), half = _mm_set1_ps(0.5f), sign = _mm_set1_ps(-0.f);
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m128 y = _mm_min_ps(_mm_mul_ps(_mm_loadu_ps(distance + k), scale), cap);  // exact: a power of two
        const __m128i r = _mm_cvtps_epi32(y);  // to nearest, halves to even
        const __m128 off = _mm_andnot_ps(sign, _mm_sub_ps(_mm_cvtepi32_ps(r), y));
        if (_mm_movemask_ps(_mm_cmpeq_ps(off, half)) != 0) break;
        __m128i sum = _mm_add_epi32(r, _mm_shuffle_epi32(r, _MM_SHUFFLE(1, 0, 3, 2)));
        sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
        const std::int64_t next = total + _mm_cvtsi128_si32(sum);
        if (next >= limit) break;
        total = next;
    }
    return k;
}
#endif

#if defined(TRACK_AVX_LANES)
__attribute__((target("avx2"))) int AddUnitsEight(const float* distance, int count, float perUnit, std::int64_t& total, std::int64_t limit) {
    const __m256 scale = _mm256_set1_ps(perUnit), cap = _mm256_set1_ps(kBinadeUnits), half = _mm256_set1_ps(0.5f), sign = _mm256_set1_ps(-0.f);
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256 y = _mm256_min_ps(_mm256_mul_ps(_mm256_loadu_ps(distance + k), scale), cap);
        const __m256i r = _mm256_cvtps_epi32(y);
        const __m256 off = _mm256_andnot_ps(sign, _mm256_sub_ps(_mm256_cvtepi32_ps(r), y));
        if (_mm256_movemask_ps(_mm256_cmp_ps(off, half, _CMP_EQ_OQ)) != 0) break;
        __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(r), _mm256_extracti128_si256(r, 1));
        sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
        sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
        const std::int64_t next = total + _mm_cvtsi128_si32(sum);
        if (next >= limit) break;
        total = next;
    }
    return k;
}

bool MachineHasEightIntegerLanes() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// Adds the distances to walked one at a time as float arithmetic does, calling due(sample, walked)
// whenever walked reaches the spacing (due returns what is left of it). While walked stays within
// one binade [2^e, 2^(e+1)), every float sum is a whole number of that binade's units, so each step
// adds its distance rounded to units and a run of steps adds them in integers, a vector at a time.
// A distance of an exact half unit rounds by the sum's parity, and a step that leaves the binade or
// reaches the spacing rounds differently: those vectors are walked one by one.
template <class Due>
float WalkDistances(const float* distance, int count, int first, float spacing, float walked, Due& due) {
    int k = 0;
    while (k < count) {
        int width = 1;
#if defined(__SSE2__)
        const auto bits = std::bit_cast<std::uint32_t>(walked);
        const int exponent = static_cast<int>(bits >> 23);  // biased; walked >= 0
        if (widestLanes != Lanes::One && exponent >= 24 && exponent <= 254) {  // not zero, tiny or huge
            const float unit = std::bit_cast<float>(static_cast<std::uint32_t>(exponent - 23) << 23);
            const float perUnit = std::bit_cast<float>(static_cast<std::uint32_t>(277 - exponent) << 23);
            std::int64_t total = static_cast<std::int64_t>(walked * perUnit);
            // walked < spacing, so the spacing is a whole number of units too.
            const float spacingUnits = spacing * perUnit;
            const std::int64_t limit = spacingUnits < kBinadeUnits ? static_cast<std::int64_t>(spacingUnits) : 1 << 24;
#if defined(TRACK_AVX_LANES)
            if (widestLanes == Lanes::Eight && MachineHasEightIntegerLanes()) {
                k += AddUnitsEight(distance + k, count - k, perUnit, total, limit);
                width = 8;
            } else
#endif
            {
                k += AddUnitsFour(distance + k, count - k, perUnit, total, limit);
                width = 4;
            }
            walked = static_cast<float>(total) * unit;
        }
#endif
        for (const int end = std::min(k + width, count); k < end; ++k) {
            walked += distance[k];
            if (walked >= spacing) walked = due(first + k, walked);
        }
    }
    return walked;
}

// The walk along the curve samples 1..divisions: the distance from each sample to the next is added
// to the walked length, and an even point is due whenever it reaches the spacing. Returns the walked
// length at the end.
template <class Due>
float WalkSamples(const Vec3 (&P)[3], int divisions, float spacing, float walked, Due&& due) {
    const float steps = static_cast<float>(divisions);
    SampleBlock block;
    block.x[0] = P[0].x;
    block.y[0] = P[0].y;
    block.z[0] = P[0].z;
    for (int first = 1; first <= divisions; first += kBlock) {
        const int count = std::min(kBlock, divisions - first + 1);
        SampleBlockOf(P, steps, first, count, block);
        walked = WalkDistances(block.distance, count, first, spacing, walked, due);
        block.x[0] = block.x[count];
        block.y[0] = block.y[count];
        block.z[0] = block.z[count];
    }
    return walked;
}

}  // namespace

void LimitCornerLanes(Lanes widest) { widestLanes = widest; }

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
