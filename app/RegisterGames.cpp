/*
 * Fills the engine's application layer with two games and the hooks its commands use. Component
 * types are registered first, then the two games, and only then are the stored game entries
 * wrapped so that starting a game also sets the debug overlays. The level inspector is a single
 * function that picks a game by name, while generators and content writers are set per game. The
 * level shooter and checker are shared by both.
 */
#include "app/RegisterGames.h"

#include "framework/Register.h"
#include "jellomo/Game.h"
#include "jellomo/tools/GenerateLevels.h"
#include "jellomo/tools/LevelInspect.h"
#include "jellomo/tools/WriteContent.h"
#include "screens/Register.h"
#include "services/Register.h"
#include "stiltano/Register.h"
#include "stiltano/tools/GenerateLevels.h"
#include "stiltano/tools/LevelInspect.h"
#include "stiltano/tools/StiltContent.h"
#include "tools/GameDebug.h"
#include "tools/LevelCheck.h"
#include "tools/LevelShots.h"
#include "tools/Register.h"
#include "track/Register.h"

#include "engine/app/Games.h"

namespace twinrun {
namespace {

// --debug shows each game's developer overlay from the first frame.
void ShowDebugOverlayOnRequest() {
    for (const char* name : {"blob", Stiltano::kGameName}) {
        const engine::app::GameEntry* found = engine::app::FindGame(name);
        if (!found) continue;
        // A copy, because FindGame gives only a const pointer. The lambda below keeps the earlier
        // configure by value, so the wrapper calls that one and not itself.
        engine::app::GameEntry entry = *found;
        entry.configure = [configure = entry.configure](engine::World& world, const engine::app::PlayOptions& options,
                                                        std::string* error) {
            tools::JellomoGameDebug::shown = options.debug;
            tools::StiltanoGameDebug::shown = options.debug;
            // A game without a configure step counts as configured; calling an empty std::function
            // would throw.
            return !configure || configure(world, options, error);
        };
        engine::app::RegisterGame(std::move(entry));
    }
}

}  // namespace

void RegisterGames() {
    framework::RegisterComponents();
    track::RegisterTrackComponents();
    services::RegisterComponents();
    tools::RegisterComponents();
    screens::RegisterComponents();
    Jellomo::RegisterGame();
    Stiltano::RegisterGame();
    // Must follow both RegisterGame calls: a game that FindGame doesn't know yet is skipped
    // silently and would ignore the debug option.
    ShowDebugOverlayOnRequest();
    // Each game inspects its own levels.
    engine::app::SetLevelInspector(
        [](std::string_view game, std::string_view resource, std::ostream& out, std::ostream& err) {
            if (game == Stiltano::kGameName) return Stiltano::InspectLevel(resource, out, err);
            return Jellomo::InspectLevel(game, resource, out, err);
        });
    // Neither generator saves a level its game's bot can't win.
    Jellomo::RegisterLevelGenerator(tools::TryLevel);
    Stiltano::RegisterLevelGenerator(tools::TryLevel);
    engine::app::SetContentWriter("blob", Jellomo::WriteContent);
    engine::app::SetContentWriter(Stiltano::kGameName, Stiltano::WriteContent);
    engine::app::SetLevelShooter(tools::ShootLevels);
    engine::app::SetLevelChecker(tools::CheckLevels);
    engine::app::SetDemo({"demo", "Demo", {}});
}

}  // namespace twinrun
