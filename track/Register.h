#pragma once

namespace track {
// Registers the road, element-group and scenery components of both games.
void RegisterTrackComponents();
}  // namespace track
