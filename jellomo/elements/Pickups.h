/*
 * Declares two pickups with the same life cycle: Init hides the effect, and OnHit pays out once
 * and hides the pickup. ManualValidate repeats Init.
 */
#pragma once
// Gems and chest keys: collected by the first body part that touches them.
#include "jellomo/elements/Element.h"

namespace Jellomo {

class CoinElement final : public Element {
    TWINRUN_COMPONENT("Jellomo.CoinElement", Element)
public:
    // Added to Gameplay's EarnedGem for each coin, so five coins give 10.
    static constexpr int GEM_VALUE = 2;

    void Init() override;
    void OnHit(IPlayerCollider& collider) override;
    void ManualValidate() override { Init(); }
    void Reflect(engine::Reflector& r) override;

    engine::Ref<engine::SceneObject> earnCoinFx;
};

class KeyElement final : public Element {
    TWINRUN_COMPONENT("Jellomo.KeyElement", Element)
public:
    void Init() override;
    void OnHit(IPlayerCollider& collider) override;
    void ManualValidate() override { Init(); }
    void Reflect(engine::Reflector& r) override;

    engine::Ref<engine::SceneObject> fx;
};

}  // namespace Jellomo
