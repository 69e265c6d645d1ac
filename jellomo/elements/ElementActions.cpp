/*
 * Gives the element kinds shared helpers for reaching the runner, identifying what touched them
 * and playing feedback. The lookups start from the live controller, sound manager or pool and
 * return null or do nothing when it is absent, so callers test just the result.
 */
#include "jellomo/elements/ElementActions.h"

#include "jellomo/Blob.h"
#include "jellomo/Character.h"
#include "jellomo/Gameplay.h"
#include "jellomo/Level.h"
#include "jellomo/elements/BonusCoinElement.h"
#include "jellomo/elements/Pickups.h"

#include "framework/Jellomo.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"

namespace Jellomo::elements {

Character* Runner() {
    Gameplay* game = Gameplay::Instance();
    return game ? game->Character() : nullptr;
}

Blob* RunnerBlob() {
    Character* runner = Runner();
    return runner ? runner->Blob() : nullptr;
}

BlobMuscle* AsMuscle(IPlayerCollider& collider) { return dynamic_cast<BlobMuscle*>(&collider); }

engine::Transform* TransformOf(IPlayerCollider& collider) {
    // The collider interface is no component itself, so the cast goes through the object's dynamic
    // type; a collider that isn't a component gives null.
    auto* component = dynamic_cast<engine::Component*>(&collider);
    return component ? &component->GetTransform() : nullptr;
}

void PlaySound(std::string_view name, float volume) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySFX(name, volume);
}

void SwitchOffColliders(engine::SceneObject& root) {
    root.VisitDepthFirst(true, [](engine::SceneObject& o) {
        for (const auto& c : o.Components())
            if (auto* collider = dynamic_cast<engine::Collider*>(c.get())) collider->SetEnabled(false);
        // Returning true keeps the walk going into the children.
        return true;
    });
}

void ShowParkedEffect(engine::SceneObject* fx) {
    if (!fx) return;
    // Reparenting comes before activation, so a hidden former parent can't keep the effect from
    // showing. Without a pool the effect plays where it is.
    if (CoolPool* pool = CoolPool::Instance()) fx->GetTransform().SetParent(&pool->GetTransform(), true);
    fx->SetActive(true);
    if (auto* burst = fx->GetComponent<engine::ParticleSystem>()) burst->Play();
}

void ReserveEffectParking(engine::SceneObject& root) {
    CoolPool* pool = CoolPool::Instance();
    if (!pool) return;
    std::vector<CoinElement*> coins;
    std::vector<KeyElement*> keys;
    std::vector<BonusCoinElement*> bonuses;
    root.GetComponentsInChildren(coins, true);
    root.GetComponentsInChildren(keys, true);
    root.GetComponentsInChildren(bonuses, true);
    // One place per pickup: 3 coins, 1 key and 2 balloons reserve 6.
    pool->ReserveParking(static_cast<int>(coins.size() + keys.size() + bonuses.size()));
}

engine::Vec3 RandomTumble() {
    const float m = static_cast<float>(engine::Random::Range(30, 90));
    // Rotation keeps the vector's length of √3, so the angles together have length m·√3, from
    // about 52 to 154 degrees, split at random over the axes.
    return engine::Random::Rotation() * engine::Vec3(1, 1, 1) * m;
}

void ReportNotImplemented(std::string_view kind) {
    engine::log::Error("{}: The method or operation is not implemented.", kind);
}

}  // namespace Jellomo::elements
