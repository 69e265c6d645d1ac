#include "track/Path.h"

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
    const int n = CeilToInt(Distance(p0, p1) / spacing);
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

void CurvePath::CalculateEvenlySpacedPoints() {
    if (points.size() < 3) return;
    const Vec3 p0 = points[0], p2 = points[2];
    evenlySpacedPoints.assign(1, p0);
    tangents.assign(1, Derivative(0));
    normals.push_back(kUp);
    previousPoints = p0;
    distanceSinceLastEvenPoint = 0;

    const Vec3 sum = points[0] + points[1] + points[2];
    const int divisions = CeilToInt((Distance(p0, sum) + Distance(p2, sum)) * resolution * 10);
    for (int i = 1; i <= divisions; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(divisions);
        const Vec3 p = GetPointAtTime(t);
        distanceSinceLastEvenPoint += Distance(previousPoints, p);
        while (distanceSinceLastEvenPoint >= spacing) {
            const float overshoot = distanceSinceLastEvenPoint - spacing;
            const Vec3 q = p + Normalize(previousPoints - p) * overshoot;
            evenlySpacedPoints.push_back(q);
            tangents.push_back(Normalize(Derivative(t + overshoot / spacing)));
            distanceSinceLastEvenPoint = overshoot;
            previousPoints = q;
        }
        previousPoints = p;
    }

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
