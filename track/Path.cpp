#include "track/Path.h"

#include <algorithm>
#include <cmath>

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

Vec3 CurvePath::Derivative(float t) const {
    return 2 * (1 - t) * (points[1] - points[0]) + 2 * t * (points[2] - points[1]);
}

namespace {

// The curve point at t as GetPointAtTime gives it; the first control point itself at the start.
Vec3 Bezier(const Vec3 (&P)[3], float t, bool start) {
    if (start) return P[0];
    const float u = 1 - t;
    return u * u * P[0] + 2 * u * t * P[1] + t * t * P[2];
}

// The corner walk takes its samples a block at a time: first every sample of the block and its
// distance from the one before (independent work in plain loops the compiler vectorises, in
// exactly the arithmetic of Bezier and Distance), then the walk along those distances.
constexpr int kBlock = 512;

struct SampleBlock {
    // Coordinates of the block's samples from index 1; index 0 holds the sample before the block.
    float x[kBlock + 1];
    float y[kBlock + 1];
    float z[kBlock + 1];
    float distance[kBlock];  // from each sample's predecessor to it
};

// Fills the whole block, whatever part of it the walk takes, so the loops have a fixed length.
void SampleBlockOf(const Vec3 (&P)[3], float steps, int first, SampleBlock& b) {
    for (int k = 0; k < kBlock; ++k) {
        const float t = static_cast<float>(first + k) / steps;
        const float u = 1 - t;
        const float w0 = u * u, w1 = 2 * u * t, w2 = t * t;
        b.x[k + 1] = w0 * P[0].x + w1 * P[1].x + w2 * P[2].x;
        b.y[k + 1] = w0 * P[0].y + w1 * P[1].y + w2 * P[2].y;
        b.z[k + 1] = w0 * P[0].z + w1 * P[1].z + w2 * P[2].z;
    }
    for (int k = 0; k < kBlock; ++k) {
        const float dx = b.x[k] - b.x[k + 1], dy = b.y[k] - b.y[k + 1], dz = b.z[k] - b.z[k + 1];
        b.distance[k] = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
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
        SampleBlockOf(P, steps, first, block);
        for (int k = 0; k < count; ++k) {
            walked += block.distance[k];
            if (walked >= spacing) walked = due(first + k, walked);
        }
        block.x[0] = block.x[count];
        block.y[0] = block.y[count];
        block.z[0] = block.z[count];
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
    const int divisions =
        std::min(CeilToInt((Distance(P[0], sum) + Distance(P[2], sum)) * resolution * 10), MAX_SAMPLES);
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
