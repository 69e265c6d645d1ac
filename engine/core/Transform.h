#pragma once
// Position, rotation and scale of a scene object, relative to its parent, and the hierarchy.
#include "engine/math/Math.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;

enum class Space { Self, World };

// Told when the world pose of a watched transform (or of an ancestor) changes.
class TransformWatcher {
public:
    virtual ~TransformWatcher() = default;
    virtual void OnWorldPoseChanged() = 0;

private:
    friend class Transform;
    TransformWatcher* nextWatcher_ = nullptr;
};

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Owner() const { return owner_; }

    // Local pose.
    Vec3 LocalPosition() const { return localPosition_; }
    Quat LocalRotation() const { return localRotation_; }
    Vec3 LocalScale() const { return localScale_; }
    Vec3 LocalEulerAngles() const;
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s);
    void SetLocalEulerAngles(Vec3 degrees);
    void SetLocalPose(Vec3 position, Quat rotation);

    // World pose.
    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 EulerAngles() const;
    Vec3 LossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetEulerAngles(Vec3 degrees);
    void SetPose(Vec3 position, Quat rotation);
    const Mat4& LocalToWorld() const;
    const Mat4& WorldToLocal() const;

    Vec3 Forward() const;
    Vec3 Up() const;
    Vec3 Right() const;
    void SetForward(Vec3 direction);

    void Translate(Vec3 delta, Space space = Space::Self);
    void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
    void LookAt(Vec3 worldTarget, Vec3 worldUp = math::kUp);

    // Points carry position, rotation and scale; directions only rotation; vectors rotation and scale.
    Vec3 TransformPoint(Vec3 p) const;
    Vec3 InverseTransformPoint(Vec3 p) const;
    Vec3 TransformDirection(Vec3 d) const;
    Vec3 InverseTransformDirection(Vec3 d) const;
    Vec3 TransformVector(Vec3 v) const;
    Vec3 InverseTransformVector(Vec3 v) const;

    // Hierarchy.
    Transform* Parent() const { return parent_; }
    Transform& Root();
    void SetParent(Transform* parent, bool keepWorldPose = true);
    int ChildCount() const { return static_cast<int>(children_.size()); }
    // Room for count children, so objects parented here later allocate nothing.
    void ReserveChildren(int count) { children_.reserve(static_cast<std::size_t>(std::max(count, 0))); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too
    // A path of child names separated by '/', relative to this transform.
    Transform* Find(std::string_view path) const;
    void DetachChildren();

    void AddWatcher(TransformWatcher* watcher);
    void RemoveWatcher(TransformWatcher* watcher);

private:
    friend class SceneObject;
    friend class World;
    void MarkWorldDirty();
    void UpdateWorld() const;
    void DetachFromParent();

    SceneObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    TransformWatcher* watchers_ = nullptr;
    mutable Mat4 localToWorld_{1.f};
    mutable Mat4 worldToLocal_{1.f};  // the inverse, found when first asked for
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable bool worldDirty_ = true;
    mutable bool inverseDirty_ = true;
};

}  // namespace engine
