#include "screens/MainOverlay.h"

#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace Stiltano {

void MainOverlay::OnActivate() {
    engine::World& world = Owner().GetWorld();
    loadToken_ = world.sceneLoaded.Subscribe([this](engine::Scene& scene, engine::LoadMode mode) {
        if (mode == engine::LoadMode::Additive && &scene != Owner().GetScene()) Owner().SetActive(false);
    });
}

void MainOverlay::OnDeactivate() {
    if (loadToken_) Owner().GetWorld().sceneLoaded.Unsubscribe(loadToken_);
    loadToken_ = 0;
}

void MainOverlay::OnFrame() {
    engine::SceneObject* button = shopButton.Get();
    if (!button || !button->ActiveSelf() || !engine::Input::PointerPressed()) return;
    if (!engine::ui::IsPointerOverUI()) button->SetActive(false);
}

}  // namespace Stiltano
