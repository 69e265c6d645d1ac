/*
 * Plays the game unattended: taps the start control during Init, then drags a finger towards the
 * lane that scores best. In Play, OnFrame calls Steer, which collects the level's colliders when
 * the level changes, lets GatherAhead narrow them to those near the character, and compares lanes
 * with ScoreLane. The target list lasts as long as the level, while ahead_ is rebuilt for each
 * decision, so GatherAhead has to run before ScoreLane.
 */
#include "jellomo/AutoPlay.h"

#include "jellomo/Gameplay.h"
#include "jellomo/elements/GateElement.h"

#include "engine/input/Input.h"

#include <cmath>

namespace Jellomo {
namespace {

float HalfWidth(const engine::ColliderShape& shape) {
    return shape.kind == engine::ColliderShape::Kind::Box ? shape.halfExtents.x : shape.radius;
}

}  // namespace

// The sign steers: 1 attracts, -1 repels, 0 is ignored. A gate counts by its active model, the
// blob being checked before the mace, and scores 0 with neither.
int AutoPlay::Worth(const Element& element) {
    const std::string_view type = element.TypeName();
    if (type == GateElement::kTypeName) {
        const auto& gate = static_cast<const GateElement&>(element);
        if (gate.blobModel && gate.blobModel->ActiveSelf()) return 1;
        return gate.maceModel && gate.maceModel->ActiveSelf() ? -1 : 0;
    }
    if (element.Owner().Layer() == GameConstanst::Obstacle) return -1;
    return 1;
}

void AutoPlay::OnFrame() {
    Gameplay* game = Gameplay::Instance();
    if (!game) return;
    const auto& states = game->StateManager();
    if (states.IsIn(Gameplay::GameState::Init)) {
        // Equality, not >=, so one stay in Init sends a single tap although the counter runs on.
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
    // Frames are counted only while quitWhenOver is set, and equality makes the 60th ask to quit
    // once.
    if (quitWhenOver && ++overFrames_ == 60) Owner().GetWorld().Quit();
}

void AutoPlay::CollectTargets(::Level& level) {
    level_ = &level;
    targets_.clear();
    std::vector<engine::Collider*> colliders;
    level.Owner().GetComponentsInChildren(colliders, true);
    targets_.reserve(colliders.size());
    for (engine::Collider* c : colliders)
        if (Element* e = c->Owner().GetComponentInParent<Element>()) targets_.push_back({c, e});
    ahead_.clear();
    // At most one entry per target is added, so GatherAhead does not have to grow the list during
    // play.
    ahead_.reserve(targets_.size());
}

void AutoPlay::GatherAhead() {
    ahead_.clear();
    const Gameplay* game = Gameplay::Instance();
    const Jellomo::Character* character = game ? game->Character() : nullptr;
    if (!character) return;
    const engine::Mat4 toCharacter = character->GetTransform().WorldToLocal();
    const float body = BODY_HALF_WIDTH * (character->Blob() ? character->Blob()->Size() : 1.f);
    for (const Target& t : targets_) {
        const engine::Collider* collider = t.collider.Get();
        const Element* element = t.element.Get();
        // Targets are kept across frames, so one may be gone or out of physics by now.
        if (!collider || !element || !collider->IsInPhysics()) continue;
        const engine::Transform& where = collider->GetTransform();
        const engine::ColliderShape shape = collider->Shape();
        const engine::Vec3 center = where.Position() + where.Rotation() * shape.center;
        const engine::Vec3 p(toCharacter * engine::Vec4(center, 1));
        // z is measured in the character's space; the half unit behind keeps things it is still
        // passing.
        if (p.z < -0.5f || p.z > LOOK_AHEAD) continue;
        const int worth = Worth(*element);
        if (worth == 0) continue;
        // Nearer things weigh more: 1 at z = 0, 1 / 1.6 = 0.625 at z = 4, where an obstacle scores
        // -2.5. The clamp keeps the weight at 1 for anything slightly behind.
        const float weight = 1 / (1 + 0.15f * std::max(p.z, 0.f));
        ahead_.push_back({p.x, HalfWidth(shape) + body, worth > 0 ? weight : -4 * weight});
    }
}

float AutoPlay::ScoreLane(float x, float currentX) const {
    // A small cost for moving, 0.1 for 2 units, so that among equally good lanes the nearest wins.
    float score = -0.05f * std::fabs(x - currentX);
    for (const Ahead& a : ahead_)
        if (std::fabs(x - a.x) < a.reach) score += a.value;
    return score;
}

float AutoPlay::LaneScore(float x, float currentX) {
    GatherAhead();
    return ScoreLane(x, currentX);
}

void AutoPlay::Steer(Gameplay& game) {
    ::Level* level = game.Level();
    Jellomo::Character* character = game.Character();
    const engine::Camera* camera = character ? character->mainCamera.Get() : nullptr;
    if (!level || !character || !character->Head() || !camera) return;
    if (level_.Get() != level) CollectTargets(*level);

    const float current = character->Head()->LocalPosition().x;
    float best = current, bestScore = -1e9f;
    GatherAhead();
    // The tolerance keeps the last lane when rounding in the repeated additions carries x just
    // past ROAD_LIMIT.
    for (float x = -ROAD_LIMIT; x <= ROAD_LIMIT + 1e-4f; x += LANE_STEP) {
        const float s = ScoreLane(x, current);
        if (s > bestScore) bestScore = s, best = x;
    }
    // The first press lands at the current position, so steering towards best begins on a later
    // frame.
    if (!finger_.Pressed()) finger_.Press(*camera, Character::TOUCH_DEPTH, current);
    else finger_.SteerTo(*camera, Character::TOUCH_DEPTH, Character::DRAG_SCALE, best);
}

}  // namespace Jellomo
