/*
 * Builds levels from a seed and a level number, has them tried if a trial is given, and saves
 * them. GenerateLevels checks the range and hands one number at a time to SaveLevel. There
 * BuildGeneratedLevel makes the level in a fresh World, the tree and summary are taken from it,
 * the trial runs on that tree through the shared Resources, and saving comes last. A failure along
 * the way prints to err and ends the run.
 */
#include "jellomo/tools/GenerateLevels.h"

#include "jellomo/Level.h"
#include "jellomo/Register.h"
#include "jellomo/tools/ElementAnalysis.h"

#include "engine/app/Games.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/storage/Json.h"

#include <fmt/format.h>

#include <ostream>
#include <vector>

namespace Jellomo {
namespace {

std::string LevelResource(int level) { return "Levels/Level" + std::to_string(level); }

// A theme value outside the named ones prints as "?" instead of indexing past the names.
std::string_view ThemeName(EnvironmentTheme theme) {
    const auto names = EnumNames(theme);
    const auto i = static_cast<std::size_t>(theme);
    return i < names.size() ? names[i] : std::string_view("?");
}

// Elements and road length of the level's first road piece, for the command's report.
std::string Summary(::Level& level) {
    auto* piece = level.Owner().GetComponentInChildren<RoadCreator::GroupPath>();
    std::vector<Element*> elements;
    level.Owner().GetComponentsInChildren(elements);
    return fmt::format("theme {}, road length {:.1f}, {} elements", ThemeName(level.theme),
                       piece ? piece->Length() : 0.f, elements.size());
}

bool SaveLevel(int number, std::uint32_t seed, const engine::app::LevelTrial& trial, std::ostream& out,
               std::ostream& err) {
    const std::string resource = LevelResource(number);
    engine::JsonNode tree;
    std::string summary;
    {
        // The world lives only inside this block, so the tree and the summary have to be taken
        // from the level before the block ends.
        engine::World world;
        std::string error;
        ::Level* level = BuildGeneratedLevel(number, seed, &error);
        if (!level) {
            err << "twinrun: level " << number << ": " << error << '\n';
            return false;
        }
        tree = engine::assets::PrefabTree(level->Owner(), resource);
        summary = Summary(*level);
    }
    if (trial) {
        // Puts the unsaved tree under the level's own resource name, so the trial can load it from
        // there while the stored file is still untouched.
        engine::assets::Resources::Replace(resource, tree);
        const std::string lost = trial("blob", number);
        // An empty string from the trial means the level was won; other text is the reason it was
        // lost.
        if (!lost.empty()) {
            // The stored level comes back for whatever loads it next.
            engine::assets::Resources::Clear();
            err << "twinrun: level " << number << ": " << lost << "; nothing was saved\n";
            return false;
        }
    }
    if (!engine::assets::SavePrefabTree(std::move(tree), resource)) {
        err << "twinrun: " << resource << " could not be saved\n";
        return false;
    }
    out << resource << ": difficulty " << fmt::format("{:.3f}", GeneratedLevelDifficulty(number)) << ", " << summary
        << '\n';
    return true;
}

}  // namespace

// With levels 6 to 60, level 33 is halfway: (33 - 6) / 54 = 0.5, which gives a difficulty of
// 0.525.
float GeneratedLevelDifficulty(int level) {
    const float t = static_cast<float>(level - FIRST_GENERATED_LEVEL) /
                    static_cast<float>(LAST_GENERATED_LEVEL - FIRST_GENERATED_LEVEL);
    return engine::math::Lerp(FIRST_DIFFICULTY, LAST_DIFFICULTY, t);
}

// Unsigned arithmetic wraps without error on large seeds. Adding the number last keeps levels of
// one seed apart: seed 1 gives 1000009 for level 6 and 1000010 for level 7.
std::uint32_t GeneratedLevelSeed(std::uint32_t seed, int level) {
    return seed * 1000003u + static_cast<std::uint32_t>(level);
}

::Level* BuildGeneratedLevel(int level, std::uint32_t seed, std::string* error) {
    auto fail = [error](std::string message) -> ::Level* {
        if (error) *error = std::move(message);
        return nullptr;
    };
    RegisterContentComponents();
    const engine::assets::Prefab* prefab = engine::assets::Resources::LoadPrefab(LEVEL_GENERATOR_RESOURCE);
    if (!prefab) return fail(fmt::format("no level generator could be read at '{}'", LEVEL_GENERATOR_RESOURCE));
    engine::SceneObject* generator = engine::assets::Instantiate(*prefab);
    ElementAnalysis* tool = generator ? generator->GetComponent<ElementAnalysis>() : nullptr;
    if (!tool) return fail(fmt::format("'{}' holds no ElementAnalysis", LEVEL_GENERATOR_RESOURCE));
    if (const std::string field = tool->UnusableTemplate(); !field.empty()) {
        generator->GetWorld().Destroy(generator);
        return fail(
            fmt::format("{}.json: {} names no usable template; nothing was saved", LEVEL_GENERATOR_RESOURCE, field));
    }

    // Seeds the shared random source right before generation, so the draws don't depend on what
    // ran earlier or on which levels were made before this one.
    engine::Random::Seed(GeneratedLevelSeed(seed, level));
    ::Level* made = tool->GenerateLevel(GeneratedLevelDifficulty(level));
    // Read before the generator is destroyed, because the tool is a component of it. The level is
    // used after that, so it must not hang under the generator.
    const std::string broken = tool->BrokenRule();
    generator->GetWorld().Destroy(generator);
    if (!made) return fail("the level generator built no level");
    if (!broken.empty()) {
        // A level that breaks a rule is taken out of the world again, so the caller is left with
        // nothing to clean up.
        made->Owner().GetWorld().Destroy(&made->Owner());
        return fail("the generated level breaks the generator's rules (" + broken + "); nothing was saved");
    }
    made->Owner().SetName("Level" + std::to_string(level));
    return made;
}

// The range is checked before work starts. The run stops at the first level that fails, and levels
// saved before it stay saved.
int GenerateLevels(int first, int last, std::uint32_t seed, std::ostream& out, std::ostream& err,
                   const engine::app::LevelTrial& trial) {
    if (first > last || first < FIRST_GENERATED_LEVEL || last > LAST_GENERATED_LEVEL) {
        err << "twinrun: level generate writes levels " << FIRST_GENERATED_LEVEL << " to " << LAST_GENERATED_LEVEL
            << " (levels 1 to " << FIRST_GENERATED_LEVEL - 1 << " are hand-made); " << first << " to " << last
            << " is not within them\n";
        return 2;
    }
    for (int n = first; n <= last; ++n)
        if (!SaveLevel(n, seed, trial, out, err)) return 1;
    return 0;
}

void RegisterLevelGenerator(engine::app::LevelTrial trial) {
    engine::app::SetLevelGenerator(
        [trial = std::move(trial)](int first, int last, std::uint32_t seed, std::ostream& out, std::ostream& err) {
            return GenerateLevels(first, last, seed, out, err, trial);
        });
}

}  // namespace Jellomo
