/*
 * Adds one set of component types to the engine's registry twice, instantiated for BlobGame and
 * for StiltGame. Each instantiation is a type of its own, so a component added to RegisterGame
 * becomes available to both games.
 */
#include "framework/Register.h"

#include "framework/Jellomo.h"
#include "framework/Stiltano.h"

#include "engine/core/Registry.h"

namespace framework {
namespace {
template <class Game>
void RegisterGame() {
    auto& r = engine::ComponentRegistry::Instance();
    r.Add<GameManager<Game>>();
    r.Add<DontDestroy<Game>>();
    r.Add<EventManager<Game>>();
    r.Add<Profile<Game>>();
    r.Add<UserSettings<Game>>();
    r.Add<CoolPool<Game>>();
    r.Add<typename SimplePool<Game>::PoolMember>();
    r.Add<SoundManager<Game>>();
    r.Add<AssetManager<Game>>();
    r.Add<SceneMaster<Game>>();
    r.Add<LoadingPanel<Game>>();
    r.Add<ShopManager<Game>>();
}
}  // namespace

void RegisterComponents() {
    RegisterGame<BlobGame>();
    RegisterGame<StiltGame>();
}

}  // namespace framework
