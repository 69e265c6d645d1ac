#pragma once
// What later code plugs into the command: the games `play` can run, blocks of the run report,
// and the work of the `level inspect`, `level generate`, `level shots`, `level check` and `demo`
// commands.
#include "engine/app/PlayOptions.h"
#include "engine/core/World.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace engine::app {

struct GameEntry {
    std::string name;       // as --game names it: "blob", "stilt"
    std::string bootScene;  // loaded (single) before the first frame
    // Runs on the new world before the boot scene loads (reads --level, --autoplay...).
    // Returning false refuses the run; *error says why.
    std::function<bool(World& world, const PlayOptions& options, std::string* error)> configure;
    // The game has a bot for --autoplay; without one the option is refused.
    bool hasBot = false;
};

// Adding a name again replaces the entry.
void RegisterGame(GameEntry entry);
const GameEntry* FindGame(std::string_view name);
// In registration order; `play` without --game runs the first.
const std::vector<GameEntry>& Games();
void ClearGames();

// A block of the final JSON line of a run, under `name`; a null result leaves it out.
// Keys keep the order they are written in.
using ReportJson = nlohmann::ordered_json;
using RunReportFn = std::function<ReportJson(World& world)>;
void AddRunReport(std::string name, RunReportFn report);
void RemoveRunReport(std::string_view name);
void ClearRunReports();
// The block added under `name`, as the report would hold it now; null when none.
ReportJson RunReportBlock(World& world, std::string_view name);
// {"frames":N,"seconds":S,"scenes":[...],"seed":N, <blocks>}
ReportJson BuildRunReport(World& world, long long frames, double seconds, std::uint32_t seed);
// The report's one compact line, as json::Dump writes it (engine/storage/Json.h): a float in a
// block reads 0.1, never 0.10000000149011612; bytes that aren't UTF-8 in its texts are written
// as U+FFFD.
std::string ReportLine(const ReportJson& report);

// `twinrun level inspect <game> <resource>`: writes JSON to out, returns the exit code.
using LevelInspector =
    std::function<int(std::string_view game, std::string_view resource, std::ostream& out, std::ostream& err)>;
void SetLevelInspector(LevelInspector inspector);
const LevelInspector& GetLevelInspector();

// `twinrun level generate <first> <last> [--seed N]`: writes the level templates first to last,
// returns the exit code.
using LevelGenerator =
    std::function<int(int first, int last, std::uint32_t seed, std::ostream& out, std::ostream& err)>;
void SetLevelGenerator(LevelGenerator generator);
const LevelGenerator& GetLevelGenerator();
// `twinrun level generate --game <game> ...`: one game's own generator, apart from the one above.
void SetLevelGenerator(std::string_view game, LevelGenerator generator);
const LevelGenerator& GetLevelGenerator(std::string_view game);

// `twinrun content write <game>`: writes the game's hand-made templates from its tables into the
// content folder, returns the exit code.
using ContentWriter = std::function<int(std::ostream& out, std::ostream& err)>;
void SetContentWriter(std::string_view game, ContentWriter writer);
const ContentWriter& GetContentWriter(std::string_view game);

// Plays level `level` of a game with its expert bot on seed 1, from the level template the
// resources keep now (a generator keeps its new level there before saving it): empty when the bot
// wins, else why not. Generators refuse to save what it doesn't win.
using LevelTrial = std::function<std::string(std::string_view game, int level)>;

// `twinrun level shots <game> <first> <last> --out <folder>`: writes a picture of each level
// into the folder, returns the exit code.
using LevelShooter = std::function<int(std::string_view game, int first, int last, const std::string& folder,
                                       std::ostream& out, std::ostream& err)>;
void SetLevelShooter(LevelShooter shooter);
const LevelShooter& GetLevelShooter();

// `twinrun level check <game> [<first> <last>] [--seeds N] [--json] [--chart FILE] [--jobs N]`:
// plays levels with the game's bots, returns the exit code.
struct LevelCheckOptions {
    std::string game;
    int first = 0, last = 0;  // 0: every stored level
    int seeds = 5;
    bool json = false;
    std::string chartFile;  // empty: no chart
    int jobs = 0;           // processes playing at once; 0: one a core, at most eight
};
using LevelChecker = std::function<int(const LevelCheckOptions& options, std::ostream& out, std::ostream& err)>;
void SetLevelChecker(LevelChecker checker);
const LevelChecker& GetLevelChecker();

// `twinrun demo`: played like a game through the same main loop.
void SetDemo(GameEntry demo);
const GameEntry* GetDemo();
void ClearDemo();

}  // namespace engine::app
