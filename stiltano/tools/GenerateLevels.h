#pragma once
// `twinrun level generate --game stilt <first> <last> [--seed N]`: stilt levels laid out from the
// authoring templates (road parts under Authoring/Stilt, items under StiltElements), harder with
// every level number, saved as the level templates StiltLevels/Level<n>. Each level holds its road
// (flat and hill pieces), rows of gates, hazards, gems and jump pads, the finish line and the runner.
#include "engine/app/Games.h"

#include <cstdint>
#include <iosfwd>
#include <string>

namespace engine {
class SceneObject;
}

namespace Stiltano {

inline constexpr int FIRST_STILT_LEVEL = 1;
inline constexpr int LAST_STILT_LEVEL = 15;

// Rises evenly from 0 at the first level to 1 at the last.
float StiltLevelDifficulty(int level);
// The random source's seed for one level, so that each level can be made again on its own.
std::uint32_t StiltLevelSeed(std::uint32_t seed, int level);

// Level number `level` built in the current world and named Level<level>; nothing, with *error
// set, when a template is missing or lacks a component the builder sets.
engine::SceneObject* BuildStiltLevel(int level, std::uint32_t seed, std::string* error);

// The command: one line a level on out and 0; a message on err and 1 when a level can't be built,
// isn't won by the trial (when given) or can't be saved, 2 for numbers outside the range. A level
// that fails leaves its stored file as it was.
int GenerateStiltLevels(int first, int last, std::uint32_t seed, std::ostream& out, std::ostream& err,
                        const engine::app::LevelTrial& trial = {});

// Makes GenerateStiltLevels, with the trial, the stilt game's level generator.
void RegisterLevelGenerator(engine::app::LevelTrial trial = {});

}  // namespace Stiltano
