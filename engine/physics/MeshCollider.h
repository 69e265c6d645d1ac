#pragma once
// A collider made of triangles given in the object's space and scaled with the object.
//
// A concave mesh is static geometry: it blocks and triggers against the other shapes, but not
// against another concave mesh, and a rigid body does not carry it. A convex mesh is the convex
// hull of the vertices and works everywhere.
#include "engine/physics/Collider.h"

#include <memory>
#include <vector>

namespace engine {

class MeshCollider : public Collider {
    TWINRUN_COMPONENT("MeshCollider", Collider)
public:
    MeshCollider();
    ~MeshCollider() override;
    void Reflect(Reflector& r) override;  // "isTrigger", "convex", "vertices", "indices"

    // Triangles are index triples into the vertices. A faulty mesh (indices out of range or not
    // a multiple of three) is reported and leaves the collider empty.
    void SetMesh(std::vector<Vec3> vertices, std::vector<int> indices);
    const std::vector<Vec3>& Vertices() const { return vertices_; }
    const std::vector<int>& Indices() const { return indices_; }
    bool Convex() const { return convex_; }
    void SetConvex(bool convex);

    // A concave mesh gives the nearest point on its surface.
    Vec3 ClosestPoint(Vec3 position) const override;

protected:
    ColliderShape DescribeShape(Vec3 scale) const override;
    btCollisionShape* MeshShape(Vec3 scale) override;

private:
    struct BulletMesh;
    bool ValidMesh() const;
    void BuildBulletMesh();

    std::vector<Vec3> vertices_;
    std::vector<int> indices_;
    bool convex_ = false;
    bool meshDirty_ = true;
    std::unique_ptr<BulletMesh> bullet_;
};

}  // namespace engine
