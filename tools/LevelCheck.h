#pragma once
// `twinrun level check <game> [<first> <last>] [--seeds N] [--json] [--chart FILE] [--jobs N]`:
// every stored level of a game played headless by its bot over seeds 1 to N, once as the expert
// bot plays and once with a person's touch (late and imprecise, framework/BotFinger.h), each run
// on a fresh preferences store of its own (the player's is never touched). Runs are shared out
// among child processes forked from this one.
#include "engine/app/Games.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

enum class CheckBot { Expert, Person };

// One level played once by a bot, headless.
struct LevelRun {
    bool won = false;  // the profile's level rose past the one played
    long long frames = 0;
    long long gems = 0;  // earned in the run
    // The closest margin of the run: the blob's smallest size (a lost run's is the one it burst
    // at); the stilt runner's lowest height and weight before the finish.
    float smallestSize = 0;
    float lowestTall = 0, lowestWeight = 0;
    int balloonsMet = 0, balloonsPaid = 0;  // the blob game's bonus balloons
    std::string failure;                    // why the run couldn't be played; empty when it was
};

// Level `level` of the game as the resources keep it, played on seed by the bot, with its progress
// in the store at prefs (made afresh, removed after).
LevelRun PlayLevel(std::string_view game, int level, std::uint32_t seed, CheckBot bot,
                   const std::filesystem::path& prefs);

// The generators' trial: the expert bot on seed 1; empty when it wins, else what happened.
std::string TryLevel(std::string_view game, int level);

// The runs of a check, in the order asked: each level, its seeds, expert then person.
struct CheckPlan {
    int level = 0;
    std::uint32_t seed = 0;
    CheckBot bot = CheckBot::Expert;
};
// A child process's line for plan `index`: "<index> <every field of the run, as JSON>\n".
std::string RunLine(std::size_t index, const LevelRun& run);
// Reads such a line (without its newline) into run; false, saying why in error, when it isn't one:
// cut short, garbled, a field missing or of another kind. index is left past any run's when the
// line doesn't start with one.
bool ReadRunLine(std::string_view line, std::size_t& index, LevelRun& run, std::string* error);

// Plays every plan, in jobs child processes at once (1: in this process). A run that didn't come
// back comes with its failure set, saying why: its process died (by which signal or exit code),
// or sent a line that can't be read.
std::vector<LevelRun> PlayAll(std::string_view game, const std::vector<CheckPlan>& plans, int jobs);

// The command: the table (or JSON) on out and 0; 1, naming the levels, when the expert bot loses
// any level on any seed or a run can't be played; 2 for a game without a bot, a range outside
// the stored levels or backwards, seeds outside 1 to 1000, or a chart file that can't be written.
int CheckLevels(const engine::app::LevelCheckOptions& options, std::ostream& out, std::ostream& err);

// The chart of win rates, one polyline a bot, as an SVG document.
struct ChartLine {
    std::string name;
    std::string color;
    std::vector<double> rates;  // 0 to 1, one a level from first
};
std::string WinRateChart(std::string_view game, int first, const std::vector<ChartLine>& lines);

}  // namespace tools
