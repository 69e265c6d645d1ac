#pragma once
// A bonus balloon of the finish stretch: pays bonus gems and raises the finish multiplier when the
// runner's head passes close to it, else ends the flight.
#include "jellomo/elements/Element.h"

#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"

#include <string_view>

namespace Jellomo {

class BonusCoinElement final : public Element {
    TWINRUN_COMPONENT("Jellomo.BonusCoinElement", Element)
public:
    static constexpr int BONUS_GEM_VALUE = 10;
    // The finish multiplier; the controller sets it back to 1 when a level starts.
    static inline int XCount = 1;

    void Init() override;
    void OnHit(IPlayerCollider& collider) override;
    void ManualValidate() override { Init(); }
    void Reflect(engine::Reflector& r) override;

    void SetColor(engine::Color mainColor, engine::Color secondColor);
    // Alpha of both balloon materials and of the text, keeping their colours.
    void SetAlpha(float alpha);
    void SetText(std::string_view text);
    // The runner met it this run: it paid, or ended the flight.
    bool Met() const { return acted_; }

    engine::Ref<engine::SceneObject> model;
    engine::Ref<engine::ParticleSystem> earnCoinFx;
    engine::Ref<engine::TextMesh> textMesh;
    engine::Ref<engine::Renderer> balloonRender;
    engine::Ref<engine::Renderer> textRender;
    float radius = 1.5f;
    engine::Vec3 offset{0, 1, 0};

private:
    bool acted_ = false;
};

}  // namespace Jellomo
