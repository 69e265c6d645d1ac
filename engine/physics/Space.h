#pragma once
// The Bullet side of the physics layer; included by engine/physics sources only.
//
// Two collision spaces:
// - the sensor space holds one object per collider, triggers and solids alike, in a broadphase
//   with no pair cache. Each step, every collider that moved asks the broadphase for what its
//   bounds overlap, tests those shapes, and compares with the pairs it touched before. Colliders
//   that stand still are never visited. What a query finds is taken in the order of the
//   colliders' entries, whatever shape the tree has.
// - the solid world holds the solid colliders (static objects) and the rigid bodies (compounds of
//   the solid colliders on their object). It is stepped only while some body moves on its own,
//   and the character capsule sweeps through it.
// Bullet's broadphase step, which would rebalance their trees, never runs on the sensor space:
// both trees are rebuilt when colliders added at load land deep in them.
#include "engine/core/MemoryPool.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace engine {

class Rigidbody;
class SceneObject;

namespace physics {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 ToVec3(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat ToQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

struct BodyEntry;

// The primitive shapes live inside their entry and are rebuilt in place when they change size.
using ShapeStorage =
    std::variant<std::monostate, btBoxShape, btSphereShape, btCapsuleShapeX, btCapsuleShape, btCapsuleShapeZ>;

class Space;

struct ColliderEntry {
    // From the engine's pool, so the entries of colliders made in a row lie in a row.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* block) noexcept;

    std::uint32_t id = 0;
    Space* space = nullptr;
    Collider* collider = nullptr;
    BodyEntry* body = nullptr;  // the body carrying this solid collider, or none
    ShapeStorage storage;
    btCollisionShape* shape = nullptr;
    ColliderShape built;  // the shape as last built
    Vec3 builtScale{0};
    btCollisionObject sensor;
    btCollisionObject solid;
    bool isTrigger = false;
    bool inSolidWorld = false;
    bool off = false;     // kept in Bullet for a collider switched off: nothing meets it
    bool queued = false;  // in the moved list, at movedSlot
    bool poseDirty = false;
    std::uint32_t movedSlot = 0;
    bool shapeDirty = false;
    std::uint32_t movedStamp = 0;
    std::vector<std::uint32_t, pool::Allocator<std::uint32_t>> pairs;  // indices of the touching pairs it is in
    // Set on each partner of a collider whose overlaps are being queried: the query and the pair.
    std::uint64_t partnerOf = 0;
    std::uint32_t partnerPair = 0;
};

struct BodyEntry {
    Space* space = nullptr;
    Rigidbody* rigidbody = nullptr;
    btCompoundShape compound{false, 4};
    std::optional<btRigidBody> body;
    std::vector<ColliderEntry*> colliders;
    bool queued = false;
    bool poseDirty = false;
    bool shapeDirty = false;
    bool dynamic = false;
};

struct TouchingPair {
    ColliderEntry* a = nullptr;
    ColliderEntry* b = nullptr;
    std::uint32_t slotA = 0;  // position in a->pairs
    std::uint32_t slotB = 0;
    std::uint32_t seen = 0;  // the last detection that found it touching
};

struct TriggerNotice {
    Ref<Collider> a;
    Ref<Collider> b;
    bool enter;
};

struct SweepHit {
    float fraction = 1;
    Vec3 normal{0};
};

// The character capsule's sweep in progress (none outside Space::SweepSolid): which hits it takes,
// and where the capsule goes. Concave meshes (SweptTriangleMesh) and the sweep's own box test read
// it to leave out what can't give a nearer hit than one found already.
struct ActiveSweep {
    btVector3 direction;  // of the motion, unit
    // Hits are skipped where the motion runs along or away from the surface.
    bool Takes(const btVector3& worldNormal) const { return !(worldNormal.dot(direction) > -kParallelSweep); }
    // The capsule's segment at the start and the whole motion, in world space; the radius is
    // negative for a shape that isn't a capsule (nothing is left out then).
    Vec3 bottom{0}, top{0}, motion{0};
    float radius = -1;

    static constexpr float kParallelSweep = 1e-4f;
    static const ActiveSweep* current;
};

// The character capsule's push out of the solids in progress (none outside
// Space::PushOutOfSolids). Only penetration counts there, so boxes out of the capsule's reach are
// left out and a concave mesh hands on only the triangles within it.
struct ActivePushOut {
    Vec3 bottom{0}, top{0};                      // the capsule's segment, in world space
    float radius = -1;                           // negative for a shape that isn't a capsule
    const btCollisionObject* testing = nullptr;  // the object Bullet tests next

    static ActivePushOut* current;
};

// Skips what the solid world must not report to a collider: itself, the colliders of its own
// object and descendants, and layers it does not collide with.
class SolidFilter {
public:
    SolidFilter(const Space& space, const ColliderEntry& self);
    bool Accepts(const btCollisionObject& other) const;

private:
    const Space& space_;
    const ColliderEntry& self_;
};

class Space {
public:
    Space();
    ~Space();
    Space(const Space&) = delete;
    Space& operator=(const Space&) = delete;

    void Step(float dt);
    // Brings every moved collider and body up to date in both spaces.
    void SyncPending();

    // A collider enters the spaces, taking back the Bullet objects it kept while off when it can.
    void Add(Collider& collider);
    // A collider switched off keeps its Bullet objects, filtered out of every query and pair, so
    // switching it on again allocates nothing.
    void Remove(Collider& collider);
    // Registers a collider that is off (built but not active), so its first switch on is cheap.
    void Keep(Collider& collider);
    // Takes a collider out of the spaces for good, on or off.
    void Release(Collider& collider);
    // The spaces end with their world: colliders released from now on stay in Bullet, and
    // everything leaves Bullet at once when the spaces are destroyed, rather than one by one.
    void Dissolve() { dissolving_ = true; }
    void MarkMoved(ColliderEntry& entry);
    void MarkShapeChanged(ColliderEntry& entry);
    // Rebuilds the shape at once, for shapes whose old Bullet data is about to go away.
    void RefreshShape(ColliderEntry& entry);

    void AddBody(Rigidbody& rigidbody);
    // A spare body entry for a rigid body loaded inactive, so that its activation in play
    // allocates nothing.
    void KeepBody();
    void RemoveBody(Rigidbody& rigidbody);
    void MarkBodyMoved(BodyEntry& body);
    void ApplyBodySettings(BodyEntry& body);
    bool IsWritingBack(const BodyEntry& body) const { return writing_ == &body; }

    Vec3 Gravity() const { return gravity_; }
    void SetGravity(Vec3 gravity);
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const { return (layerMasks_[a & 31] >> (b & 31)) & 1u; }

    // The character capsule's queries; its own object is left out.
    bool SweepSolid(ColliderEntry& self, Vec3 from, Vec3 to, Vec3 motionDirection, SweepHit& hit);
    Vec3 PushOutOfSolids(ColliderEntry& self, Vec3 position);

    int ColliderCount() const { return liveColliders_; }
    int BodyCount() const { return static_cast<int>(bodies_.size()); }
    int TouchingPairCount() const { return static_cast<int>(pairs_.size() - freePairs_.size()); }
    // Pair entries and trigger listeners looked at so far, for tests that check the work of
    // finding pairs and delivering notices grows with the pairs and the listeners, not faster.
    std::uint64_t TriggerWork() const { return triggerWork_; }
    // The deepest leaf of the broadphase trees, for tests that check they stay balanced.
    int BroadphaseDepth() const;

    static SceneObject& OwnerOf(const btCollisionObject& object);

private:
    ColliderEntry& AcquireEntry();
    BodyEntry& AcquireBody();
    BodyEntry& NewBody();
    void Queue(ColliderEntry& entry);
    void Unqueue(ColliderEntry& entry);
    void QueueBody(BodyEntry& body);
    void SyncCollider(ColliderEntry& entry);
    void SyncBody(BodyEntry& body);
    void RebuildShape(ColliderEntry& entry, Vec3 scale);
    btTransform PoseOf(const ColliderEntry& entry) const;
    void AddSolid(ColliderEntry& entry);
    void RemoveSolid(ColliderEntry& entry);
    void SwitchOn(ColliderEntry& entry);
    void FreeEntry(ColliderEntry& entry);
    void DropFromBullet();
    void AttachToBody(ColliderEntry& entry, BodyEntry& body);
    void DetachFromBody(ColliderEntry& entry);
    BodyEntry* BodyOn(const SceneObject& object) const;
    void RebuildCompound(BodyEntry& body);
    void UpdateMass(BodyEntry& body);
    bool AnyDynamicBody() const;
    void WriteBackBodies();

    // The character capsule's segment and radius at a position (radius -1 for another shape).
    static float DescribeCapsule(const ColliderEntry& self, Vec3 position, Vec3& bottom, Vec3& top);

    static void NoteAdded(const btCollisionObject& object, btDbvtBroadphase& broadphase, bool& rebalance);
    void NoteFixedSolids();
    void Rebalance();

    void DetectTriggers();
    void QueryOverlaps(ColliderEntry& entry);
    void FindExits(ColliderEntry& entry);
    bool ShapesOverlap(ColliderEntry& a, ColliderEntry& b);
    void MarkPartners(const ColliderEntry& entry);
    TouchingPair* MarkedPair(const ColliderEntry& partner);
    void AddPair(ColliderEntry& a, ColliderEntry& b);
    void RemovePair(std::uint32_t index);
    void RemoveSlot(ColliderEntry& entry, std::uint32_t slot);
    void DropPairs(ColliderEntry& entry);
    void DeliverNotices();
    void Notify(const Ref<Collider>& receiver, const Ref<Collider>& other, bool enter);

    class SolidDispatcher : public btCollisionDispatcher {
    public:
        SolidDispatcher(btCollisionConfiguration* config, const Space& space)
            : btCollisionDispatcher(config), space_(space) {}
        bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;

    private:
        const Space& space_;
    };

    Vec3 gravity_;
    std::array<std::uint32_t, 32> layerMasks_;

    // Entries outlive the Bullet worlds that point at them.
    std::vector<std::unique_ptr<ColliderEntry>> entries_;
    std::vector<ColliderEntry*> freeEntries_;
    std::vector<std::unique_ptr<BodyEntry>> bodyEntries_;
    std::vector<BodyEntry*> freeBodies_;
    int liveColliders_ = 0;

    std::vector<BodyEntry*> bodies_;
    std::vector<BodyEntry*> movedBodies_;
    std::vector<ColliderEntry*> moved_;
    std::vector<ColliderEntry*> detecting_;
    std::vector<ColliderEntry*> candidates_;
    std::vector<TouchingPair> pairs_;
    std::vector<std::uint32_t> freePairs_;
    std::vector<TriggerNotice> notices_;
    std::uint32_t stamp_ = 0;
    std::uint64_t query_ = 0;  // overlap queries made, numbering each
    std::uint64_t triggerWork_ = 0;
    const BodyEntry* writing_ = nullptr;
    // Set when a collider landed deep in a broadphase tree: the trees are rebuilt before the next step.
    bool rebalanceSensors_ = false;
    bool rebalanceSolids_ = false;
    int fixedSolids_ = 0;  // leaves of the solid broadphase's set of objects at rest, as last looked at
    bool dissolving_ = false;

    btDefaultCollisionConfiguration config_;
    btNullPairCache sensorPairs_;
    btCollisionDispatcher sensorDispatcher_;
    btDbvtBroadphase sensorBroadphase_;
    btCollisionWorld sensorWorld_;
    SolidDispatcher solidDispatcher_;
    btDbvtBroadphase solidBroadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld solidWorld_;
};

}  // namespace physics
}  // namespace engine
