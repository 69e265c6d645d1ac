/*
 * Keeps a mesh as plain vertex and index vectors and builds Bullet's shape from them when physics
 * asks for it. SetMesh and SetConvex mark the mesh dirty and refresh the shape at once; MeshShape
 * then rebuilds if needed and applies the scale. Bullet's triangle array reads the collider's own
 * vectors, so they must not change without such a refresh. ClosestPoint works from the vectors
 * alone and needs no built shape.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/physics/ContactBounds.h"
#include "engine/physics/Space.h"
#include "engine/physics/SweptTriangleMesh.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <limits>

namespace engine {
namespace {

// Takes the place of Bullet's larger default margin, which would hold other shapes visibly off the
// hull. ClosestPoint uses a margin of 0 instead, so it measures to the bare hull.
constexpr float kHullMargin = 0.005f;

}  // namespace

// Each shape points at the one declared before it: scaled at bvh, bvh at triangles. Members are
// destroyed in reverse order, so none outlives what it reads; keep this order.
struct MeshCollider::BulletMesh {
    std::unique_ptr<btTriangleIndexVertexArray> triangles;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
    std::unique_ptr<btScaledBvhTriangleMeshShape> scaled;
    std::unique_ptr<btConvexHullShape> hull;
    btEmptyShape empty;

    btCollisionShape* Shape() {
        if (hull) return hull.get();
        if (scaled) return scaled.get();
        return &empty;
    }
};

MeshCollider::MeshCollider() = default;

// The base destructor runs only after bullet_ is gone, so the collider has to leave physics here,
// while its shape still exists.
MeshCollider::~MeshCollider() { LeavePhysics(); }

void MeshCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    bool convex = convex_;
    r.Field("convex", convex);
    SetConvex(convex);
    std::vector<Vec3> vertices = vertices_;
    std::vector<int> indices = indices_;
    r.Field("vertices", vertices);
    r.Field("indices", indices);
    // Both lists are read before either is stored, so new vertices are never checked against old
    // indices. Unchanged lists cause no rebuild.
    if (vertices != vertices_ || indices != indices_) SetMesh(std::move(vertices), std::move(indices));
}

void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<int> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    meshDirty_ = true;
    const bool empty = vertices_.empty() && indices_.empty();
    if (!empty && !ValidMesh())
        log::Error("Mesh collider left empty: its triangles don't fit its {} vertices", vertices_.size());
    // The move above may have freed the buffers the old triangle array reads, so the rebuild can't
    // wait for the next physics step.
    RefreshShapeNow();
}

void MeshCollider::SetConvex(bool convex) {
    if (convex == convex_) return;
    convex_ = convex;
    meshDirty_ = true;
    RefreshShapeNow();
}

// A convex mesh needs only vertices and ignores the indices. Data refused as concave is still
// stored, so it can become valid after SetConvex(true). With 4 vertices, a concave mesh may use
// indices 0 to 3.
bool MeshCollider::ValidMesh() const {
    if (convex_) return !vertices_.empty();
    if (indices_.empty() || indices_.size() % 3 != 0) return false;
    const int count = static_cast<int>(vertices_.size());
    return std::all_of(indices_.begin(), indices_.end(), [count](int i) { return i >= 0 && i < count; });
}

void MeshCollider::BuildBulletMesh() {
    // The fresh BulletMesh comes before the check, so a faulty mesh still has a shape to return:
    // the empty one.
    bullet_ = std::make_unique<BulletMesh>();
    if (!ValidMesh()) return;
    auto* points = reinterpret_cast<btScalar*>(vertices_.data());
    const int vertexCount = static_cast<int>(vertices_.size());
    if (convex_) {
        bullet_->hull = std::make_unique<btConvexHullShape>(points, vertexCount, static_cast<int>(sizeof(Vec3)));
        bullet_->hull->setMargin(kHullMargin);
        return;
    }
    // Bullet copies neither list here; it keeps these pointers and strides. The hull above, in
    // contrast, copies its points.
    bullet_->triangles = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(indices_.size() / 3), indices_.data(), static_cast<int>(3 * sizeof(int)), vertexCount, points,
        static_cast<int>(sizeof(Vec3)));
    bullet_->bvh = std::make_unique<btBvhTriangleMeshShape>(bullet_->triangles.get(), true, true);
    bullet_->scaled = std::make_unique<physics::SweptTriangleMesh>(bullet_->bvh.get(), indices_.size() / 3);
}

// The dimensions stay at their defaults, as the scale reaches Bullet through MeshShape.
ColliderShape MeshCollider::DescribeShape(Vec3) const {
    ColliderShape shape;
    shape.kind = ColliderShape::Kind::Mesh;
    return shape;
}

btCollisionShape* MeshCollider::MeshShape(Vec3 scale) {
    // The caller still points at the old shape until this returns; it goes last.
    std::unique_ptr<BulletMesh> old;
    if (!bullet_ || meshDirty_) {
        old = std::move(bullet_);
        BuildBulletMesh();
        meshDirty_ = false;
    }
    // The scale is set on each call, rebuilt or not. The tree is built unscaled and wrapped, so a
    // resize doesn't need a new one.
    if (bullet_->hull) bullet_->hull->setLocalScaling(physics::ToBt(scale));
    if (bullet_->scaled) bullet_->scaled->setLocalScaling(physics::ToBt(scale));
    return bullet_->Shape();
}

Vec3 MeshCollider::ClosestPoint(Vec3 position) const {
    if (!ValidMesh()) return position;
    const Transform& t = GetTransform();
    const Vec3 scale = t.LossyScale();
    if (convex_) {
        btConvexHullShape hull(reinterpret_cast<const btScalar*>(vertices_.data()), static_cast<int>(vertices_.size()),
                               static_cast<int>(sizeof(Vec3)));
        hull.setMargin(0);
        hull.setLocalScaling(physics::ToBt(scale));
        btGjkEpaSolver2::sResults result;
        const btTransform pose(physics::ToBt(t.Rotation()), physics::ToBt(t.Position()));
        const btScalar distance = btGjkEpaSolver2::SignedDistance(physics::ToBt(position), 0, &hull, pose, result);
        // A positive distance means the position is outside, and the first witness is the hull's
        // nearest point in world space.
        return distance > 0 ? physics::ToVec3(result.witnesses[0]) : position;
    }
    Vec3 best = position;
    float bestDistance = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i + 2 < indices_.size(); i += 3) {
        const auto corner = [&](std::size_t k) {
            // Corners are taken to world space before measuring, since uneven scale would change
            // which point is nearest.
            return t.TransformPoint(vertices_[static_cast<std::size_t>(indices_[i + k])]);
        };
        const Vec3 q = physics::NearestOnTriangle(position, corner(0), corner(1), corner(2));
        const float d = glm::dot(q - position, q - position);
        if (d < bestDistance) {
            bestDistance = d;
            best = q;
        }
    }
    return best;
}

}  // namespace engine
