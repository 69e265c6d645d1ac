#pragma once
// A road piece: control points turned into a centre line 0.5 apart with curved corners, a slab
// mesh along it, and position and direction queries for a fraction of its length.
#include "track/Element.h"
#include "track/Path.h"
#include "track/TrackPart.h"

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

#include <algorithm>

#include <memory>
#include <vector>

namespace track {

// The centre line and its mesh, shared by both games' road pieces.
struct CentreLine {
    static constexpr float SPACING = 0.5f;
    static constexpr float RESOLUTION = 10;
    // Most control points a road may have, and the longest line it may make (50 km).
    static constexpr std::size_t MAX_CONTROL_POINTS = 256;
    static constexpr float MAX_LENGTH = 50000;

    std::vector<std::unique_ptr<Path>> paths;
    std::vector<Vec3> evenlySpacedPoints;
    std::vector<Vec3> tangents;
    std::vector<Vec3> normals;
    float length = 0;

    // Control points a line can be built from: at least two and a few more, each a sane coordinate.
    static bool Usable(std::span<const Vec3> points);
    // Straight runs joined by quadratic corners taking cornerFraction of each segment. False, with
    // the line left empty, for points that are not usable or that run longer than MAX_LENGTH.
    bool Build(std::span<const Vec3> points, float cornerFraction);
    // Top surface, side walls and a start cap; fills normals with the surface up-vectors.
    std::shared_ptr<engine::Mesh> CreateMesh(float halfWidth, float thickness);
};

template <class Track>
class RoadPiece : public TrackPart<Track> {
    TWINRUN_COMPONENT(Track::kRoadPiece, TrackPart<Track>)
public:
    std::vector<Vec3> points;
    float turnCurvePercent = 0.2f;
    float thickness = 5;
    static constexpr float MAX_THICKNESS = 1000;
    bool Initialized = false;
    std::vector<engine::Ref<Element<Track>>> elements;  // found at the last refresh

    void Init() override {
        CreateRoad();
        RefreshElements();
        for (auto& e : elements)
            if (e) e->Init();
        Initialized = true;
    }
    // For tools: builds the road and places the elements without initialising them.
    void InitEditor() {
        CreateRoad();
        Initialized = true;
        RefreshElements();
    }

    void CreateRoad();
    void RefreshElements();

    const CentreLine& Line() const { return line; }
    float Length() const override { return line.length; }
    bool IsAirLine() const override { return false; }
    Vec3 EndPoint() const override {
        return this->GetTransform().TransformPoint(points.empty() ? Vec3(0) : points.back());
    }
    Vec3 OutDirection() const override;
    Vec3 GetPointAtTime(float t) override;
    engine::Quat GetDirectionAtTime(float t) override;

    void Reflect(engine::Reflector& r) override {
        TrackPart<Track>::Reflect(r);
        r.Field(
            "points", points, [](const std::vector<Vec3>& p) { return CentreLine::Usable(p); },
            "must be 2 to 256 points, each coordinate finite and within 100000");
        r.Field(Track::kCornerField, turnCurvePercent, engine::Within(0.f, 1.f), "must be a fraction from 0 to 1");
        r.Field("thickness", thickness, engine::Within(0.f, MAX_THICKNESS), "must be 0 to 1000");
    }

private:
    CentreLine line;
    float segmentLength = 0;
    float percentBetweenIndices = 0;
    int indexAtTime = 0;
};

template <class Track>
void RoadPiece<Track>::CreateRoad() {
    if (!line.Build(points, engine::math::Clamp01(turnCurvePercent)))
        engine::log::Error("road piece '{}': {} control points make no usable centre line", this->Owner().Name(),
                           points.size());
    auto* holder = this->Owner().template GetComponent<engine::MeshFilter>();
    if (!holder) holder = this->Owner().template AddComponent<engine::MeshFilter>();
    holder->SetSharedMesh(line.CreateMesh(Track::HalfWidth(this->Width), thickness));
}

template <class Track>
void RoadPiece<Track>::RefreshElements() {
    if (Length() == 0) return;
    std::vector<GroupElement<Track>*> groups;
    this->Owner().GetComponentsInChildren(groups);
    for (auto* g : groups) g->Init();
    std::vector<Element<Track>*> found;
    this->Owner().GetComponentsInChildren(found);
    elements.assign(found.begin(), found.end());
    for (auto* e : found) {
        if (Track::kKeepsNegativePositions && e->Position() < 0) continue;
        const float t = engine::math::Clamp01(e->Position() / Length());
        e->GetTransform().SetPosition(GetPointAtTime(t));
        e->GetTransform().SetRotation(GetDirectionAtTime(t));
    }
}

template <class Track>
Vec3 RoadPiece<Track>::OutDirection() const {
    if (points.size() < 2) return engine::math::kForward;
    const engine::Quat r = this->GetTransform().Rotation();
    return engine::math::Normalize(r * points[points.size() - 1] - r * points[points.size() - 2]);
}

template <class Track>
Vec3 RoadPiece<Track>::GetPointAtTime(float t) {
    const auto& p = line.evenlySpacedPoints;
    const int n = static_cast<int>(p.size());
    if (n < 1) return Vec3(0);
    if (t == 1 || n == 1) return this->GetTransform().TransformPoint(p.back());
    segmentLength = 1.f / static_cast<float>(n - 1);
    // Fractions outside [0, 1] stay on the first or last segment rather than reading past the line.
    indexAtTime = std::clamp(engine::math::FloorToInt(t / segmentLength), 0, n - 2);
    percentBetweenIndices = (t - segmentLength * static_cast<float>(indexAtTime)) / segmentLength;
    const auto i = static_cast<std::size_t>(indexAtTime);
    return this->GetTransform().TransformPoint(p[i] + (p[i + 1] - p[i]) * engine::math::Clamp01(percentBetweenIndices));
}

template <class Track>
engine::Quat RoadPiece<Track>::GetDirectionAtTime(float t) {
    const auto& tangents = line.tangents;
    const auto& normals = line.normals;
    const int count = static_cast<int>(std::min(tangents.size(), normals.size()));
    if (count < 2) return this->GetTransform().Rotation();
    segmentLength = 1.f / static_cast<float>(tangents.size());
    indexAtTime = std::clamp(engine::math::CeilToInt(t / segmentLength), 0, count - 2);
    const float f = engine::math::Clamp01((t - segmentLength * static_cast<float>(indexAtTime - 1)) / segmentLength);
    const auto k = static_cast<std::size_t>(indexAtTime);
    const Vec3 tangent = engine::math::LerpUnclamped(tangents[k], tangents[k + 1], f);
    const Vec3 surfaceUp = engine::math::LerpUnclamped(normals[k], normals[k + 1], f);
    const engine::Quat r = this->GetTransform().Rotation();
    return engine::math::LookRotation(r * tangent, r * surfaceUp);
}

}  // namespace track

namespace RoadCreator {
using GroupPath = track::RoadPiece<track::BlobTrack>;
}
namespace RoadCreatorST {
using SolidRoad = track::RoadPiece<track::StiltTrack>;
using RoadPart = track::TrackPart<track::StiltTrack>;
}  // namespace RoadCreatorST
