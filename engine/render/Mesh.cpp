/*
 * Holds a triangle mesh in memory and works out what can be derived from it: vertex normals, an
 * enclosing box and blended positions. The setters take their lists by value, move them in and
 * call Touch, which raises the version so that a renderer can tell its copy is stale. Derived data
 * does not follow by itself: after new vertices or triangles, normals and bounds stay as they were
 * until recalculated. Blend shapes are offsets from the vertices present when they are added, so
 * the vertices have to be set first.
 */
#include "engine/render/Mesh.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace engine {

bool Bounds::Contains(Vec3 p) const {
    const Vec3 lo = Min(), hi = Max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

// Starts from the box as it is, so a default Bounds, a point at the origin, still contains the
// origin afterwards.
void Bounds::Encapsulate(Vec3 p) { *this = FromMinMax(glm::min(Min(), p), glm::max(Max(), p)); }

Bounds Bounds::FromMinMax(Vec3 min, Vec3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }

void Mesh::SetVertices(std::vector<Vec3> vertices) {
    vertices_ = std::move(vertices);
    Touch();
}

void Mesh::SetNormals(std::vector<Vec3> normals) {
    normals_ = std::move(normals);
    Touch();
}

void Mesh::SetUv(std::vector<Vec2> uv) {
    uv_ = std::move(uv);
    Touch();
}

void Mesh::SetSubMeshCount(int count) {
    subMeshes_.resize(static_cast<std::size_t>(std::max(count, 0)));
    Touch();
}

void Mesh::SetTriangles(std::vector<std::uint32_t> indices, int subMesh) {
    if (subMesh < 0) {
        log::Error("Mesh '{}': submesh index {} is negative", name_, subMesh);
        return;
    }
    if (indices.size() % 3 != 0) {
        log::Error("Mesh '{}': submesh {} has {} indices, not a multiple of 3", name_, subMesh, indices.size());
        // Integer division drops the incomplete last triangle: 7 indices become 7 / 3 * 3 = 6.
        indices.resize(indices.size() / 3 * 3);
    }
    // Setting submesh 2 on an empty mesh also creates submeshes 0 and 1, without triangles.
    if (static_cast<std::size_t>(subMesh) >= subMeshes_.size())
        subMeshes_.resize(static_cast<std::size_t>(subMesh) + 1);
    subMeshes_[static_cast<std::size_t>(subMesh)] = std::move(indices);
    Touch();
}

const std::vector<std::uint32_t>& Mesh::GetTriangles(int subMesh) const {
    // Static, so the reference returned for an index out of range outlives the call.
    static const std::vector<std::uint32_t> kNone;
    if (subMesh < 0 || static_cast<std::size_t>(subMesh) >= subMeshes_.size()) return kNone;
    return subMeshes_[static_cast<std::size_t>(subMesh)];
}

int Mesh::IndexCount() const {
    std::size_t n = 0;
    for (auto& list : subMeshes_) n += list.size();
    return static_cast<int>(n);
}

void Mesh::RecalculateNormals() {
    std::vector<Vec3> normals(vertices_.size(), Vec3{0, 0, 0});
    const auto count = static_cast<std::uint32_t>(vertices_.size());
    for (auto& list : subMeshes_) {
        for (std::size_t i = 0; i + 2 < list.size(); i += 3) {
            const std::uint32_t a = list[i], b = list[i + 1], c = list[i + 2];
            // SetTriangles does not compare indices with the vertex count, so it happens here,
            // before a vertex is read.
            if (a >= count || b >= count || c >= count) continue;
            // Clockwise seen from the front in a left-handed frame: (b - a) x (c - a) points out.
            const Vec3 n = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
            // The cross product is as long as twice the triangle's area, so adding it unnormalized
            // gives larger triangles more weight.
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    for (auto& n : normals) n = math::Normalize(n);
    normals_ = std::move(normals);
    Touch();
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
    } else {
        // Seeding with a vertex instead of zero keeps the origin out of the box of a mesh that
        // lies elsewhere.
        Vec3 lo = vertices_[0], hi = vertices_[0];
        for (const Vec3& v : vertices_) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        bounds_ = Bounds::FromMinMax(lo, hi);
    }
    Touch();
}

void Mesh::SetBounds(const Bounds& bounds) {
    bounds_ = bounds;
    Touch();
}

bool Mesh::AddBlendShape(std::string name, std::vector<Vec3> deltas) {
    if (deltas.size() != vertices_.size()) {
        log::Error("Mesh '{}': blend shape '{}' has {} offsets for {} vertices", name_, name, deltas.size(),
                   vertices_.size());
        return false;
    }
    blendShapes_.push_back({std::move(name), std::move(deltas)});
    Touch();
    return true;
}

bool Mesh::AddBlendShapeTarget(std::string name, std::span<const Vec3> positions) {
    if (positions.size() != vertices_.size()) {
        log::Error("Mesh '{}': blend shape '{}' has {} positions for {} vertices", name_, name, positions.size(),
                   vertices_.size());
        return false;
    }
    std::vector<Vec3> deltas(positions.size());
    // A vertex at x = 1 with its target at x = 3 stores 2, so weight 50 puts it at 1 + 2 * 0.5 =
    // 2.
    for (std::size_t i = 0; i < positions.size(); ++i) deltas[i] = positions[i] - vertices_[i];
    return AddBlendShape(std::move(name), std::move(deltas));
}

void Mesh::ClearBlendShapes() {
    blendShapes_.clear();
    Touch();
}

void Mesh::BlendedVertices(std::span<const float> weights, std::vector<Vec3>& out) const {
    out.assign(vertices_.begin(), vertices_.end());
    // Weights beyond the last shape are ignored, and shapes without a weight add nothing.
    const std::size_t shapes = std::min(weights.size(), blendShapes_.size());
    for (std::size_t s = 0; s < shapes; ++s) {
        const float k = weights[s] / 100.f;
        if (k == 0.f) continue;
        const auto& deltas = blendShapes_[s].deltas;
        for (std::size_t i = 0; i < out.size(); ++i) out[i] += deltas[i] * k;
    }
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    subMeshes_.clear();
    blendShapes_.clear();
    bounds_ = {};
    // The version moves on here too instead of returning to 1, so a renderer notices the emptied
    // mesh.
    Touch();
}

}  // namespace engine
