/*
 * Plays a run by scoring candidate lanes and dragging a virtual finger towards the best one.
 * Colliders and body parts are collected once per level; each frame of play the figure is
 * measured, then the targets become weighted stretches of road in ahead_, then the lanes are
 * scored against those. That order matters, because distances and contact tests read figure_, and
 * scoring reads ahead_. Lateral positions are in the character's frame, and a lane is the head's x
 * there.
 */
#include "jellomo/AutoPlay.h"

#include "jellomo/Blob.h"
#include "jellomo/Character.h"
#include "jellomo/Gameplay.h"
#include "jellomo/elements/BonusCoinElement.h"
#include "jellomo/elements/GateElement.h"
#include "jellomo/elements/Obstacles.h"
#include "jellomo/elements/Pickups.h"

#include "framework/RunnerMotion.h"

#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace Jellomo {
namespace {

// Worth of touching things, in tenths of the figure's size or what they mean to a player.
constexpr float kPickupWorth = 1;
constexpr float kGemWorth = 0.3f;
constexpr float kKeyWorth = 0.5f;
constexpr float kGoodGateWorth = 2;
// Four pickups at the same distance only just cancel one harm, so the bot takes a hit only for
// more than that.
constexpr float kHarm = -4;
// A bonus balloon: passing through its middle pays, brushing its edge ends the flight.
constexpr float kBalloonPay = 2;
constexpr float kBalloonBrush = -1;
// Lanes beyond the last lane of a wall count as that lane.
constexpr float kOpenEdge = 100;

// Half extents of a shape along the character's x and z axes; rotation takes its axes there.
engine::Vec2 HalfExtentsXZ(const engine::ColliderShape& shape, const glm::mat3& rotation) {
    // For a box, each rotated axis adds its share to both extents: half extents 1 by 0.5 in x and
    // z, turned a quarter about y, give 0.5 by 1. A capsule counts its full half length both ways,
    // whatever its direction, so its extents are never too small.
    switch (shape.kind) {
        case engine::ColliderShape::Kind::Box: {
            const engine::Vec3 h = shape.halfExtents;
            float x = 0, z = 0;
            for (int i = 0; i < 3; ++i) {
                x += std::fabs(rotation[i].x) * h[i];
                z += std::fabs(rotation[i].z) * h[i];
            }
            return {x, z};
        }
        case engine::ColliderShape::Kind::Capsule:
            return {shape.radius + shape.halfSegment, shape.radius + shape.halfSegment};
        default: return {shape.radius, shape.radius};
    }
}

engine::Vec3 ToFrame(const engine::Mat4& frame, engine::Vec3 p) { return engine::Vec3(frame * engine::Vec4(p, 1)); }

// The lane unit width of a lane obstacle: the local x scale of its first lane object.
template <class T>
float UnitWidthOf(const std::vector<engine::Ref<T>>& lanes) {
    // An empty list or a first lane that is gone gives 0, which AddLanes takes as a sign that the
    // lanes can't be told apart.
    const T* first = lanes.empty() ? nullptr : lanes.front().Get();
    return first ? first->GetTransform().LocalScale().x : 0.f;
}

// Where across the screen to put the finger down: on the side away from where it is to go, so a
// long drag fits on the screen.
float PressAcross(float shift) {
    if (std::fabs(shift) < 0.5f) return 0.5f;
    return shift > 0 ? 0.2f : 0.8f;
}

}  // namespace

float AutoPlay::Worth(const Element& element) {
    // Gates are judged by the model that is showing, before the layer test, so a gate on the
    // obstacle layer can still be worth taking.
    const std::string_view type = element.TypeName();
    if (type == GateElement::kTypeName) {
        const auto& gate = static_cast<const GateElement&>(element);
        if (gate.blobModel && gate.blobModel->ActiveSelf()) return kGoodGateWorth;
        return gate.maceModel && gate.maceModel->ActiveSelf() ? kHarm : 0;
    }
    if (element.Owner().Layer() == GameConstanst::Obstacle) return kHarm;
    if (type == BlobElement::kTypeName) return kPickupWorth;
    if (type == CoinElement::kTypeName) return kGemWorth;
    if (type == KeyElement::kTypeName) return kKeyWorth;
    return 0;  // jump pads, boosters: neither sought nor avoided
}

void AutoPlay::OnFrame() {
    Gameplay* game = Gameplay::Instance();
    if (!game) return;
    const auto& states = game->StateManager();
    if (states.IsIn(Gameplay::GameState::Init)) {
        // The equality makes this a single tap per stay in Init: the counter runs on past
        // START_DELAY_FRAMES without tapping again.
        if (++initFrames_ == START_DELAY_FRAMES) {
            engine::InputEvent tap;
            tap.kind = engine::InputEvent::Kind::Tap;
            tap.text = START_CONTROL;
            engine::Input::State().Enqueue(tap);
        }
        return;
    }
    initFrames_ = 0;  // the next gameplay scene's Init taps start again
    if (states.IsIn(Gameplay::GameState::Play)) {
        if (!game->Finished) Steer(*game);
        return;
    }
    finger_.Release();
    // Frames count only while quitWhenOver is set and the state is neither Init nor Play; 60 of
    // them make a second at 60 frames a second.
    if (quitWhenOver && ++overFrames_ == 60) Owner().GetWorld().Quit();
}

void AutoPlay::CollectTargets(::Level& level, const Character& character) {
    level_ = &level;
    targets_.clear();
    std::vector<engine::Collider*> colliders;
    level.Owner().GetComponentsInChildren(colliders, true);
    targets_.reserve(colliders.size());
    std::size_t entries = 0;
    // Targets are kept per collider, not per element, so an element with two colliders is weighed
    // twice.
    for (engine::Collider* c : colliders) {
        Element* e = c->Owner().GetComponentInParent<Element>();
        if (!e) continue;
        targets_.push_back({c, e});
        // Estimates how many entries a frame can add, so ahead_ rarely has to grow during play:
        // one for each lane of a wall or cube row, and two for anything else, since a balloon adds
        // two.
        if (const auto* wall = dynamic_cast<const MaterialObstacle*>(e)) entries += wall->values.size();
        else if (const auto* cubes = dynamic_cast<const CubeObstacle*>(e)) entries += cubes->values.size();
        else entries += 2;
    }
    ahead_.clear();
    ahead_.reserve(entries);

    // Without a blob the list stays empty and MeasureFigure falls back on its default width.
    parts_.clear();
    if (const Blob* blob = character.Blob())
        for (const auto& ref : blob->BlobMuscles())
            if (BlobMuscle* muscle = ref.Get())
                parts_.push_back({muscle, muscle->Owner().GetComponent<engine::Collider>()});
}

void AutoPlay::MeasureFigure(const Character& character) {
    const engine::Transform* head = character.Head();
    const float headX = head ? head->LocalPosition().x : 0;
    const engine::Mat4 toCharacter = character.GetTransform().WorldToLocal();
    const float size = character.Blob() ? character.Blob()->Size() : 1.f;
    Figure f;
    // The extents start at the head's own line, not at the struct's defaults, which would hide a
    // figure narrower than they are.
    f.left = f.right = 0;
    f.back = 0;
    bool any = false;
    for (const Part& part : parts_) {
        const BlobMuscle* muscle = part.muscle.Get();
        const engine::Collider* collider = part.collider.Get();
        if (!muscle || !collider || !muscle->alive) continue;
        const engine::ColliderShape shape = collider->Shape();
        // Offsets are taken from the head because lanes are head positions. With the head at 0.1,
        // a part at 0.4 with radius 0.25 sits at 0.3 and reaches 0.55 to the right.
        const float x = ToFrame(toCharacter, collider->ShapePosition()).x - headX;
        // The identity rotation measures a box as if unturned; spheres and capsules don't depend
        // on it.
        const float r = HalfExtentsXZ(shape, glm::mat3(1)).x;
        f.left = std::min(f.left, x - r);
        f.right = std::max(f.right, x + r);
        f.back = std::max(f.back, r);
        if (muscle->type == BlobType::Body) f.trunk = x;
        any = true;
    }
    if (!any) f = Figure{-BODY_HALF_WIDTH * size, BODY_HALF_WIDTH * size, 0, BODY_HALF_WIDTH * size};
    figure_ = f;
}

void AutoPlay::Push(float left, float right, float value, const Span& span, bool trunkOnly, bool aimed) {
    const float until = span.nearZ - figure_.back;  // travel left before the first contact
    // Worth fades with distance: something 10 units from contact weighs 1 / 2.5 = 0.4, so a harm
    // of -4 counts as -1.6. Anything already reached has full weight.
    const float weight = 1 / (1 + 0.15f * std::max(until, 0.f));
    ahead_.push_back({left, right, value * weight, trunkOnly, until < SWEEP_AHEAD, aimed});
}

// Walls and rows of cubes act by lane: each lane is its own stretch of the road.
void AutoPlay::AddLanes(const Element& element, const engine::Mat4& toCharacter, const Span& span) {
    const auto* wall = dynamic_cast<const MaterialObstacle*>(&element);
    const auto* cubes = dynamic_cast<const CubeObstacle*>(&element);
    // The element must be a wall or a cube row, as AddAhead checks before calling; otherwise cubes
    // is null here.
    const std::vector<int>& values = wall ? wall->values : cubes->values;
    const float unit = wall ? UnitWidthOf(wall->blockMaterials) : UnitWidthOf(cubes->cubes);
    const int n = static_cast<int>(values.size());
    // With no lanes or no usable width, the whole obstacle counts as harm.
    if (n == 0 || unit <= 0) {
        Push(span.left, span.right, kHarm, span, false, false);
        return;
    }
    const engine::Mat4 toFrame = toCharacter * element.GetTransform().LocalToWorld();
    // Lanes are centred on the element's origin: three lanes of width 2 start at -3, -1 and 1.
    const float first = -unit * static_cast<float>(n) * 0.5f;
    for (int i = 0; i < n; ++i) {
        const int value = values[static_cast<std::size_t>(i)];
        float from = first + unit * static_cast<float>(i), to = from + unit;
        if (wall && i == 0) from -= kOpenEdge;
        if (wall && i == n - 1) to += kOpenEdge;
        // The ends may swap when the element faces the other way from the character, hence the min
        // and max below.
        const float a = ToFrame(toFrame, {from, 0, 0}).x, b = ToFrame(toFrame, {to, 0, 0}).x;
        if (wall) {
            // An empty lane switches the wall off; any other shrinks the figure by its tier.
            if (value >= 0)
                Push(std::min(a, b), std::max(a, b), -10 * MaterialObstacle::ShrinkAmount(value), span, true, false);
        } else if (value > 0) {
            // Any body part can hit a cube, so the whole figure must fit through the gap, while a
            // wall lane looks only at the trunk.
            Push(std::min(a, b), std::max(a, b), kHarm, span, false, false);
        }
    }
}

void AutoPlay::AddAhead(const Target& t, const engine::Mat4& toCharacter) {
    const engine::Collider* collider = t.collider.Get();
    const Element* element = t.element.Get();
    if (!collider || !element || !collider->IsInPhysics()) return;

    const engine::ColliderShape shape = collider->Shape();
    const glm::mat3 rotation = glm::mat3(toCharacter) * glm::mat3_cast(collider->ShapeRotation());
    const engine::Vec3 centre = ToFrame(toCharacter, collider->ShapePosition());
    const engine::Vec2 half = HalfExtentsXZ(shape, rotation);
    Span span{centre.x - half.x, centre.x + half.x, centre.z - half.y, centre.z + half.y};

    // Moving obstacles: everywhere they sweep through.
    if (const auto* patrol = dynamic_cast<const PatrolObstacle*>(element); patrol && patrol->move) {
        const engine::Transform& from = element->GetTransform();
        const engine::Vec3 now = patrol->move->GetTransform().LocalPosition();
        for (const engine::Vec3 end : {patrol->start, patrol->end}) {
            // The displacement to each end goes from the element's space to the world and then to
            // the character's frame. While the part is between its ends the two displacements
            // point opposite ways, so each widens its own side: a span of -0.5 to 0.5 travelling 2
            // either way becomes -2.5 to 2.5.
            const engine::Vec3 d = glm::mat3(toCharacter) * from.TransformVector(end - now);
            span.left = std::min(span.left, span.left + d.x), span.right = std::max(span.right, span.right + d.x);
            span.nearZ = std::min(span.nearZ, span.nearZ + d.z), span.farZ = std::max(span.farZ, span.farZ + d.z);
        }
    } else if (const auto* spin = dynamic_cast<const SpinObstacle*>(element); spin && spin->move) {
        const engine::Vec3 pivot = ToFrame(toCharacter, spin->move->GetTransform().Position());
        // The arm reaches from the pivot to the collider's centre and on by its half diagonal: 1.5
        // away with half extents 0.3 and 0.4 gives 2. The span is the square around that circle.
        const float arm =
            std::hypot(centre.x - pivot.x, centre.z - pivot.z) + std::hypot(shape.halfExtents.x, shape.halfExtents.z);
        span = {pivot.x - arm, pivot.x + arm, pivot.z - arm, pivot.z + arm};
    }

    // Tested after the widening above, so a moving obstacle counts as soon as its sweep comes
    // within reach, wherever it is now.
    if (span.farZ < -figure_.back || span.nearZ - figure_.back > LOOK_AHEAD) return;  // passed, or too far

    if (dynamic_cast<const MaterialObstacle*>(element) || dynamic_cast<const CubeObstacle*>(element)) {
        AddLanes(*element, toCharacter, span);
        return;
    }
    // Both entries share one span and so one weight. Near contact, the middle scores 2 - 1 = 1,
    // the edge alone -1, and staying clear 0.
    if (element->TypeName() == BonusCoinElement::kTypeName) {
        Push(centre.x - BALLOON_AIM, centre.x + BALLOON_AIM, kBalloonPay, span, false, false);
        // Must directly follow its Push, as it changes the entry just added.
        ahead_.back().trunkOnly = true;  // the head point pays: it sits on the trunk's line
        Push(span.left, span.right, kBalloonBrush, span, false, false);
        return;
    }
    const float worth = Worth(*element);
    if (worth != 0) Push(span.left, span.right, worth, span, false, worth > 0);
}

void AutoPlay::GatherAhead() {
    ahead_.clear();
    const Gameplay* game = Gameplay::Instance();
    const Jellomo::Character* character = game ? game->Character() : nullptr;
    if (!character) return;
    const engine::Mat4 toCharacter = character->GetTransform().WorldToLocal();
    for (const Target& t : targets_) AddAhead(t, toCharacter);
}

bool AutoPlay::Touches(const Ahead& a, float x, float currentX) const {
    float left = x, right = x;
    if (a.trunkOnly) {
        left = right = x + figure_.trunk;
    } else {
        left = x + figure_.left;
        right = x + figure_.right;
    }
    if (a.value < 0) {
        // The margin also applies to the trunk, so a trunk within SAFETY of the line between two
        // wall lanes pays for both.
        if (right + SAFETY > a.left && left - SAFETY < a.right) return true;
        // The way there passes what is met before the figure gets there.
        if (!a.sweep) return false;
        // Tests the whole stretch from the current place to the new one. Going from 0 to 2 with a
        // half width of 0.75, a thing at 0.8 to 1 is clear of the goal but in the way. One the
        // figure already overlaps counts against every lane and favours none.
        const float shift = currentX - x;
        return std::max(right, right + shift) > a.left && std::min(left, left + shift) < a.right;
    }
    if (a.aimed) return right - AIM > a.left && left + AIM < a.right;
    return right >= a.left && left <= a.right;
}

float AutoPlay::ScoreLane(float x, float currentX, float lastX) const {
    // Moving costs 0.05 a unit, enough to settle near ties: 2 units cost 0.1, still less than the
    // 0.12 of a gem 10 units ahead.
    float score = -0.05f * std::fabs(x - lastX);
    for (const Ahead& a : ahead_)
        if (Touches(a, x, currentX)) score += a.value;
    return score;
}

// Uses the targets and figure left by the last Steer, and refills ahead_ on each call.
float AutoPlay::LaneScore(float x, float currentX) {
    GatherAhead();
    return ScoreLane(x, currentX, currentX);
}

void AutoPlay::Steer(Gameplay& game) {
    ::Level* level = game.Level();
    Jellomo::Character* character = game.Character();
    const engine::Camera* camera = character ? character->mainCamera.Get() : nullptr;
    if (!level || !character || !character->Head() || !camera) return;
    // Collects again only when the level object changes; elements added to the same level later
    // are not picked up.
    if (level_.Get() != level) CollectTargets(*level, *character);

    MeasureFigure(*character);
    const float current = character->Head()->LocalPosition().x;
    // The head follows the finger a frame or two late: changing lanes costs from the lane chosen
    // last, so two equally good lanes don't take turns.
    const float last = finger_.Pressed() ? lane_ : current;
    float best = current, bestScore = -1e9f;
    GatherAhead();
    // Tries 27 lanes from -2.6 to 2.6; the small slack keeps the last one despite rounding in the
    // repeated additions. The strict comparison leaves equal scores with the leftmost lane.
    for (float x = -ROAD_LIMIT; x <= ROAD_LIMIT + 1e-4f; x += LANE_STEP) {
        const float s = ScoreLane(x, current, last);
        if (s > bestScore) bestScore = s, best = x;
    }
    lane_ = best;
    // The first frame only puts the finger down at the current place, and dragging starts on the
    // next. When SteerTo fails the finger lifts, so the next frame presses afresh with room for
    // the new direction.
    if (!finger_.Pressed())
        finger_.Press(*camera, framework::DragSteer::TOUCH_DEPTH, current, PressAcross(best - current));
    else if (!finger_.SteerTo(*camera, framework::DragSteer::TOUCH_DEPTH, framework::DragSteer::DRAG_SCALE, best))
        finger_.Release();
}

}  // namespace Jellomo
