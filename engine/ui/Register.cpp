/*
 * Adds the UI's component types to the shared registry and gives the input system two callbacks,
 * through which it reaches the UI system of the world it passes in.
 */
#include "engine/ui/Register.h"

#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void RegisterUiComponents() {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    registry.Add<ui::Canvas>();
    registry.Add<ui::RectTransform>();
    registry.Add<ui::Image>();
    registry.Add<ui::Text>();
    registry.Add<ui::Button>();
    registry.Add<ui::CanvasGroup>();
    registry.Add<ui::RectMask>();
    registry.Add<ui::ScrollView>();

    InputSystem::SetTapHandler(
        [](World& world, std::string_view path) { return world.GetSystem<ui::UiSystem>().Tap(path); });
    // Only looks for a UI system and doesn't ask for one to be made; in a world without one the
    // pointer is never over the UI.
    InputSystem::SetOverUiTest([](World& world, Vec2 position) {
        auto* ui = world.FindSystem<ui::UiSystem>();
        return ui && ui->IsOverUi(position);
    });
}

}  // namespace engine
