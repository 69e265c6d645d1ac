#pragma once
// Triangle meshes built at run time: vertices with normals and texture coordinates, one index
// list per submesh (each drawn with its own material), bounds and blend shapes.
//
//   auto mesh = std::make_shared<Mesh>("Slab");
//   mesh->SetVertices(std::move(vertices));
//   mesh->SetTriangles(std::move(top), 0);
//   mesh->SetTriangles(std::move(walls), 1);
//   mesh->RecalculateNormals();
//   mesh->RecalculateBounds();
//
// Triangles wind clockwise seen from their front side.
#include "engine/math/Math.h"
#include "engine/render/GpuSlot.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

// An axis-aligned box.
struct Bounds {
    Vec3 center{0, 0, 0};
    Vec3 extents{0, 0, 0};  // half the size

    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    Vec3 Size() const { return extents * 2.f; }
    bool Contains(Vec3 p) const;
    void Encapsulate(Vec3 p);
    static Bounds FromMinMax(Vec3 min, Vec3 max);
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// A second set of vertex positions, kept as offsets from the mesh's own positions.
struct BlendShape {
    std::string name;
    std::vector<Vec3> deltas;
};

class Mesh {
public:
    Mesh() = default;
    explicit Mesh(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    const std::vector<Vec3>& Vertices() const { return vertices_; }
    const std::vector<Vec3>& Normals() const { return normals_; }
    const std::vector<Vec2>& Uv() const { return uv_; }
    int VertexCount() const { return static_cast<int>(vertices_.size()); }
    void SetVertices(std::vector<Vec3> vertices);
    void SetNormals(std::vector<Vec3> normals);
    void SetUv(std::vector<Vec2> uv);

    int SubMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    // Fewer submeshes drop the last lists; more add empty ones.
    void SetSubMeshCount(int count);
    // Indices in threes, one triangle each; the submesh count grows to hold the list.
    void SetTriangles(std::vector<std::uint32_t> indices, int subMesh = 0);
    const std::vector<std::uint32_t>& GetTriangles(int subMesh) const;
    int IndexCount() const;

    // Vertex normals: the area-weighted average of the normals of the triangles using each vertex.
    void RecalculateNormals();
    // The box around every vertex (zero at the origin for an empty mesh).
    void RecalculateBounds();
    const Bounds& GetBounds() const { return bounds_; }
    void SetBounds(const Bounds& bounds);

    int BlendShapeCount() const { return static_cast<int>(blendShapes_.size()); }
    // Offsets per vertex; the list must have one per vertex.
    bool AddBlendShape(std::string name, std::vector<Vec3> deltas);
    // Adds a shape reaching the given positions at full weight.
    bool AddBlendShapeTarget(std::string name, std::span<const Vec3> positions);
    const BlendShape& GetBlendShape(int index) const { return blendShapes_[static_cast<std::size_t>(index)]; }
    void ClearBlendShapes();
    // Vertex positions with shapes applied; weights run 0 to 100 (full shape) per shape, and
    // values outside that range extrapolate.
    void BlendedVertices(std::span<const float> weights, std::vector<Vec3>& out) const;

    void Clear();

    // Moves on with every change; a renderer re-uploads when it differs from what it holds.
    std::uint64_t Version() const { return version_; }
    GpuSlot& Gpu() const { return gpu_; }

private:
    void Touch() { ++version_; }

    std::string name_;
    std::vector<Vec3> vertices_;
    std::vector<Vec3> normals_;
    std::vector<Vec2> uv_;
    std::vector<std::vector<std::uint32_t>> subMeshes_;
    std::vector<BlendShape> blendShapes_;
    Bounds bounds_;
    std::uint64_t version_ = 1;
    mutable GpuSlot gpu_;
};

}  // namespace engine
