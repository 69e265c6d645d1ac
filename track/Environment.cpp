/*
 * Draws a scenery theme by casting a random integer.
 */
#include "track/Environment.h"

#include "engine/core/Random.h"

namespace track {

EnvironmentTheme RandomTheme() { return static_cast<EnvironmentTheme>(engine::Random::Range(0, kThemeCount - 1)); }

}  // namespace track
