/*
 * Defines the flying parts and finish lines of a level. Each flight turns a fraction from 0 to 1
 * into a point through FlightPoint, which adds a curve's height to a straight path. AirLine takes
 * its ends and direction from its neighbours, so the chain must be linked before its Init, while
 * StraightFlight relies on its own transform and length. The finish lines build on StraightFlight
 * and act in Enter, when the runner arrives, changing the character and revealing gates or
 * balloons.
 */
#include "jellomo/LevelParts.h"

#include "jellomo/Blob.h"
#include "jellomo/Character.h"
#include "jellomo/Gameplay.h"
#include "jellomo/elements/BonusCoinElement.h"
#include "jellomo/elements/GateElement.h"

#include "engine/core/Random.h"

#include <algorithm>

namespace Jellomo {
namespace {

// Pickups start at 0.2 of the flight and stay below 0.8, clear of take-off and landing.
constexpr float kFirstElementAt = 0.2f;
constexpr float kElementSpan = 0.6f;

engine::Quat LookAlong(engine::Vec3 direction) { return engine::math::LookRotation(direction, engine::math::kUp); }

void PlayPartSound() { SoundManager::Instance()->PlaySFX("DM-CGS-46", 1); }

Jellomo::Character* RunCharacter() {
    const Gameplay* game = Gameplay::Instance();
    return game ? game->Character() : nullptr;
}

}  // namespace

// Reads the keys as straight segments, so their x values must ascend. Outside the keys the nearest
// end value holds, and with no keys the result is 1. Keys (0, 0), (0.5, 1), (1, 0) give 0.5 at t =
// 0.25.
float FlyCurve::Evaluate(float t) const {
    if (keys.empty()) return 1;
    if (t <= keys.front().x) return keys.front().y;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const engine::Vec2 a = keys[i - 1], b = keys[i];
        if (t <= b.x) return b.x > a.x ? engine::math::LerpUnclamped(a.y, b.y, (t - a.x) / (b.x - a.x)) : b.y;
    }
    return keys.back().y;
}

engine::Vec3 FlightPoint(engine::Vec3 start, engine::Vec3 end, const FlyCurve& curve, float height, float t) {
    engine::Vec3 p = start + (end - start) * engine::math::Clamp01(t);
    // Height is the start's y, plus the curve, plus the even drop or rise to the end. From y 10 to
    // 4 with height 5 and a curve value of 1 at t = 0.5, this is 10 + 5 - 3 = 12. The curve must
    // be 0 at both ends for the path to meet both points. Only the straight part clamps t.
    p.y = start.y + curve.Evaluate(t) * height - (start.y - end.y) * t;
    return p;
}

// AirLine

void AirLine::Reflect(engine::Reflector& r) {
    LevelPart::Reflect(r);
    r.Field("length", length);
    r.Field("flyCurve", flyCurve);
    r.Field("flyHeight", flyHeight);
}

void AirLine::Init() {
    const LevelPart* back = Backward.Get();
    // With a neighbour missing, the pickups keep their authored places.
    if (!back || !Next) return;
    // Turned first, because the local positions computed below depend on this rotation.
    GetTransform().SetRotation(LookAlong(back->OutDirection()));
    std::vector<Element*> elements;
    Owner().GetComponentsInChildren(elements);
    const float n = static_cast<float>(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // Three elements land at 0.2, 0.4 and 0.6.
        const engine::Vec3 p = GetPointAtTime(kFirstElementAt + kElementSpan * static_cast<float>(i) / n);
        const engine::Vec3 local = GetTransform().InverseTransformPoint(p);
        engine::Transform& e = elements[i]->GetTransform();
        // Only height and forward position follow the flight; x keeps the authored sideways place.
        e.SetLocalPosition({e.LocalPosition().x, local.y, local.z});
    }
}

engine::Vec3 AirLine::GetPointAtTime(float t) {
    const engine::Vec3 start = GetTransform().Position();
    // Aims at the next part's actual position, so the flight ends where that part begins; length
    // matters only when there is none.
    const engine::Vec3 end = Next ? Next->GetTransform().Position() : EndPoint();
    flyingPosition = FlightPoint(start, end, flyCurve, flyHeight, t);
    return flyingPosition;
}

engine::Quat AirLine::GetDirectionAtTime(float) {
    if (!Next) return GetTransform().Rotation();
    // Points straight from this part to the next, not along the curve, so the runner's heading is
    // the same throughout the flight.
    return LookAlong(engine::math::Normalize(Next->GetTransform().Position() - GetTransform().Position()));
}

engine::Vec3 AirLine::EndPoint() const { return GetTransform().Position() + OutDirection() * length; }

engine::Vec3 AirLine::OutDirection() const {
    // A flight does not turn: it passes on the direction of the part before it, and several in a
    // row pass the same one along.
    if (const LevelPart* back = Backward.Get()) return back->OutDirection();
    return engine::math::Normalize(GetTransform().Forward());
}

void AirLine::Enter() { PlayPartSound(); }

// StraightFlight

void StraightFlight::Reflect(engine::Reflector& r) {
    LevelPart::Reflect(r);
    r.Field("flyCurve", flyCurve);
    r.Field("flyHeight", flyHeight);
    r.Field("length", length);
}

engine::Vec3 StraightFlight::GetPointAtTime(float t) {
    return FlightPoint(GetTransform().Position(), EndPoint(), flyCurve, flyHeight, t);
}

engine::Quat StraightFlight::GetDirectionAtTime(float) { return LookAlong(OutDirection()); }

engine::Vec3 StraightFlight::EndPoint() const { return GetTransform().Position() + OutDirection() * length; }

engine::Vec3 StraightFlight::OutDirection() const { return engine::math::Normalize(GetTransform().Forward()); }

// FinishLine

void FinishLine::Reflect(engine::Reflector& r) {
    StraightFlight::Reflect(r);
    r.Field("winTrigger", winTrigger);
}

void FinishLine::Init() {
    std::vector<GateElement*> gates;
    Owner().GetComponentsInChildren(gates, true);
    elements.assign(gates.begin(), gates.end());
    const int count = static_cast<int>(gates.size());
    if (count < MIN_GATES)
        engine::log::Error("FinishLine '{}' has {} gates; it needs at least {}", Owner().Name(), count, MIN_GATES);
    // Too few gates are reported but all used; otherwise a random number of them, at least
    // MIN_GATES, is picked.
    amount = count < MIN_GATES ? count : engine::Random::Range(MIN_GATES, count);
    // Every gate waits hidden; Enter shows the ones in use.
    for (int i = 0; i < count; ++i) {
        GateElement* gate = gates[static_cast<std::size_t>(i)];
        if (i < amount) gate->Init();
        gate->Owner().SetActive(false);
    }
    engine::SceneObject* trigger = winTrigger.Get();
    // With no gate in use, the index amount - 1 below would be negative.
    if (!trigger || amount < 1) return;
    // The trigger sits at the last gate in use, so its place varies with the random amount.
    trigger->GetTransform().SetPosition(gates[static_cast<std::size_t>(amount - 1)]->GetTransform().Position());
    trigger->GetTransform().SetRotation(LookAlong(OutDirection()));
}

void FinishLine::Enter() {
    // Relies on Init having stored the gates in the same order, so the ones shown are exactly
    // those it initialised.
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (GateElement* gate = elements[i].Get()) gate->Owner().SetActive(static_cast<int>(i) < amount);
    PlayPartSound();
    if (Jellomo::Character* character = RunCharacter())
        if (Blob* blob = character->Blob()) blob->BubbleMode();
}

// FinishLinePlus

void FinishLinePlus::Reflect(engine::Reflector& r) {
    StraightFlight::Reflect(r);
    r.Field("colors", colors);
    r.Field("textColors", textColors);
    r.Field("start", start);
    r.Field("spacing", spacing);
    r.Field("minFogDistance", minFogDistance);
    r.Field("maxFogDistance", maxFogDistance);
    r.Field("bonusElements", bonusElements);
}

void FinishLinePlus::Enter() {
    // Lets OnFrame start fading the balloons; until then it returns at once.
    active = true;
    for (const auto& balloon : bonusElements)
        if (balloon) balloon->Owner().SetActive(true);
    PlayPartSound();
    if (Jellomo::Character* character = RunCharacter()) character->Jump();
}

void FinishLinePlus::OnFrame() {
    if (!active) return;
    const Jellomo::Character* character = RunCharacter();
    const engine::Transform* head = character ? character->Head() : nullptr;
    if (!head) return;
    // maxFogDistance must be greater than minFogDistance, since the fade divides by the
    // difference.
    const float span = maxFogDistance - minFogDistance;
    for (const auto& ref : bonusElements) {
        BonusCoinElement* balloon = ref.Get();
        if (!balloon) continue;
        const float d = engine::math::Distance(balloon->GetTransform().Position(), head->Position());
        // Fully visible up to the minimum distance and gone from the maximum on. With 20 and 60, a
        // balloon 30 away from the head gets 1 - 10 / 40 = 0.75.
        balloon->SetAlpha(1 - engine::math::Clamp01((d - minFogDistance) / span));
    }
}

}  // namespace Jellomo
