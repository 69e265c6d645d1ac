#pragma once
// The stilt game's overlay over a run that hasn't started: its shop button works only then and its
// hint is for the first press, so both go once the runner is pressed into walking, and the whole
// overlay goes when a screen opens
// over it (a result, reward or shop screen), which leaves nothing of it to be seen or tapped.
// Both come back with the next gameplay scene, which opens a fresh overlay.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"

#include <cstdint>

namespace Stiltano {

class MainOverlay : public engine::Component {
    TWINRUN_COMPONENT("Stiltano.MainOverlay")
public:
    engine::Ref<engine::SceneObject> shopButton;
    engine::Ref<engine::SceneObject> hint;

    void Reflect(engine::Reflector& r) override {
        r.Field("shopButton", shopButton);
        r.Field("hint", hint);
    }
    void OnActivate() override;
    void OnDeactivate() override;
    void OnFrame() override;

private:
    std::uint32_t loadToken_ = 0;
};

}  // namespace Stiltano
