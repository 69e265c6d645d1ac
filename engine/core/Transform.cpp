/*
 * Stores a pose relative to the parent and derives the world pose from it on demand. Setters,
 * those for world values included, end up storing local values and calling MarkWorldDirty, which
 * flags the subtree and tells watchers. The next read goes through UpdateWorld, which brings the
 * ancestors up to date first; the inverse matrix has its own flag and waits until it is asked for.
 * Sibling order is that of the parent's child list or, for roots, of the scene's root list.
 */
#include "engine/core/Transform.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <algorithm>
#include <glm/gtc/matrix_inverse.hpp>

namespace engine {

Vec3 Transform::LocalEulerAngles() const { return math::EulerAngles(localRotation_); }

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkWorldDirty();
}

void Transform::SetLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    MarkWorldDirty();
}

void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkWorldDirty();
}

void Transform::SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(math::Euler(degrees)); }

void Transform::SetLocalPose(Vec3 position, Quat rotation) {
    localPosition_ = position;
    localRotation_ = glm::normalize(rotation);
    MarkWorldDirty();
}

void Transform::UpdateWorld() const {
    if (!worldDirty_) return;
    const Mat4 local = math::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        localToWorld_ = parent_->LocalToWorld() * local;
        // Built from rotations alone rather than taken from the matrix, which also holds scale and
        // possibly shear.
        worldRotation_ = glm::normalize(parent_->Rotation() * localRotation_);
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
    }
    worldDirty_ = false;
    inverseDirty_ = true;
}

const Mat4& Transform::LocalToWorld() const {
    UpdateWorld();
    return localToWorld_;
}

const Mat4& Transform::WorldToLocal() const {
    UpdateWorld();
    if (inverseDirty_) {
        worldToLocal_ = glm::inverse(localToWorld_);
        inverseDirty_ = false;
    }
    return worldToLocal_;
}

Vec3 Transform::Position() const { return Vec3(LocalToWorld()[3]); }

Quat Transform::Rotation() const {
    UpdateWorld();
    return worldRotation_;
}

Vec3 Transform::EulerAngles() const { return math::EulerAngles(Rotation()); }

// Multiplies the local scales up the chain axis by axis, ignoring rotations: an x scale of 2 under
// one of 3 gives 6. For a rotated child of an unevenly scaled parent this only approximates the
// scale in LocalToWorld.
Vec3 Transform::LossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void Transform::SetPosition(Vec3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

// From world = parent * local follows local = inverse(parent) * world.
void Transform::SetRotation(Quat q) { SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * q : q); }

void Transform::SetEulerAngles(Vec3 degrees) { SetRotation(math::Euler(degrees)); }

void Transform::SetPose(Vec3 position, Quat rotation) {
    if (parent_) {
        localPosition_ = parent_->InverseTransformPoint(position);
        localRotation_ = glm::normalize(glm::inverse(parent_->Rotation()) * rotation);
    } else {
        localPosition_ = position;
        localRotation_ = glm::normalize(rotation);
    }
    MarkWorldDirty();
}

Vec3 Transform::Forward() const { return Rotation() * math::kForward; }
Vec3 Transform::Up() const { return Rotation() * math::kUp; }
Vec3 Transform::Right() const { return Rotation() * math::kRight; }
void Transform::SetForward(Vec3 direction) { SetRotation(math::LookRotation(direction)); }

void Transform::Translate(Vec3 delta, Space space) {
    // Only rotation is applied, so scale doesn't stretch the step: a delta of length 1 moves the
    // object 1 world unit.
    if (space == Space::Self) delta = TransformDirection(delta);
    SetPosition(Position() + delta);
}

void Transform::Rotate(Vec3 eulerDegrees, Space space) {
    const Quat r = math::Euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self) SetLocalRotation(localRotation_ * r);
    else SetRotation(r * Rotation());
}

void Transform::Rotate(Vec3 axis, float degrees, Space space) {
    const Quat r = math::AngleAxis(degrees, axis);
    if (space == Space::Self) SetLocalRotation(localRotation_ * r);
    else SetRotation(r * Rotation());
}

void Transform::LookAt(Vec3 worldTarget, Vec3 worldUp) {
    const Vec3 d = worldTarget - Position();
    // A target at the object's own position gives no direction, so the rotation is kept.
    if (math::Magnitude(d) <= math::kNormalizeEpsilon) return;
    SetRotation(math::LookRotation(d, worldUp));
}

Vec3 Transform::TransformPoint(Vec3 p) const { return Vec3(LocalToWorld() * Vec4(p, 1)); }
Vec3 Transform::InverseTransformPoint(Vec3 p) const { return Vec3(WorldToLocal() * Vec4(p, 1)); }
Vec3 Transform::TransformDirection(Vec3 d) const { return Rotation() * d; }
Vec3 Transform::InverseTransformDirection(Vec3 d) const { return glm::inverse(Rotation()) * d; }
Vec3 Transform::TransformVector(Vec3 v) const { return Vec3(LocalToWorld() * Vec4(v, 0)); }
Vec3 Transform::InverseTransformVector(Vec3 v) const { return Vec3(WorldToLocal() * Vec4(v, 0)); }

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& list = parent_->children_;
    // A reverse iterator's base() lies one past its element, hence the next. In [A, B, C], C is
    // found at once and erased without shifting anything. The child must be in the list.
    list.erase(std::next(std::find(list.rbegin(), list.rend(), this)).base());  // the last child first
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
    // Read before the links change, while the old parent still defines the world pose. Reading
    // also clears the dirty flag, so the later MarkWorldDirty reaches the descendants.
    const Vec3 worldPosition = Position();
    const Quat worldRotation = Rotation();
    const Vec3 worldScale = LossyScale();
    World& world = owner_.GetWorld();

    if (parent_) DetachFromParent();
    else world.RemoveRoot(owner_);

    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
        if (owner_.GetScene() != parent->Owner().GetScene()) owner_.SetSceneRecursive(parent->Owner().GetScene());
    } else {
        world.AddRoot(owner_.GetScene() ? *owner_.GetScene() : world.EnsureActiveScene(), owner_);
    }

    if (keepWorldPose) {
        // SetPose restores only position and rotation, so scale is converted here: a world scale
        // of 6 under a parent's 2 becomes a local 3. A parent scale of zero gives 0 instead of a
        // division by zero.
        Vec3 parentScale = parent ? parent->LossyScale() : Vec3(1);
        auto safeDiv = [](float a, float b) { return b == 0 ? 0.f : a / b; };
        localScale_ = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                       safeDiv(worldScale.z, parentScale.z)};
        MarkWorldDirty();
        SetPose(worldPosition, worldRotation);
    } else {
        MarkWorldDirty();
    }
    // Comes last, since activity depends on the new ancestors.
    world.RefreshActivation(owner_);
}

Transform* Transform::GetChild(int index) const {
    return index >= 0 && index < ChildCount() ? children_[static_cast<std::size_t>(index)] : nullptr;
}

int Transform::GetSiblingIndex() const {
    if (parent_) {
        auto& list = parent_->children_;
        return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
    }
    if (Scene* s = owner_.GetScene()) {
        const auto& roots = s->Roots();
        return static_cast<int>(std::find(roots.begin(), roots.end(), &owner_) - roots.begin());
    }
    return 0;
}

namespace {
template <class T>
void MoveWithin(std::vector<T*>& list, T* item, int index) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    // The index counts positions without the item: moving A to 2 in [A, B, C, D] leaves [B, C, D]
    // and then gives [B, C, A, D]. Clamping makes a too large index mean the end.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, item);
}
}  // namespace

void Transform::SetSiblingIndex(int index) {
    if (parent_) MoveWithin(parent_->children_, this, index);
    else if (Scene* s = owner_.GetScene()) {
        // Destroyed roots still in the list would count towards the index, so they go first.
        s->DropDestroyedRoots();
        MoveWithin(s->roots_, &owner_, index);
    }
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

// Takes the first child that has each name and doesn't go back to try a namesake. An empty path
// gives this transform itself, and "A/" the same as "A".
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : current->children_)
            if (c->Owner().Name() == name) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

// SetParent takes the child out of children_, which is what ends the loop; going from the back, no
// other child shifts.
void Transform::DetachChildren() {
    while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

void Transform::AddWatcher(TransformWatcher* watcher) {
    // Up to date from here on, so the watcher hears of every later move (MarkWorldDirty).
    UpdateWorld();
    watcher->nextWatcher_ = watchers_;
    watchers_ = watcher;
}

void Transform::RemoveWatcher(TransformWatcher* watcher) {
    // Here w points at the link leading to the current watcher, so the head and later ones unlink
    // alike; an unknown watcher changes nothing.
    for (TransformWatcher** w = &watchers_; *w; w = &(*w)->nextWatcher_)
        if (*w == watcher) {
            *w = watcher->nextWatcher_;
            watcher->nextWatcher_ = nullptr;
            return;
        }
}

// Below a transform that was out of date already, every descendant is too (bringing one up to
// date brings its ancestors first) and its watchers heard of it then; they read the pose before
// they need to hear again.
void Transform::MarkWorldDirty() {
    const bool wasDirty = worldDirty_;
    worldDirty_ = true;
    // Watchers here are told even if the pose was already out of date; only the walk down to the
    // children is cut short.
    for (TransformWatcher* w = watchers_; w; w = w->nextWatcher_) w->OnWorldPoseChanged();
    if (wasDirty) return;
    for (Transform* c : children_) c->MarkWorldDirty();
}

}  // namespace engine
