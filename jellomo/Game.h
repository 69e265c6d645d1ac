#pragma once
// The blob game on the command line: `twinrun play --game blob`.
#include "engine/app/Games.h"

namespace Jellomo {

// Registers the game (boot scene "MainJM") with the app.
void RegisterGame();
// The run's block of the final report line: state, gems, landing, body size and attached parts.
engine::app::ReportJson RunReport(engine::World& world);

}  // namespace Jellomo
