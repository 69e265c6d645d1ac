/*
 * Carries out what the track's obstacles do when set up and when touched. Init brings the scene
 * objects into line with the stored fields or starts a looping tween, and OnHit receives the
 * touching body part. The knock-off kinds act on a touch anywhere, while the lane kinds first turn
 * the part's position into a lane number through TouchedLane and LaneIndex and use it to index
 * their lists. Those lists are filled in separately and may differ in length or hold empty
 * references, so an index is checked before use.
 */
#include "jellomo/elements/Obstacles.h"

#include "jellomo/Blob.h"
#include "jellomo/Character.h"
#include "jellomo/Gameplay.h"
#include "jellomo/Level.h"
#include "jellomo/elements/ElementActions.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace Jellomo {

namespace {

using engine::tween::RotateMode;

// Flags kept as a list of true/false.
void ReflectFlags(engine::Reflector& r, std::string_view name, std::vector<bool>& flags) {
    // An absent list leaves flags as they were, while a present one sets their number.
    const std::size_t n = r.BeginList(name, flags.size());
    if (n == engine::Reflector::kAbsent) return;
    flags.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // std::vector<bool> has no real bool elements to refer to, so each flag passes through a
        // local and is written back afterwards.
        bool flag = flags[i];
        r.Field(std::string_view{}, flag);
        flags[i] = flag;
    }
    r.EndList();
}

// Knocks the touching part off the runner's body.
void KnockOff(IPlayerCollider& collider) {
    if (Blob* blob = elements::RunnerBlob()) blob->Decrease(collider);
}

// The lane of the touching part across an obstacle whose lanes are s wide; nothing when the
// lanes can't be measured.
std::optional<int> TouchedLane(const engine::Transform& obstacle, IPlayerCollider& collider, float s,
                               std::size_t laneCount) {
    // The inverse transform measures the part in the obstacle's own space, so the lanes stay with
    // an obstacle that is moved or turned.
    engine::Transform* part = elements::TransformOf(collider);
    // No lanes or a zero lane width would make LaneIndex divide by zero.
    if (!part || laneCount == 0 || s == 0) return std::nullopt;
    const float x = obstacle.InverseTransformPoint(part->Position()).x;
    return LaneIndex(x, s, static_cast<int>(laneCount));
}

// The lane width a lane unit gives: its local x scale.
float UnitWidth(const engine::Transform* unit) { return unit ? unit->LocalScale().x : 0.f; }

// LaneIndex doesn't clamp, so a touch just past the edge of 5 lanes gives -1 or 5; both fail here,
// as does a lane that couldn't be measured.
bool InLanes(std::optional<int> lane, std::size_t count) {
    return lane && *lane >= 0 && static_cast<std::size_t>(*lane) < count;
}

// An index past the end and an empty reference both give null, so callers need one check.
template <class T>
T* At(const std::vector<engine::Ref<T>>& list, std::size_t i) {
    return i < list.size() ? list[i].Get() : nullptr;
}

// A burst cube or fragment tumbles while it goes.
void Tumble(engine::Transform& t) { engine::tween::Rotate(t, elements::RandomTumble(), 0.5f, RotateMode::Beyond360); }

}  // namespace

// Shifts x so that the left edge is 0, then counts whole lanes. With s = 1 and n = 5, x = 0 gives
// floor(2.5) = 2, the middle lane, and x = -2.6 gives floor(-0.1) = -1. A point exactly on the
// right edge, x = 2.5, gives 5, already outside. Both s and n must be non-zero.
int LaneIndex(float x, float s, int n) {
    const float width = s * static_cast<float>(n);
    return engine::math::FloorToInt((x + width * 0.5f) / width * static_cast<float>(n));
}

// --- knock-off family ---

void SimpleObstacle::OnHit(IPlayerCollider& collider) { KnockOff(collider); }

// Collects the box colliders already on the object before adding those still lacking, so running
// it again from ManualValidate adds no second set. Block i, flag i and collider i belong together.
void BlockObstacle::Init() {
    std::vector<engine::BoxCollider*> own;
    Owner().GetComponents(own);
    colliders.assign(own.begin(), own.end());
    while (colliders.size() < blocks.size()) colliders.push_back(Owner().AddComponent<engine::BoxCollider>());
    // A flag list of another length can't be matched to the blocks, so it starts over with every
    // block off.
    if (actives.size() != blocks.size()) actives.assign(blocks.size(), false);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i]) blocks[i]->SetActive(actives[i]);
        if (colliders[i]) colliders[i]->SetEnabled(actives[i]);
    }
}

void BlockObstacle::OnHit(IPlayerCollider& collider) {
    KnockOff(collider);
    elements::PlaySound("hit-01", 1);
}

void BlockObstacle::Reflect(engine::Reflector& r) {
    Element::Reflect(r);
    r.Field("blocks", blocks);
    ReflectFlags(r, "actives", actives);
    r.Field("colliders", colliders);
}

void PatrolObstacle::Init() {
    engine::Vec3 a = start;
    engine::Vec3 b = end;
    if (random) {
        // The shift is at most half a second either way and the result stops at 0: a delay of 0.3
        // shifted by -0.5 becomes 0. Swapping the ends makes the trip begin at `end`.
        delay = std::max(delay + engine::Random::Range(-0.5f, 0.5f), 0.f);
        std::swap(a, b);
    }
    // Stopped before anything else, so a repeated Init doesn't leave two sequences pulling at the
    // same object.
    mySequence.Kill();
    if (!move) return;
    engine::Transform& t = move->GetTransform();
    t.SetLocalPosition(a);
    mySequence = engine::tween::Sequence();
    // Each leg waits for delay and then moves for time, so with the defaults a round trip takes 2
    // * (0.5 + 1) = 3. The second leg ends where the first began, which lets the loop restart
    // without a jump.
    mySequence.Append(engine::tween::MoveLocal(t, b, time).SetEase(ease).SetDelay(delay));
    mySequence.Append(engine::tween::MoveLocal(t, a, time).SetEase(ease).SetDelay(delay));
    mySequence.SetLoops(-1, engine::tween::LoopType::Restart).SetEase(ease).SetTarget(move.Get());
}

void PatrolObstacle::OnHit(IPlayerCollider& collider) {
    KnockOff(collider);
    elements::PlaySound("hit-01", 1);
}

// Places the moving part at its start without running the tween, unlike the obstacles that repeat
// Init here.
void PatrolObstacle::ManualValidate() {
    if (move) move->GetTransform().SetLocalPosition(start);
}

void PatrolObstacle::Reflect(engine::Reflector& r) {
    Element::Reflect(r);
    r.Field("start", start);
    r.Field("end", end);
    r.Field("time", time);
    r.Field("delay", delay);
    r.Field("ease", ease);
    r.Field("move", move);
    r.Field("random", random);
}

// Beyond360 lets the turn go through a full circle instead of taking the short way. Each loop
// restarts from the first rotation, so from 0 an end of 360 joins up smoothly, while 90 would snap
// back.
void SpinObstacle::Init() {
    mySequence.Kill();
    if (!move) return;
    mySequence = engine::tween::Sequence();
    mySequence.Append(engine::tween::RotateLocal(move->GetTransform(), end, time, RotateMode::Beyond360).SetEase(ease));
    mySequence.SetLoops(-1, engine::tween::LoopType::Restart).SetEase(ease).SetTarget(move.Get());
}

void SpinObstacle::OnHit(IPlayerCollider& collider) {
    KnockOff(collider);
    elements::PlaySound("hit-01", 1);
}

void SpinObstacle::Reflect(engine::Reflector& r) {
    Element::Reflect(r);
    r.Field("end", end);
    r.Field("time", time);
    r.Field("ease", ease);
    r.Field("move", move);
}

// Acts once: its colliders go off and the fragments fly apart, hop and shrink away.
void BreakObstacle::OnHit(IPlayerCollider& collider) {
    // The flag is set before the rest, so a further contact that still arrives costs the runner no
    // second part.
    if (acted_) return;
    acted_ = true;
    elements::SwitchOffColliders(Owner());
    KnockOff(collider);
    for (auto& fragment : fragments) {
        if (!fragment) continue;
        engine::Transform& t = fragment->GetTransform();
        const engine::Vec2 d = engine::Random::InsideUnitCircle();
        // Integer ranges leave out their upper bound: k is 3, 4 or 5 and hop 2 or 3. With d =
        // (0.6, -0.5) and k = 4 the fragment heads for (2.4, 0, -2).
        const float k = static_cast<float>(engine::Random::Range(3, 6));
        const float hop = static_cast<float>(engine::Random::Range(2, 4));
        engine::tween::JumpLocal(t, engine::Vec3(d.x * k, 0, d.y * k), hop, 1, 1);
        Tumble(t);
        // Waiting 0.5 and shrinking for 0.5 makes the fragment vanish just as its jump, which
        // lasts 1, comes down.
        engine::tween::Scale(t, 0.f, 0.5f).SetDelay(0.5f);
    }
}

void BreakObstacle::Reflect(engine::Reflector& r) {
    Element::Reflect(r);
    r.Field("fragments", fragments);
}

// --- lane obstacles ---

void ColumnBox::SetHeight(int h) {
    // Stored before the early return, so Height() is right for a hidden column too.
    height_ = h;
    if (h <= 0) {
        Owner().SetActive(false);
        return;
    }
    engine::Transform& t = GetTransform();
    for (int j = 0; j < t.ChildCount(); ++j) t.GetChild(j)->Owner().SetActive(j < height_);
    if (!boxCollider || t.ChildCount() == 0) return;
    // The first cube stands for all of them. Three cubes of 0.5 give a collider 1.5 tall centred
    // at 0.75, so its bottom stays at y = 0.
    const float s = t.GetChild(0)->LocalScale().x;
    const float tall = s * static_cast<float>(height_);
    boxCollider->SetCenter(engine::Vec3(0, tall * 0.5f, 0));
    boxCollider->SetSize(engine::Vec3(s, tall, s));
}

void ColumnBox::Reflect(engine::Reflector& r) { r.Field("boxCollider", boxCollider); }

void BoxObstacle::Init() {
    // A column without a matching height keeps the state it has.
    const std::size_t n = std::min(columns.size(), heights.size());
    for (std::size_t i = 0; i < n; ++i)
        if (columns[i]) columns[i]->SetHeight(heights[i]);
}

void BoxObstacle::OnHit(IPlayerCollider& collider) {
    ColumnBox* first = At(columns, 0);
    // The first column's bottom cube gives the lane width. Hiding a column only deactivates it, so
    // the width can still be read once that column is used up.
    const engine::Transform* unit =
        first && first->GetTransform().ChildCount() > 0 ? first->GetTransform().GetChild(0) : nullptr;
    const std::optional<int> lane = TouchedLane(GetTransform(), collider, UnitWidth(unit), columns.size());
    ColumnBox* column = InLanes(lane, columns.size()) ? columns[static_cast<std::size_t>(*lane)].Get() : nullptr;
    if (!column || column->Height() < 1) return;
    engine::log::Info("{}", *lane);
    KnockOff(collider);
    // Lowers the collider along with the stack; going from 1 to 0 hides the column.
    column->SetHeight(column->Height() - 1);
    elements::PlaySound("hit-01", 1);
}

void BoxObstacle::Reflect(engine::Reflector& r) {
    Element::Reflect(r);
    r.Field("columns", columns);
    r.Field("heights", heights);
}

void CubeObstacle::Init() {
    engine::SceneObject* first = At(cubes, 0);
    laneWidth_ = UnitWidth(first ? &first->GetTransform() : nullptr);
    const std::size_t n = std::min(cubes.size(), values.size());
    for (std::size_t i = 0; i < n; ++i)
        if (cubes[i]) cubes[i]->SetActive(values[i] > 0);
}

// A lane with value 2 knocks off a part on each of two contacts and lets the third pass, because
// values[i] counts down to 0.
void CubeObstacle::OnHit(IPlayerCollider& collider) {
    engine::SceneObject* first = At(cubes, 0);
    const float s = laneWidth_ != 0 ? laneWidth_ : UnitWidth(first ? &first->GetTransform() : nullptr);
    const std::optional<int> lane = TouchedLane(GetTransform(), collider, s, cubes.size());
    // The lane indexes both lists, so it must lie within the shorter one.
    if (!InLanes(lane, std::min(cubes.size(), values.size()))) return;
    const auto i = static_cast<std::size_t>(*lane);
    if (values[i] <= 0) return;
    KnockOff(collider);
    values[i] -= 1;
    if (engine::SceneObject* cube = cubes[i].Get()) {
        Tumble(cube->GetTransform());
        engine::tween::Scale(cube->GetTransform(), 0.f, 0.5f);
    }
}

void CubeObstacle::Reflect(engine::Reflector& r) {
    Element::Reflect(r);
    r.Field("cubes", cubes);
    r.Field("values", values);
}

// --- material wall ---

void MaterialObstacle::Init() {
    const std::size_t n = std::min(blockMaterials.size(), values.size());
    for (std::size_t i = 0; i < n; ++i) {
        // A value of 3 or more asks for a random tier. The draw is written back, so the look shown
        // here and the shrink in OnHit use the same tier.
        if (values[i] >= TIER_COUNT) values[i] = engine::Random::Range(0, TIER_COUNT);
        engine::SceneObject* block = blockMaterials[i].Get();
        if (!block) continue;
        engine::Transform& t = block->GetTransform();
        // Child j of a block is its look for tier j; a negative tier shows none.
        for (int j = 0; j < t.ChildCount(); ++j) t.GetChild(j)->Owner().SetActive(j == values[i] && values[i] >= 0);
    }
    boxCollider = Owner().GetComponent<engine::BoxCollider>();
}

// Only the trunk breaks the wall; each such hit shrinks the blob by the lane's tier.
void MaterialObstacle::OnHit(IPlayerCollider& collider) {
    BlobMuscle* muscle = elements::AsMuscle(collider);
    if (!muscle || muscle->type != BlobType::Body) return;
    engine::SceneObject* first = At(blockMaterials, 0);
    const std::optional<int> lane = TouchedLane(
        GetTransform(), collider, UnitWidth(first ? &first->GetTransform() : nullptr), blockMaterials.size());
    if (!lane) return;
    // Here a touch past the edge counts for the outermost lane: of 5 lanes, -1 becomes 0 and 5
    // becomes 4. The upper bound can't be negative, as TouchedLane gives nothing for an empty
    // list.
    const auto i = static_cast<std::size_t>(std::clamp(*lane, 0, static_cast<int>(blockMaterials.size()) - 1));
    if (i >= values.size()) return;
    const int tier = values[i];
    if (tier < 0) {
        if (boxCollider) boxCollider->SetEnabled(false);
        return;
    }
    // Guards the breaking and the recorded speed, which happen once; the shrink and the sound
    // below follow every trunk hit on a lane that isn't empty.
    if (!hited) {
        if (Gameplay* game = Gameplay::Instance()) hitSpeed = game->Speed();
        if (engine::SceneObject* block = blockMaterials[i].Get()) {
            block->SetActive(false);
            engine::Transform* look = block->GetTransform().GetChild(tier);
            if (look && look->ChildCount() > 0) {
                // The broken pieces sit below the block just switched off and would stay hidden
                // with it, so they move to the wall itself before being shown.
                engine::Transform* broken = look->GetChild(0);
                broken->SetParent(&GetTransform(), true);
                broken->Owner().SetActive(true);
            }
        }
        hited = true;
    }
    // Tier 0 shrinks the blob by 0.05 at volume 0.2, tier 2 by 0.15 at volume 0.7.
    if (Blob* blob = muscle->Blob()) blob->Decrease(ShrinkAmount(tier));
    elements::PlaySound("punch", PunchVolume(tier));
}

// Reads the values as they stand: an empty lane can make the result negative, and before Init a
// value of 3 or more hasn't been drawn yet.
int MaterialObstacle::MinValue() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }

void MaterialObstacle::Reflect(engine::Reflector& r) {
    Element::Reflect(r);
    r.Field("blockMaterials", blockMaterials);
    r.Field("values", values);
    r.Field("boxCollider", boxCollider);
}

void Obstacle::Init() { elements::ReportNotImplemented(kTypeName); }
void Obstacle::OnHit(IPlayerCollider&) { elements::ReportNotImplemented(kTypeName); }

}  // namespace Jellomo
