#pragma once

namespace Jellomo {
// Registers the track element kinds: obstacles, pickups, gates and boosters.
void RegisterElementComponents();
}  // namespace Jellomo
