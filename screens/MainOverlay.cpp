/*
 * While active, listens for scene loads and checks each frame for a press outside the UI;
 * deactivation drops the subscription, whose lambda captures this.
 */
#include "screens/MainOverlay.h"

#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace Stiltano {

void MainOverlay::OnActivate() {
    engine::World& world = Owner().GetWorld();
    loadToken_ = world.sceneLoaded.Subscribe([this](engine::Scene& scene, engine::LoadMode mode) {
        // The overlay's own scene is excluded, so its own additive load can't switch it off.
        if (mode == engine::LoadMode::Additive && &scene != Owner().GetScene()) Owner().SetActive(false);
    });
}

void MainOverlay::OnDeactivate() {
    if (loadToken_) Owner().GetWorld().sceneLoaded.Unsubscribe(loadToken_);
    loadToken_ = 0;
}

void MainOverlay::OnFrame() {
    if (!engine::Input::PointerPressed() || engine::ui::IsPointerOverUI()) return;
    for (engine::SceneObject* shown : {shopButton.Get(), hint.Get()})
        if (shown && shown->ActiveSelf()) shown->SetActive(false);
}

}  // namespace Stiltano
