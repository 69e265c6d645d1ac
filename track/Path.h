#pragma once
// Path segments of a road's centre line: straight pieces and quadratic Bézier corners, each
// turned into points a fixed spacing apart with one tangent per point.
#include "engine/math/Math.h"

#include <span>
#include <vector>

namespace track {

using engine::Vec3;

class Path {
public:
    // Most samples one segment takes, however long or far out it is.
    static constexpr int MAX_SAMPLES = 1 << 20;

    virtual ~Path() = default;

    virtual Vec3 GetPointAtTime(float t) const = 0;
    virtual void CalculateEvenlySpacedPoints() = 0;
    // Stores the control points and settings, then computes the points.
    virtual void Create(std::span<const Vec3> controlPoints, float spacing, float resolution);

    const std::vector<Vec3>& EvenlyPoints() const { return evenlySpacedPoints; }
    const std::vector<Vec3>& Tangents() const { return tangents; }
    const std::vector<Vec3>& Normals() const { return normals; }
    const std::vector<Vec3>& Points() const { return points; }

protected:
    float spacing = 0.2f;
    float resolution = 1;
    std::vector<Vec3> evenlySpacedPoints;
    std::vector<Vec3> tangents;
    std::vector<Vec3> normals;
    std::vector<Vec3> points{Vec3(0), Vec3(0)};
};

class LinearPath : public Path {
public:
    Vec3 GetPointAtTime(float t) const override;  // t is not clamped
    void CalculateEvenlySpacedPoints() override;
};

class CurvePath : public Path {
public:
    Vec3 GetPointAtTime(float t) const override;
    Vec3 Derivative(float t) const;
    // Needs three control points; with fewer the lists stay as they are.
    void CalculateEvenlySpacedPoints() override;

private:
    Vec3 previousPoints{0};
    float distanceSinceLastEvenPoint = 0;
};

}  // namespace track

namespace RoadCreator {
using track::CurvePath;
using track::LinearPath;
using track::Path;
}  // namespace RoadCreator

namespace RoadCreatorST {
using track::CurvePath;
using track::LinearPath;
using track::Path;
}  // namespace RoadCreatorST
