/*
 * Adds the component types of both games to the engine's registry. RegisterComponents runs the
 * shared list once per game, then adds the types that aren't templated on a game.
 */
#include "screens/Register.h"

#include "screens/CameraImage.h"
#include "screens/CaptureSkin.h"
#include "screens/Jellomo.h"
#include "screens/MainOverlay.h"
#include "screens/Stiltano.h"

#include "engine/core/Registry.h"

namespace screens {
namespace {

// Each S yields distinct component types, named by that game's constants, so a new shared widget
// needs just one line here.
template <class S>
void RegisterShared() {
    auto& r = engine::ComponentRegistry::Instance();
    r.Add<ResultScene<S>>();
    r.Add<RewardSkin<S>>();
    r.Add<CollectAnimation<S>>();
    r.Add<LevelBar<S>>();
    r.Add<GlobalCoin<S>>();
    r.Add<AntiDoubleClick<S>>();
    r.Add<BillboardObject<S>>();
    r.Add<ControlTutorial<S>>();
    r.Add<Rate<S>>();
    r.Add<ShopScene<S>>();
    r.Add<ShopItemView<S>>();
    r.Add<ShopButton<S>>();
}

}  // namespace

void RegisterComponents() {
    RegisterShared<BlobScreens>();
    RegisterShared<StiltScreens>();
    auto& r = engine::ComponentRegistry::Instance();
    // The leading :: picks the types declared outside namespace screens.
    r.Add<::ChestRoom>();
    r.Add<::ChestItemView>();
    r.Add<::HomeScene>();
    r.Add<::ProfileUI>();
    r.Add<::RatePopup>();
    r.Add<Stiltano::LevelText>();
    r.Add<Stiltano::MainOverlay>();
    r.Add<CameraImage>();
    r.Add<Stiltano::CaptureSkin>();
}

}  // namespace screens
