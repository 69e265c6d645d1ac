/*
 * Restarts effects when they are shown, starts the run from a press and loads the gameplay scene
 * at boot. EffectPlayer caches its particle systems once and plays them from a flag raised on
 * activation. TapToStart polls each frame and hides itself once the run has left Init.
 */
#include "jellomo/Effects.h"

#include "jellomo/Gameplay.h"

#include "engine/input/Input.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace Jellomo {

// Built from content, the systems are found at load; made by code, when first shown.
void EffectPlayer::OnCreate() {
    if (!found_) FindSystems();
}

void EffectPlayer::FindSystems() {
    std::vector<engine::ParticleSystem*> found;
    Owner().GetComponentsInChildren(found, true);
    systems_.assign(found.begin(), found.end());
    found_ = true;
}

void EffectPlayer::OnFrame() {
    if (!pending_) return;
    // Lowered at once, so each showing plays the systems a single time.
    pending_ = false;
    for (const auto& system : systems_)
        if (system) system->Play();
}

void TapToStart::OnFrame() {
    Gameplay* game = Gameplay::Instance();
    if (!game) return;
    if (!game->StateManager().IsIn(Gameplay::GameState::Init)) {
        Owner().SetActive(false);
        return;
    }
    if (PressedHere()) game->Play();
}

bool TapToStart::PressedHere() const {
    const engine::InputSystem& input = Owner().GetWorld().GetSystem<engine::InputSystem>();
    auto over = [this](engine::Vec2 point) {
        const engine::ui::Graphic* top = Owner().GetWorld().GetSystem<engine::ui::UiSystem>().RaycastTop(point);
        // Only the topmost graphic counts, so a control lying over this one blocks the press.
        // Walking up its parents lets a label or image below this object count as the control
        // itself.
        for (const engine::Transform* t = top ? &top->GetTransform() : nullptr; t; t = t->Parent())
            if (&t->Owner() == &Owner()) return true;
        return false;
    };
    if (input.PointerPressed() && over(input.PointerPosition())) return true;
    // Only a touch that begins in this frame counts; a finger already resting on the screen does
    // not start the run.
    for (const engine::Touch& touch : input.Touches())
        if (touch.phase == engine::TouchPhase::Began && over(touch.position)) return true;
    return false;
}

void BootJM::OnStart() { SceneMasterJM::Instance()->ReloadScene(SceneID::GameplayJM); }

}  // namespace Jellomo
