#pragma once
// `twinrun level generate <first> <last> [--seed N]`: blob levels built by the level generator
// of the template Authoring/LevelGenerator, harder with every level number, saved as the level
// templates Levels/Level<n>. Levels 1 to 5 are hand-made and never written.
#include "engine/app/Games.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

class Level;

namespace Jellomo {

inline constexpr std::string_view LEVEL_GENERATOR_RESOURCE = "Authoring/LevelGenerator";
inline constexpr int FIRST_GENERATED_LEVEL = 6;
inline constexpr int LAST_GENERATED_LEVEL = 60;
inline constexpr float FIRST_DIFFICULTY = 0.1f;
inline constexpr float LAST_DIFFICULTY = 0.95f;

// Rises evenly from FIRST_DIFFICULTY at the first generated level to LAST_DIFFICULTY at the last.
float GeneratedLevelDifficulty(int level);
// The random source's seed for one level, so that each level can be made again on its own.
std::uint32_t GeneratedLevelSeed(std::uint32_t seed, int level);

// Level number `level` built in the current world and named Level<level>; nothing, with *error
// set, when the generator template is missing, can't build a level or builds one that breaks its rules.
::Level* BuildGeneratedLevel(int level, std::uint32_t seed, std::string* error);

// The command: one line a level on out and 0; a message on err and 1 when a level can't be
// built, isn't won by the trial (when given) or can't be saved, 2 for numbers outside the
// generated range. A level that fails leaves its stored file as it was.
int GenerateLevels(int first, int last, std::uint32_t seed, std::ostream& out, std::ostream& err,
                   const engine::app::LevelTrial& trial = {});

// Makes GenerateLevels, with the trial, the command's level generator.
void RegisterLevelGenerator(engine::app::LevelTrial trial = {});

}  // namespace Jellomo
