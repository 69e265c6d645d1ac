#pragma once
// The stilt game's components, its entry in the command line and its blocks of the run report.
#include "engine/app/Games.h"

namespace Stiltano {

void RegisterComponents();
// Registers every component the stilt game's content names: the engine's, the framework's, the
// track's and the game's.
void RegisterContentComponents();
// Components and the "stilt" game (boot scene BootSTR). Configuring a run sets the profile's level
// from --level and adds the run report's "stilt" and "profile" blocks.
void RegisterGame();

inline constexpr const char* kGameName = "stilt";
inline constexpr const char* kBootScene = "BootSTR";

// {"Tall", "Weight", "Power", "alive", "state" ("Play", "Win" or "Lose"), "Gem.Earned",
// "FinishLine.Finished"}; the body's fields are null outside a stilt run.
engine::app::ReportJson StiltReport(engine::World& world);

}  // namespace Stiltano
