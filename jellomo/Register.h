#pragma once

namespace Jellomo {
// Registers the blob game's components.
void RegisterComponents();
// Registers every component the blob game's content names: the engine's, the framework's, the
// track's and the game's.
void RegisterContentComponents();
}  // namespace Jellomo
