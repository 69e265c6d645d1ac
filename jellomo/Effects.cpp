#include "jellomo/Effects.h"

#include "jellomo/Gameplay.h"

#include "engine/render/ParticleSystem.h"

namespace Jellomo {

void EffectPlayer::OnCreate() {
    std::vector<engine::ParticleSystem*> found;
    Owner().GetComponentsInChildren(found, true);
    systems_.assign(found.begin(), found.end());
}

void EffectPlayer::OnFrame() {
    if (!pending_) return;
    pending_ = false;
    for (const auto& system : systems_)
        if (system) system->Play();
}

void TapToStart::OnFrame() {
    const Gameplay* game = Gameplay::Instance();
    if (game && !game->StateManager().IsIn(Gameplay::GameState::Init)) Owner().SetActive(false);
}

void BootJM::OnStart() { SceneMasterJM::Instance()->ReloadScene(SceneID::GameplayJM); }

}  // namespace Jellomo
