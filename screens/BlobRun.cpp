#include "screens/ScreenGames.h"

#include "jellomo/Gameplay.h"

namespace screens {

bool BlobScreens::HasRun() { return Jellomo::Gameplay::Instance() != nullptr; }

bool BlobScreens::Won() {
    const Jellomo::Gameplay* game = Jellomo::Gameplay::Instance();
    return !game || game->Finished;
}

int BlobScreens::EarnedGem() {
    const Jellomo::Gameplay* game = Jellomo::Gameplay::Instance();
    return game ? game->EarnedGem : 0;
}

}  // namespace screens
