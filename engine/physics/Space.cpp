#include "engine/physics/Space.h"

#include "engine/core/Log.h"
#include "engine/core/MemoryPool.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/ContactBounds.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>

namespace engine::physics {
namespace {

constexpr int kColliderTag = 0;
constexpr int kBodyTag = 1;
constexpr float kBoxMargin = 0.04f;
constexpr float kMinMass = 1e-4f;
// Contacts no deeper than this count as not penetrating, which lets the push-out loop settle
// instead of chasing rounding errors.
constexpr float kPenetrationSlop = 1e-4f;
constexpr int kPushOutIterations = 4;

btTransform ObjectPose(const Transform& t) { return btTransform(ToBt(t.Rotation()), ToBt(t.Position())); }

btCollisionShape* EmplacePrimitive(ShapeStorage& storage, const ColliderShape& shape) {
    switch (shape.kind) {
        case ColliderShape::Kind::Box: {
            auto& box = storage.emplace<btBoxShape>(ToBt(shape.halfExtents));
            const Vec3 h = shape.halfExtents;
            box.setMargin(std::min(kBoxMargin, 0.5f * std::min({h.x, h.y, h.z})));
            return &box;
        }
        case ColliderShape::Kind::Sphere: return &storage.emplace<btSphereShape>(shape.radius);
        case ColliderShape::Kind::Capsule: {
            const float height = 2.f * shape.halfSegment;
            if (shape.axis == 0) return &storage.emplace<btCapsuleShapeX>(shape.radius, height);
            if (shape.axis == 2) return &storage.emplace<btCapsuleShapeZ>(shape.radius, height);
            return &storage.emplace<btCapsuleShape>(shape.radius, height);
        }
        case ColliderShape::Kind::Mesh: break;
    }
    return nullptr;
}

// Gathers what the broadphase finds around a collider.
struct CandidateCollector : btBroadphaseAabbCallback {
    explicit CandidateCollector(std::vector<ColliderEntry*>& out) : out_(out) {}
    bool process(const btBroadphaseProxy* proxy) override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* entry = static_cast<ColliderEntry*>(object->getUserPointer());
        // Switched-off colliders keep their proxy in the broadphase, and a box test there does not
        // look at filter groups, so they are dropped here.
        if (!entry->off) out_.push_back(entry);
        return true;
    }
    std::vector<ColliderEntry*>& out_;
};

// Bullet can also report points that are merely close. Only a negative distance is a real overlap,
// so shapes that just touch do not count.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    bool touching = false;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (point.getDistance() < 0) touching = true;
        return 0;
    }
};

// A lower bound on when a capsule (segment bottom-top, radius) moving by motion can touch a box
// (0 for other shapes): each face's plane that the capsule is wholly in front of keeps the box
// that far.
float BoxReachTime(const btCollisionObject& box, Vec3 bottom, Vec3 top, Vec3 motion, float radius) {
    if (box.getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) return 0;
    const btVector3 half = static_cast<const btBoxShape*>(box.getCollisionShape())->getHalfExtentsWithMargin();
    const btTransform& pose = box.getWorldTransform();
    const Vec3 p = ToVec3(pose.invXform(ToBt(bottom))), q = ToVec3(pose.invXform(ToBt(top)));
    const Vec3 m = ToVec3(pose.getBasis().transpose() * ToBt(motion));
    float earliest = 0;
    for (int axis = 0; axis < 3; ++axis)
        for (const float side : {1.f, -1.f}) {
            Vec3 normal(0);
            normal[axis] = side;
            earliest = std::max(earliest, PlaneReachTime(p, q, m, normal * half[axis], normal, radius));
        }
    return earliest;
}

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const SolidFilter& filter, const btVector3& from, const btVector3& to, const ActiveSweep& sweep)
        : ClosestConvexResultCallback(from, to), filter_(filter), sweep_(sweep) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto& other = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return ClosestConvexResultCallback::needsCollision(proxy) && filter_.Accepts(other) &&
               !(EarliestHit(other) > m_closestHitFraction);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const btVector3 normal =
            normalInWorldSpace ? result.m_hitNormalLocal
                               : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        if (!sweep_.Takes(normal)) return 1;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    // A box is hit nearer than what was found already only if the capsule reaches it sooner.
    float EarliestHit(const btCollisionObject& other) const {
        return sweep_.radius < 0 ? 0 : BoxReachTime(other, sweep_.bottom, sweep_.top, sweep_.motion, sweep_.radius);
    }

    const SolidFilter& filter_;
    const ActiveSweep& sweep_;
};

// Makes a query the active one of its kind for as long as it runs.
template <class Query>
class QueryScope {
public:
    explicit QueryScope(Query& query) : previous_(Query::current) { Query::current = &query; }
    ~QueryScope() { Query::current = previous_; }
    QueryScope(const QueryScope&) = delete;
    QueryScope& operator=(const QueryScope&) = delete;

private:
    Query* previous_;
};

// The deepest penetration of one collider into the solids around it.
struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    PenetrationCallback(const SolidFilter& filter, const btCollisionObject& self) : filter_(filter), self_(self) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto& other = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!ContactResultCallback::needsCollision(proxy) || !filter_.Accepts(other)) return false;
        if (ActivePushOut* push = ActivePushOut::current) {
            // Only penetration counts: a box out of the capsule's reach gives none.
            if (push->radius >= 0 && BoxReachTime(other, push->bottom, push->top, Vec3(0), push->radius) > 0)
                return false;
            push->testing = &other;
        }
        return true;
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const btScalar distance = point.getDistance();
        if (distance >= deepest) return 0;
        deepest = distance;
        // The normal points from the second object towards the first.
        outward = a->getCollisionObject() == &self_ ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
        return 0;
    }

    const SolidFilter& filter_;
    const btCollisionObject& self_;
    // Starts at the slop rather than at zero, so shallower contacts never set outward and an
    // unchanged value means nothing to resolve.
    btScalar deepest = -kPenetrationSlop;
    btVector3 outward{0, 0, 0};
};

}  // namespace

const ActiveSweep* ActiveSweep::current = nullptr;
ActivePushOut* ActivePushOut::current = nullptr;

void* ColliderEntry::operator new(std::size_t bytes) { return pool::AllocateOrThrow(bytes); }

void ColliderEntry::operator delete(void* block) noexcept { pool::Release(block); }

// ---- filters ----

SolidFilter::SolidFilter(const Space& space, const ColliderEntry& self) : space_(space), self_(self) {}

// Decides what a sweep or push-out of this collider may hit. The hierarchy test goes one way:
// solids on children of the mover are passed over, those on its parents still count.
// SolidDispatcher tests both ways.
bool SolidFilter::Accepts(const btCollisionObject& other) const {
    if (&other == &self_.solid) return false;
    const SceneObject& mine = self_.collider->Owner();
    const SceneObject& theirs = Space::OwnerOf(other);
    if (!space_.LayersCollide(mine.Layer(), theirs.Layer())) return false;
    return !theirs.GetTransform().IsChildOf(mine.GetTransform());
}

// Bullet asks this for overlapping pairs during the step. Layers and parents are read afresh, so a
// change to either works without touching the broadphase.
bool Space::SolidDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    if (!btCollisionDispatcher::needsCollision(a, b)) return false;
    const SceneObject& oa = OwnerOf(*a);
    const SceneObject& ob = OwnerOf(*b);
    if (!space_.LayersCollide(oa.Layer(), ob.Layer())) return false;
    // A body never collides with the colliders of its own hierarchy.
    return !oa.GetTransform().IsChildOf(ob.GetTransform()) && !ob.GetTransform().IsChildOf(oa.GetTransform());
}

SceneObject& Space::OwnerOf(const btCollisionObject& object) {
    if (object.getUserIndex() == kBodyTag)
        return static_cast<const BodyEntry*>(object.getUserPointer())->rigidbody->Owner();
    return static_cast<const ColliderEntry*>(object.getUserPointer())->collider->Owner();
}

// ---- the spaces ----

Space::Space()
    : gravity_(Physics::kDefaultGravity),
      sensorDispatcher_(&config_),
      sensorBroadphase_(&sensorPairs_),
      sensorWorld_(&sensorDispatcher_, &sensorBroadphase_, &config_),
      solidDispatcher_(&config_, *this),
      solidWorld_(&solidDispatcher_, &solidBroadphase_, &solver_, &config_) {
    layerMasks_.fill(~0u);
    // Sensors are only ever queried; nothing pairs them up behind our back.
    sensorBroadphase_.m_deferedcollide = true;
    sensorWorld_.setForceUpdateAllAabbs(false);
    solidWorld_.setForceUpdateAllAabbs(false);
    solidWorld_.setGravity(ToBt(gravity_));
    moved_.reserve(256);
    detecting_.reserve(256);
    candidates_.reserve(256);
    pairs_.reserve(256);
    freePairs_.reserve(256);
    notices_.reserve(256);
    bodies_.reserve(32);
    movedBodies_.reserve(32);
}

Space::~Space() {
    for (auto& b : bodyEntries_)
        if (b->rigidbody) RemoveBody(*b->rigidbody);
    dissolving_ = true;
    for (auto& e : entries_)
        if (e->collider) Release(*e->collider);
    DropFromBullet();
}

// Bullet's worlds would take each object out of their broadphase trees one by one as they end,
// rebalancing the trees each time. The trees go whole instead: each object's broadphase proxy is
// freed (a dbvt broadphase makes them with btAlignedAlloc) and the worlds forget their objects,
// so the broadphases' destructors free the tree nodes in one walk.
void Space::DropFromBullet() {
    btOverlappingPairCache* solidPairs = solidBroadphase_.getOverlappingPairCache();
    btBroadphasePairArray& pairs = solidPairs->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) solidPairs->cleanOverlappingPair(pairs[i], &solidDispatcher_);
    for (auto& e : entries_)
        for (btCollisionObject* object : {&e->sensor, &e->solid}) {
            if (btBroadphaseProxy* proxy = object->getBroadphaseHandle()) btAlignedFree(proxy);
            object->setBroadphaseHandle(nullptr);
        }
    sensorWorld_.getCollisionObjectArray().clear();
    solidWorld_.getCollisionObjectArray().clear();
}

void Space::SetGravity(Vec3 gravity) {
    gravity_ = gravity;
    // Bullet passes the new value on to active bodies except those flagged
    // BT_DISABLE_WORLD_GRAVITY, so a body with gravity off keeps its zero.
    solidWorld_.setGravity(ToBt(gravity));
}

void Space::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        log::Error("Layer collision {} with {} ignored: layers run from 0 to 31", a, b);
        return;
    }
    // The table is kept symmetric, so LayersCollide gives the same answer in either order.
    // Switching off 2 with 5 clears bit 5 in mask 2 and bit 2 in mask 5.
    const auto set = [collide](std::uint32_t& mask, int bit) {
        mask = collide ? mask | (1u << bit) : mask & ~(1u << bit);
    };
    set(layerMasks_[a], b);
    set(layerMasks_[b], a);
}

// ---- the broadphase trees ----

namespace {
// Bullet puts a new leaf beside the nearest one, so colliders added in a row (as levels lay out
// their elements along the road) chain up as deep as the row is long. A leaf deeper than this
// asks for a rebuild.
int BalancedDepthLimit(int leaves) { return 2 * static_cast<int>(std::bit_width(static_cast<unsigned>(leaves))) + 4; }

int Depth(const btDbvt& tree) { return tree.m_root ? btDbvt::maxdepth(tree.m_root) : 0; }

// A rebuild splits the leaves top-down into groups of at most this many and joins each group
// bottom-up: larger groups make tighter trees (fewer nodes visited by a query) but cost the cube
// of their size.
constexpr int kBottomUpLeaves = 16;

// A load adding a long row would chain it whole before the next step: a leaf this much deeper than
// balanced rebuilds at once. The bound grows as the square root of a rebuild's cost, which keeps
// the walks down the chain and the rebuilds alike at about that much per collider.
int TooDeepToWait(int leaves) {
    const auto n = static_cast<unsigned>(leaves);
    return BalancedDepthLimit(leaves) + static_cast<int>(std::sqrt(static_cast<float>(n * std::bit_width(n))));
}

// How deep an object just added sits in its tree (where Bullet puts new objects), counted up to
// one past the bound: the walk costs what the insert did.
int LandingDepth(const btCollisionObject& object, int bound) {
    int depth = 0;
    for (const btDbvtNode* node = static_cast<const btDbvtProxy*>(object.getBroadphaseHandle())->leaf;
         node && depth <= bound; node = node->parent)
        ++depth;
    return depth;
}

void Rebuild(btDbvtBroadphase& broadphase) {
    for (btDbvt& tree : broadphase.m_sets)
        if (tree.m_root) tree.optimizeTopDown(kBottomUpLeaves);
}
}  // namespace

int Space::BroadphaseDepth() const {
    int depth = 0;
    for (const btDbvtBroadphase* broadphase : {&sensorBroadphase_, &solidBroadphase_})
        for (const btDbvt& tree : broadphase->m_sets) depth = std::max(depth, Depth(tree));
    return depth;
}

// Objects are added at load, where a rebuild may allocate; a step rebuilds only after additions.
void Space::NoteAdded(const btCollisionObject& object, btDbvtBroadphase& broadphase, bool& rebalance) {
    const int leaves = broadphase.m_sets[0].m_leaves;
    const int depth = LandingDepth(object, TooDeepToWait(leaves));
    if (depth > TooDeepToWait(leaves)) {
        Rebuild(broadphase);
        rebalance = false;
    } else if (depth > BalancedDepthLimit(leaves)) {
        rebalance = true;
    }
}

// The solid world's own step moves objects at rest into the broadphase's second tree, one by one
// in the order they came: that can chain the tree as adding them did.
void Space::NoteFixedSolids() {
    const btDbvt& fixed = solidBroadphase_.m_sets[1];
    if (fixed.m_leaves == fixedSolids_) return;
    fixedSolids_ = fixed.m_leaves;
    if (Depth(fixed) > BalancedDepthLimit(fixed.m_leaves)) rebalanceSolids_ = true;
}

// A rebuild makes new inner nodes, so it waits for the step after colliders landed deep (the step
// after a load); a step that added nothing rebuilds nothing.
void Space::Rebalance() {
    if (rebalanceSensors_) Rebuild(sensorBroadphase_);
    if (rebalanceSolids_) Rebuild(solidBroadphase_);
    rebalanceSensors_ = rebalanceSolids_ = false;
}

// ---- colliders ----

namespace {
// Touching pairs a collider's list holds before it grows: a body part among a few elements.
constexpr std::size_t kPairsPerEntry = 8;
}  // namespace

// Entries are held by pointer and reused, so their addresses stay valid for Bullet's user
// pointers, the queues and the pairs while entries_ grows.
ColliderEntry& Space::AcquireEntry() {
    if (freeEntries_.empty()) {
        entries_.push_back(std::make_unique<ColliderEntry>());
        freeEntries_.reserve(entries_.size());  // freeing an entry never grows the list
        entries_.back()->pairs.reserve(kPairsPerEntry);
        // Ids start at 1 and stay with the entry through reuse. They are unique, which
        // QueryOverlaps needs to decide which of two moved colliders handles their pair.
        entries_.back()->id = static_cast<std::uint32_t>(entries_.size());
        entries_.back()->space = this;
        return *entries_.back();
    }
    ColliderEntry* e = freeEntries_.back();
    freeEntries_.pop_back();
    return *e;
}

namespace {
// Nothing in a broadphase pairs with or reports an object in no group that accepts none.
void SetFilter(btCollisionObject& object, int group, int mask) {
    // The object must already be in a world, since the proxy exists only there. Changing the
    // filter does not remove pairs that were formed earlier.
    btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    proxy->m_collisionFilterGroup = group;
    proxy->m_collisionFilterMask = mask;
}

constexpr int kSensorGroup = btBroadphaseProxy::SensorTrigger;
constexpr int kSensorMask = btBroadphaseProxy::AllFilter;
constexpr int kSolidGroup = btBroadphaseProxy::StaticFilter;
// Static solids accept everything but the static group, so two of them never form a pair.
constexpr int kSolidMask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
}  // namespace

void Space::Add(Collider& collider) {
    if (ColliderEntry* kept = collider.kept_) {
        // Kept objects serve when the collider is still what they were made for.
        if (kept->isTrigger == collider.IsTrigger() && (kept->isTrigger || !BodyOn(collider.Owner()))) {
            SwitchOn(*kept);
            return;
        }
        Release(collider);
    }
    ColliderEntry& e = AcquireEntry();
    ++liveColliders_;
    e.collider = &collider;
    e.isTrigger = collider.IsTrigger();
    collider.entry_ = &e;
    RebuildShape(e, collider.GetTransform().LossyScale());

    const btTransform pose = PoseOf(e);
    e.sensor.setWorldTransform(pose);
    e.sensor.setUserPointer(&e);
    e.sensor.setUserIndex(kColliderTag);
    e.sensor.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    sensorWorld_.addCollisionObject(&e.sensor, kSensorGroup, kSensorMask);
    NoteAdded(e.sensor, sensorBroadphase_, rebalanceSensors_);

    e.solid.setWorldTransform(pose);
    e.solid.setUserPointer(&e);
    e.solid.setUserIndex(kColliderTag);
    if (!e.isTrigger) {
        if (BodyEntry* body = BodyOn(collider.Owner())) AttachToBody(e, *body);
        else AddSolid(e);
    }
    collider.GetTransform().AddWatcher(&collider);
    Queue(e);
}

void Space::Remove(Collider& collider) {
    ColliderEntry& e = *collider.entry_;
    if (e.body) return Release(collider);
    DropPairs(e);
    Unqueue(e);
    e.queued = e.poseDirty = false;
    collider.GetTransform().RemoveWatcher(&collider);
    SetFilter(e.sensor, 0, 0);
    if (e.inSolidWorld) {
        solidBroadphase_.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(e.solid.getBroadphaseHandle(),
                                                                                          &solidDispatcher_);
        SetFilter(e.solid, 0, 0);
    }
    e.off = true;
    collider.entry_ = nullptr;
    collider.kept_ = &e;
    --liveColliders_;
}

void Space::Keep(Collider& collider) {
    Add(collider);
    ColliderEntry& e = *collider.entry_;
    if (e.body) return Release(collider);
    Unqueue(e);
    Remove(collider);
}

// Undoes Remove: the filters are restored and the entry is queued, so its overlaps are found as
// for a new collider.
void Space::SwitchOn(ColliderEntry& e) {
    Collider& collider = *e.collider;
    e.off = false;
    collider.kept_ = nullptr;
    collider.entry_ = &e;
    ++liveColliders_;
    SetFilter(e.sensor, kSensorGroup, kSensorMask);
    if (e.inSolidWorld) SetFilter(e.solid, kSolidGroup, kSolidMask);
    collider.GetTransform().AddWatcher(&collider);
    // Settings and pose may have changed while it was off.
    e.shapeDirty = true;
    MarkMoved(e);
}

void Space::Release(Collider& collider) {
    if (ColliderEntry* kept = collider.kept_) {
        collider.kept_ = nullptr;
        return FreeEntry(*kept);
    }
    ColliderEntry& e = *collider.entry_;
    DropPairs(e);
    Unqueue(e);
    if (e.body) DetachFromBody(e);
    collider.GetTransform().RemoveWatcher(&collider);
    collider.entry_ = nullptr;
    --liveColliders_;
    FreeEntry(e);
}

void Space::FreeEntry(ColliderEntry& e) {
    e.collider = nullptr;
    if (dissolving_) return;  // its Bullet objects leave with the rest
    if (e.inSolidWorld) RemoveSolid(e);
    sensorWorld_.removeCollisionObject(&e.sensor);
    e.shape = nullptr;
    e.storage.emplace<std::monostate>();
    e.built = {};
    e.builtScale = Vec3(0);
    e.isTrigger = e.queued = e.poseDirty = e.shapeDirty = e.off = false;
    e.movedStamp = 0;
    freeEntries_.push_back(&e);
}

void Space::Queue(ColliderEntry& entry) {
    if (entry.queued) return;
    entry.queued = true;
    entry.movedSlot = static_cast<std::uint32_t>(moved_.size());
    moved_.push_back(&entry);
}

// Leaves a gap in the moved list rather than closing it, so taking many colliders out of a long
// list costs what each takes; the step skips the gaps.
void Space::Unqueue(ColliderEntry& entry) {
    if (!entry.queued) return;
    entry.queued = false;
    moved_[entry.movedSlot] = nullptr;
}

void Space::MarkMoved(ColliderEntry& entry) {
    entry.poseDirty = true;
    Queue(entry);
}

void Space::MarkShapeChanged(ColliderEntry& entry) {
    entry.shapeDirty = true;
    Queue(entry);
}

// Rebuilds at once instead of at the next sync, including the body's compound and mass. The entry
// is still marked as moved so that its bounds and overlaps are brought up to date.
void Space::RefreshShape(ColliderEntry& entry) {
    RebuildShape(entry, entry.collider->GetTransform().LossyScale());
    if (entry.body) {
        RebuildCompound(*entry.body);
        UpdateMass(*entry.body);
    }
    MarkMoved(entry);
}

btTransform Space::PoseOf(const ColliderEntry& entry) const {
    const Transform& t = entry.collider->GetTransform();
    const Quat rotation = t.Rotation();
    // The centre turns with the object even when the shape itself stays upright. With centre
    // (0,1,0), an object at (5,0,0) turned 90 degrees about z puts the shape at (4,0,0).
    const Vec3 position = t.Position() + rotation * entry.built.center;
    return btTransform(ToBt(entry.built.upright ? math::kIdentity : rotation), ToBt(position));
}

void Space::RebuildShape(ColliderEntry& e, Vec3 scale) {
    const ColliderShape shape = e.collider->DescribeShape(scale);
    btCollisionShape* const old = e.shape;
    const int oldType = old ? old->getShapeType() : -1;
    if (shape.kind == ColliderShape::Kind::Mesh) e.shape = e.collider->MeshShape(scale);
    else if (!old || !(shape == e.built)) e.shape = EmplacePrimitive(e.storage, shape);
    e.built = shape;
    e.builtScale = scale;
    e.sensor.setCollisionShape(e.shape);
    e.solid.setCollisionShape(e.shape);
    if (e.inSolidWorld && old && oldType != e.shape->getShapeType())
        solidBroadphase_.getOverlappingPairCache()->cleanProxyFromPairs(e.solid.getBroadphaseHandle(),
                                                                        &solidDispatcher_);
    if (e.body) {
        e.body->shapeDirty = true;
        QueueBody(*e.body);
    }
}

void Space::SyncCollider(ColliderEntry& e) {
    const Vec3 scale = e.collider->GetTransform().LossyScale();
    // Comparing scales catches a scaled transform that was only reported as moved. The pose must
    // follow, as it depends on the new centre.
    if (e.shapeDirty || scale != e.builtScale) RebuildShape(e, scale);
    const btTransform pose = PoseOf(e);
    e.sensor.setWorldTransform(pose);
    sensorWorld_.updateSingleAabb(&e.sensor);
    // The solid of a collider in a body is not in the world; only its sensor follows the transform
    // here.
    if (e.inSolidWorld) {
        e.solid.setWorldTransform(pose);
        solidWorld_.updateSingleAabb(&e.solid);
    }
    e.poseDirty = e.shapeDirty = false;
}

void Space::AddSolid(ColliderEntry& e) {
    e.solid.setWorldTransform(PoseOf(e));
    e.solid.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    // Static solids are updated only when they move, never by the world's own step.
    e.solid.forceActivationState(ISLAND_SLEEPING);
    solidWorld_.addCollisionObject(&e.solid, kSolidGroup, kSolidMask);
    NoteAdded(e.solid, solidBroadphase_, rebalanceSolids_);
    e.inSolidWorld = true;
}

void Space::RemoveSolid(ColliderEntry& e) {
    solidWorld_.removeCollisionObject(&e.solid);
    e.inSolidWorld = false;
}

void Space::SyncPending() {
    for (std::size_t i = 0; i < moved_.size(); ++i) {
        ColliderEntry* e = moved_[i];
        if (e && (e->poseDirty || e->shapeDirty)) SyncCollider(*e);
    }
    for (BodyEntry* body : movedBodies_) SyncBody(*body);
    movedBodies_.clear();
}

// ---- bodies ----

namespace {
// Colliders a body's list holds before it grows.
constexpr std::size_t kCollidersPerBody = 4;
}  // namespace

BodyEntry& Space::NewBody() {
    bodyEntries_.push_back(std::make_unique<BodyEntry>());
    // Room for each body there is, so RemoveBody can put one back without allocating.
    freeBodies_.reserve(bodyEntries_.size());
    bodyEntries_.back()->space = this;
    bodyEntries_.back()->colliders.reserve(kCollidersPerBody);
    return *bodyEntries_.back();
}

BodyEntry& Space::AcquireBody() {
    if (freeBodies_.empty()) return NewBody();
    BodyEntry* b = freeBodies_.back();
    freeBodies_.pop_back();
    return *b;
}

// Builds a body entry ahead of use; a later AddBody takes it from the free list instead of
// allocating.
void Space::KeepBody() { freeBodies_.push_back(&NewBody()); }

BodyEntry* Space::BodyOn(const SceneObject& object) const {
    for (auto& c : object.Components())
        if (auto* rb = ComponentCast<Rigidbody>(c.get()); rb && rb->entry_) return rb->entry_;
    return nullptr;
}

// The solid must not be in the world by itself. A concave shape still joins the list, and
// RebuildCompound leaves it out; that way RemoveBody can turn it back into a static solid.
void Space::AttachToBody(ColliderEntry& e, BodyEntry& body) {
    if (e.shape && e.shape->isConcave())
        log::Warning("'{}': a rigid body can't carry a concave mesh collider; it stays out of the body",
                     e.collider->Owner().Name());
    e.body = &body;
    body.colliders.push_back(&e);
    body.shapeDirty = true;
    QueueBody(body);
}

// Does not put the solid back into the world. RemoveBody does that itself for the colliders it
// lets go.
void Space::DetachFromBody(ColliderEntry& e) {
    BodyEntry& body = *e.body;
    std::erase(body.colliders, &e);
    e.body = nullptr;
    body.shapeDirty = true;
    QueueBody(body);
}

void Space::AddBody(Rigidbody& rigidbody) {
    BodyEntry& b = AcquireBody();
    b.rigidbody = &rigidbody;
    rigidbody.entry_ = &b;
    for (auto& c : rigidbody.Owner().Components()) {
        auto* collider = ComponentCast<Collider>(c.get());
        if (!collider || !collider->entry_) continue;
        ColliderEntry& e = *collider->entry_;
        if (e.isTrigger || e.body) continue;
        if (e.inSolidWorld) RemoveSolid(e);
        e.body = &b;
        b.colliders.push_back(&e);
    }
    RebuildCompound(b);

    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &b.compound);
    btRigidBody& body = b.body.emplace(info);
    body.setUserPointer(&b);
    body.setUserIndex(kBodyTag);
    const btTransform pose = ObjectPose(rigidbody.GetTransform());
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    bodies_.push_back(&b);
    ApplyBodySettings(b);
    if (b.dynamic) {
        body.setLinearVelocity(ToBt(rigidbody.velocity_));
        body.setAngularVelocity(ToBt(rigidbody.angularVelocity_));
    }
    rigidbody.GetTransform().AddWatcher(&rigidbody);
}

void Space::RemoveBody(Rigidbody& rigidbody) {
    BodyEntry& b = *rigidbody.entry_;
    btRigidBody& body = *b.body;
    // Saved so that a body put back into physics carries on with the speed it had.
    rigidbody.velocity_ = ToVec3(body.getLinearVelocity());
    rigidbody.angularVelocity_ = ToVec3(body.getAngularVelocity());
    solidWorld_.removeRigidBody(&body);
    // The colliders stay in physics without their body, as static solids at their current pose.
    for (ColliderEntry* e : b.colliders) {
        e->body = nullptr;
        AddSolid(*e);
    }
    b.colliders.clear();
    // With no colliders left this empties the compound, so a free entry keeps no pointers to their
    // shapes.
    RebuildCompound(b);
    b.body.reset();
    std::erase(bodies_, &b);
    if (b.queued) std::erase(movedBodies_, &b);
    rigidbody.GetTransform().RemoveWatcher(&rigidbody);
    rigidbody.entry_ = nullptr;

    b.rigidbody = nullptr;
    b.queued = b.poseDirty = b.shapeDirty = b.dynamic = false;
    freeBodies_.push_back(&b);
}

void Space::QueueBody(BodyEntry& body) {
    if (body.queued) return;
    body.queued = true;
    movedBodies_.push_back(&body);
}

void Space::MarkBodyMoved(BodyEntry& body) {
    body.poseDirty = true;
    QueueBody(body);
}

// The children are offset by their centre but not turned, so the compound shares the object's own
// position and rotation, which ObjectPose supplies.
void Space::RebuildCompound(BodyEntry& b) {
    while (b.compound.getNumChildShapes() > 0) b.compound.removeChildShapeByIndex(b.compound.getNumChildShapes() - 1);
    for (const ColliderEntry* e : b.colliders)
        if (e->shape && e->shape->isConvex())
            b.compound.addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(e->built.center)), e->shape);
    // Removing children by index leaves the old bounds in place and adding only widens them, so a
    // shrunken body needs this to lose its former size.
    b.compound.recalculateLocalAabb();
    b.shapeDirty = false;
}

void Space::UpdateMass(BodyEntry& b) {
    const Rigidbody& rb = *b.rigidbody;
    // Bullet takes mass zero as immovable. That suits a kinematic body, but a dynamic one set to 0
    // is raised to 0.0001 so that it still falls.
    const float mass = rb.IsKinematic() ? 0.f : std::max(rb.Mass(), kMinMass);
    btVector3 inertia(0, 0, 0);
    // Without child shapes the inertia stays zero, which Bullet treats as unable to turn: such a
    // body falls but contacts and torques don't rotate it.
    if (mass > 0 && b.compound.getNumChildShapes() > 0) b.compound.calculateLocalInertia(mass, inertia);
    b.body->setMassProps(mass, inertia);
    b.body->updateInertiaTensor();
}

void Space::ApplyBodySettings(BodyEntry& b) {
    btRigidBody& body = *b.body;
    const Rigidbody& rb = *b.rigidbody;
    // Bullet chooses the filter group and its list of moving bodies when a body is added, so a
    // switch between kinematic and dynamic needs removing and adding again.
    if (body.isInWorld()) solidWorld_.removeRigidBody(&body);

    const bool kinematic = rb.IsKinematic();
    // Comes before the flags are read, because setting the mass also sets or clears Bullet's
    // static flag.
    UpdateMass(b);
    const int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(kinematic ? flags | btCollisionObject::CF_KINEMATIC_OBJECT : flags);
    // Bullet scales the velocity by (1 - drag) to the power of dt, so drag 0.5 halves it each
    // second whatever the step length, and drag 1 stops it at once.
    body.setDamping(math::Clamp01(rb.Drag()), math::Clamp01(rb.AngularDrag()));
    const bool gravity = rb.UseGravity() && !kinematic;
    body.setFlags(gravity ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (!kinematic && !b.dynamic) {
        // A body let go starts from rest rather than from whatever its kinematic motion left.
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    }
    b.dynamic = !kinematic;

    solidWorld_.addRigidBody(&body);
    // Adding a flagged body does not touch its gravity, so a value from before the switch would go
    // on pulling it.
    if (!gravity) body.setGravity(btVector3(0, 0, 0));
    // Must follow the add, which puts a body of zero mass to sleep; Bullet works out no velocity
    // for a sleeping kinematic body. Dynamic bodies never fall asleep either.
    body.forceActivationState(DISABLE_DEACTIVATION);
}

void Space::SyncBody(BodyEntry& b) {
    if (b.shapeDirty) {
        RebuildCompound(b);
        UpdateMass(b);
    }
    if (b.poseDirty) {
        btRigidBody& body = *b.body;
        const btTransform pose = ObjectPose(b.rigidbody->GetTransform());
        body.setWorldTransform(pose);
        // Bullet derives a kinematic body's velocity from the gap between these two transforms, so
        // the old one is left for it: 0.1 m in a step of 0.02 s pushes others at 5 m/s. A dynamic
        // body is simply placed, and the move adds no speed.
        if (b.dynamic) body.setInterpolationWorldTransform(pose);
        solidWorld_.updateSingleAabb(&body);
    }
    b.poseDirty = false;
    b.queued = false;
}

bool Space::AnyDynamicBody() const {
    return std::any_of(bodies_.begin(), bodies_.end(), [](const BodyEntry* b) { return b->dynamic; });
}

void Space::WriteBackBodies() {
    for (BodyEntry* b : bodies_) {
        if (!b->dynamic) continue;
        const btTransform& pose = b->body->getWorldTransform();
        // Set only while SetPose runs, so code called from there can tell this write from an
        // outside move of the object.
        writing_ = b;
        b->rigidbody->GetTransform().SetPose(ToVec3(pose.getOrigin()), ToQuat(pose.getRotation()));
        writing_ = nullptr;
    }
}

// ---- the step ----

void Space::Step(float dt) {
    Rebalance();
    SyncPending();
    if (AnyDynamicBody()) {
        solidWorld_.stepSimulation(dt, 0);
        NoteFixedSolids();
        Rebalance();
        WriteBackBodies();
        SyncPending();
    }
    DetectTriggers();
    DeliverNotices();
}

// ---- triggers ----

void Space::DetectTriggers() {
    if (moved_.empty()) return;
    if (++stamp_ == 0) stamp_ = 1;
    std::swap(moved_, detecting_);
    std::erase(detecting_, nullptr);
    for (ColliderEntry* e : detecting_) {
        e->queued = false;
        e->movedStamp = stamp_;
    }
    for (ColliderEntry* e : detecting_) QueryOverlaps(*e);
    for (ColliderEntry* e : detecting_) FindExits(*e);
    detecting_.clear();
}

void Space::QueryOverlaps(ColliderEntry& e) {
    const btBroadphaseProxy* proxy = e.sensor.getBroadphaseHandle();
    candidates_.clear();
    CandidateCollector collect(candidates_);
    sensorBroadphase_.aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, collect);

    const SceneObject& owner = e.collider->Owner();
    MarkPartners(e);
    std::size_t entering = 0;  // the new partners, gathered at the front of the candidates
    for (ColliderEntry* q : candidates_) {
        if (q == &e) continue;
        if (q->movedStamp == stamp_ && q->id < e.id) continue;  // its own query covers the pair
        if (!e.isTrigger && !q->isTrigger) continue;
        const SceneObject& other = q->collider->Owner();
        if (&other == &owner || !LayersCollide(owner.Layer(), other.Layer())) continue;
        const btBroadphaseProxy* theirs = q->sensor.getBroadphaseHandle();
        if (!TestAabbAgainstAabb2(proxy->m_aabbMin, proxy->m_aabbMax, theirs->m_aabbMin, theirs->m_aabbMax)) continue;
        if (!ShapesOverlap(e, *q)) continue;
        if (TouchingPair* pair = MarkedPair(*q)) pair->seen = stamp_;
        else candidates_[entering++] = q;
    }
    // The tree's shape decides the order candidates are found in; new pairs (and so their enter
    // and exit notices) follow the entries' order instead.
    const auto newPartners = std::span(candidates_).first(entering);
    std::sort(newPartners.begin(), newPartners.end(),
              [](const ColliderEntry* a, const ColliderEntry* b) { return a->id < b->id; });
    for (ColliderEntry* q : newPartners) {
        AddPair(e, *q);
        notices_.push_back({Ref<Collider>(e.collider), Ref<Collider>(q->collider), true});
    }
}

void Space::FindExits(ColliderEntry& e) {
    // Backwards: removing a pair moves the last slot into the freed one.
    for (std::size_t i = e.pairs.size(); i-- > 0;) {
        const std::uint32_t index = e.pairs[i];
        const TouchingPair& pair = pairs_[index];
        if (pair.seen == stamp_) continue;
        // Recorded before RemovePair, which clears the pair. That call also takes it off the other
        // collider's list, so one separation gives one notice.
        notices_.push_back({Ref<Collider>(pair.a->collider), Ref<Collider>(pair.b->collider), false});
        RemovePair(index);
    }
}

bool Space::ShapesOverlap(ColliderEntry& a, ColliderEntry& b) {
    OverlapCallback overlap;
    sensorWorld_.contactPairTest(&a.sensor, &b.sensor, overlap);
    return overlap.touching;
}

// Tells each collider entry touches which pair they share, so that each candidate of the query
// finds its pair at once: a query costs the entry's pairs plus its candidates.
void Space::MarkPartners(const ColliderEntry& entry) {
    ++query_;
    for (std::uint32_t index : entry.pairs) {
        const TouchingPair& pair = pairs_[index];
        ColliderEntry& partner = pair.a == &entry ? *pair.b : *pair.a;
        partner.partnerOf = query_;
        partner.partnerPair = index;
    }
    triggerWork_ += entry.pairs.size();
}

// The pair of the entry being queried with partner, or null when they don't touch yet.
TouchingPair* Space::MarkedPair(const ColliderEntry& partner) {
    return partner.partnerOf == query_ ? &pairs_[partner.partnerPair] : nullptr;
}

void Space::AddPair(ColliderEntry& a, ColliderEntry& b) {
    std::uint32_t index;
    if (freePairs_.empty()) {
        index = static_cast<std::uint32_t>(pairs_.size());
        pairs_.emplace_back();
    } else {
        index = freePairs_.back();
        freePairs_.pop_back();
    }
    pairs_[index] = {&a, &b, static_cast<std::uint32_t>(a.pairs.size()), static_cast<std::uint32_t>(b.pairs.size()),
                     stamp_};
    a.pairs.push_back(index);
    b.pairs.push_back(index);
}

void Space::RemovePair(std::uint32_t index) {
    TouchingPair& pair = pairs_[index];
    RemoveSlot(*pair.a, pair.slotA);
    RemoveSlot(*pair.b, pair.slotB);
    pair = {};
    freePairs_.push_back(index);
}

// Fills the gap with the last index, so removal needs no search or shifting. Taking slot 0 from
// [4, 9, 6] gives [6, 9], and pair 6 is told it now sits in slot 0. If the slot is the last one,
// it is written onto itself and dropped.
void Space::RemoveSlot(ColliderEntry& entry, std::uint32_t slot) {
    const std::uint32_t last = entry.pairs.back();
    entry.pairs[slot] = last;
    TouchingPair& moved = pairs_[last];
    if (moved.a == &entry) moved.slotA = slot;
    else moved.slotB = slot;
    entry.pairs.pop_back();
}

void Space::DropPairs(ColliderEntry& entry) {
    while (!entry.pairs.empty()) RemovePair(entry.pairs.back());
}

void Space::DeliverNotices() {
    for (std::size_t i = 0; i < notices_.size(); ++i) {
        // Copied and reached by index, so no reference into the list is held while callbacks run.
        const TriggerNotice notice = notices_[i];
        Notify(notice.a, notice.b, notice.enter);
        Notify(notice.b, notice.a, notice.enter);
    }
    notices_.clear();
}

void Space::Notify(const Ref<Collider>& receiver, const Ref<Collider>& other, bool enter) {
    const Collider* first = receiver.Get();
    if (!first) return;
    const auto& listeners = first->Owner().TriggerListeners();
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        ++triggerWork_;
        // A notice before this one may have switched either collider off.
        Collider* self = receiver.Get();
        Collider* them = other.Get();
        if (!self || !them || !self->IsInPhysics() || !them->IsInPhysics() || self->IsDestroying() ||
            them->IsDestroying())
            return;
        Component& c = *listeners[i];
        if (!c.IsActiveAndEnabled() || c.IsDestroying()) continue;
        if (enter) c.OnTriggerEnter(*them);
        else c.OnTriggerExit(*them);
    }
}

// ---- queries ----

bool Space::SweepSolid(ColliderEntry& self, Vec3 from, Vec3 to, Vec3 motionDirection, SweepHit& hit) {
    const SolidFilter filter(*this, self);
    const btTransform start(btQuaternion::getIdentity(), ToBt(from));
    const btTransform end(btQuaternion::getIdentity(), ToBt(to));
    ActiveSweep active{ToBt(motionDirection)};
    active.radius = DescribeCapsule(self, from, active.bottom, active.top);
    active.motion = to - from;
    const QueryScope<const ActiveSweep> scope(active);
    SweepCallback sweep(filter, start.getOrigin(), end.getOrigin(), active);
    solidWorld_.convexSweepTest(static_cast<const btConvexShape*>(self.shape), start, end, sweep);
    if (!sweep.hasHit()) return false;
    hit.fraction = sweep.m_closestHitFraction;
    hit.normal = math::Normalize(ToVec3(sweep.m_hitNormalWorld));
    return true;
}

Vec3 Space::PushOutOfSolids(ColliderEntry& self, Vec3 position) {
    const SolidFilter filter(*this, self);
    const btTransform saved = self.solid.getWorldTransform();
    ActivePushOut active;
    const QueryScope<ActivePushOut> scope(active);
    for (int i = 0; i < kPushOutIterations; ++i) {
        self.solid.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
        active.testing = nullptr;
        active.radius = DescribeCapsule(self, position, active.bottom, active.top);
        PenetrationCallback penetration(filter, self.solid);
        solidWorld_.contactTest(&self.solid, penetration);
        if (penetration.deepest >= -kPenetrationSlop) break;
        position += ToVec3(penetration.outward) * -penetration.deepest;
    }
    self.solid.setWorldTransform(saved);
    return position;
}

float Space::DescribeCapsule(const ColliderEntry& self, Vec3 position, Vec3& bottom, Vec3& top) {
    if (self.shape->getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return -1;
    const auto& capsule = *static_cast<const btCapsuleShape*>(self.shape);
    Vec3 axis(0);
    axis[capsule.getUpAxis()] = capsule.getHalfHeight();
    bottom = position - axis;
    top = position + axis;
    return capsule.getMargin();
}

}  // namespace engine::physics
