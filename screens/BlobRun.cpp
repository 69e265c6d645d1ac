#include "screens/ScreenGames.h"

#include "jellomo/Blob.h"
#include "jellomo/Gameplay.h"

namespace screens {

bool BlobScreens::HasRun() { return Jellomo::Gameplay::Instance() != nullptr; }

bool BlobScreens::Won() {
    const Jellomo::Gameplay* game = Jellomo::Gameplay::Instance();
    // The outcome itself: a run that ran out of track is won without a landing.
    return !game || game->StateManager().IsIn(Jellomo::Gameplay::GameState::Win);
}

int BlobScreens::EarnedGem() {
    const Jellomo::Gameplay* game = Jellomo::Gameplay::Instance();
    return game ? game->EarnedGem : 0;
}

void BlobScreens::DressPreview(engine::SceneObject& copy) {
    if (auto* skin = copy.GetComponentInChildren<Jellomo::SkinModel>(true))
        if (engine::SceneObject* bubble = skin->bubble.Get()) bubble->SetActive(false);
}

}  // namespace screens
