#pragma once
// A gate that either grows the blob (blob model) or shrinks it (mace model), drawn at Init.
#include "jellomo/elements/Element.h"

#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

#include <memory>

namespace Jellomo {

class GateElement final : public Element {
    TWINRUN_COMPONENT("Jellomo.GateElement", Element)
public:
    static constexpr float SIZE_STEP = 0.2f;

    void Init() override;
    void OnHit(IPlayerCollider& collider) override;
    void Reflect(engine::Reflector& r) override;

    // The blob model's renderer draws with mat.
    void SetMaterial(std::shared_ptr<engine::Material> mat);

    engine::Ref<engine::SceneObject> blobModel;
    engine::Ref<engine::SceneObject> maceModel;
    engine::Ref<engine::Renderer> render;
    engine::Ref<engine::Collider> hitCollider;

private:
    bool acted_ = false;
};

}  // namespace Jellomo
