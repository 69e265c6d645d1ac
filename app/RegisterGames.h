#pragma once

namespace twinrun {

// Registers the games (engine::app::RegisterGame), their run reports and the commands' work
// (level inspection, the demo) with the engine's application layer.
void RegisterGames();

}  // namespace twinrun
