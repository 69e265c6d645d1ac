#pragma once
// Speed booster and jump pads.
#include "jellomo/elements/Element.h"

namespace Jellomo {

// Asks the controller for a speed boost, once.
class SpeedUp final : public Element {
    TWINRUN_COMPONENT("Jellomo.SpeedUp", Element)
public:
    void Init() override {}
    void OnHit(IPlayerCollider& collider) override;

private:
    bool acted_ = false;
};

// Throws the runner into a jump on every contact (the character ignores it mid-air).
class Kicker final : public Element {
    TWINRUN_COMPONENT("Jellomo.Kicker", Element)
public:
    void Init() override {}
    void OnHit(IPlayerCollider& collider) override;
    void Reflect(engine::Reflector& r) override;

    engine::Ref<engine::SceneObject> model;
};

// A jump pad whose spring top pops up when touched.
class Springs final : public Element {
    TWINRUN_COMPONENT("Jellomo.Springs", Element)
public:
    static constexpr float TOP_HEIGHT = 0.5f;
    static constexpr float TOP_TIME = 0.1f;

    void Init() override {}
    void OnHit(IPlayerCollider& collider) override;
    void Reflect(engine::Reflector& r) override;

    engine::Ref<engine::SceneObject> model;
};

class MegaKicker final : public Element {
    TWINRUN_COMPONENT("Jellomo.MegaKicker", Element)
public:
    void Init() override {}
    void OnHit(IPlayerCollider&) override {}
};

// A placeholder kind: reports that it has no behaviour.
class Item final : public Element {
    TWINRUN_COMPONENT("Jellomo.Item", Element)
public:
    void Init() override;
    void OnHit(IPlayerCollider& collider) override;
};

}  // namespace Jellomo
