/*
 * Enters the obstacle, pickup, gate and booster classes in the engine's shared component registry,
 * one Add for each class.
 */
#include "jellomo/elements/Register.h"

#include "jellomo/elements/BonusCoinElement.h"
#include "jellomo/elements/Boosters.h"
#include "jellomo/elements/GateElement.h"
#include "jellomo/elements/Obstacles.h"
#include "jellomo/elements/Pickups.h"

#include "engine/core/Registry.h"

namespace Jellomo {

// The classes are named one by one, so a new element kind needs its header included above and a
// line of its own here.
void RegisterElementComponents() {
    auto& r = engine::ComponentRegistry::Instance();
    r.Add<SimpleObstacle>();
    r.Add<BlockObstacle>();
    r.Add<PatrolObstacle>();
    r.Add<SpinObstacle>();
    r.Add<BreakObstacle>();
    r.Add<ColumnBox>();
    r.Add<BoxObstacle>();
    r.Add<CubeObstacle>();
    r.Add<MaterialObstacle>();
    r.Add<Obstacle>();
    r.Add<ColorBlock>();
    r.Add<CoinElement>();
    r.Add<KeyElement>();
    r.Add<BonusCoinElement>();
    r.Add<GateElement>();
    r.Add<SpeedUp>();
    r.Add<Kicker>();
    r.Add<Springs>();
    r.Add<MegaKicker>();
    r.Add<Item>();
}

}  // namespace Jellomo
