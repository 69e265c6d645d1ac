/*
 * Holds the process-wide tables through which games, report blocks and command tools are plugged
 * in, and builds the run report from them. Each table is a static inside a function, filled by the
 * setters and read by the lookups. Lookups hand out pointers and references into those tables, so
 * a later registration or removal can leave them dangling. Nothing here takes a lock, so changes
 * and lookups must not overlap across threads. The parsing of sizes and frame limits also lives
 * here and touches none of the tables.
 */
#include "engine/app/Games.h"

#include "engine/core/JsonWrite.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace engine::app {
namespace {

struct NamedReport {
    std::string name;
    RunReportFn report;
};

// The list is created on the first call, so a registration made during static initialisation
// elsewhere still finds it constructed.
std::vector<GameEntry>& GameList() {
    static std::vector<GameEntry> games;
    return games;
}

std::vector<NamedReport>& Reports() {
    static std::vector<NamedReport> reports;
    return reports;
}

LevelInspector& InspectorSlot() {
    static LevelInspector inspector;
    return inspector;
}
LevelShooter& ShooterSlot() {
    static LevelShooter shooter;
    return shooter;
}

LevelChecker& CheckerSlot() {
    static LevelChecker checker;
    return checker;
}

LevelGenerator& GeneratorSlot() {
    static LevelGenerator generator;
    return generator;
}

std::vector<std::pair<std::string, LevelGenerator>>& GameGenerators() {
    static std::vector<std::pair<std::string, LevelGenerator>> generators;
    return generators;
}

// One game's tool in a list of them by game name: set (empty removes it) and found (empty when none).
template <class Tool>
void SetForGame(std::vector<std::pair<std::string, Tool>>& list, std::string_view game, Tool tool) {
    // Removing before adding keeps at most one entry per game, so ForGame's first match is the
    // only one.
    std::erase_if(list, [&](const auto& entry) { return entry.first == game; });
    if (tool) list.emplace_back(std::string(game), std::move(tool));
}

template <class Tool>
const Tool& ForGame(const std::vector<std::pair<std::string, Tool>>& list, std::string_view game) {
    // The result is a reference, so the miss case needs an object that outlives the call; callers
    // test it as an empty function.
    static const Tool none;
    for (const auto& [name, tool] : list)
        if (name == game) return tool;
    return none;
}

std::vector<std::pair<std::string, ContentWriter>>& ContentWriters() {
    static std::vector<std::pair<std::string, ContentWriter>> writers;
    return writers;
}

std::optional<GameEntry>& DemoSlot() {
    static std::optional<GameEntry> demo;
    return demo;
}

std::optional<int> ParseSide(std::string_view s) {
    int value = 0;
    // from_chars stops at the first character it can't use, so the end pointer is compared too:
    // "540px" parses as 540 but is refused for its tail.
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || ptr != s.data() + s.size() || value < 1 || value > 16384) return std::nullopt;
    return value;
}

}  // namespace

std::optional<ScreenSize> ParseScreenSize(std::string_view text) {
    // Splits at the first x only: "540x960x2" leaves "960x2" for the height, which ParseSide
    // refuses.
    const auto x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const auto w = ParseSide(text.substr(0, x)), h = ParseSide(text.substr(x + 1));
    if (!w || !h) return std::nullopt;
    return ScreenSize{*w, *h};
}

long long FramesForSeconds(double seconds) {
    // Rounds to the nearest frame: 0.01 s gives 0.6 and so one frame, 0.008 s gives 0.48 and so
    // none.
    const double frames = std::round(seconds * kHeadlessFrameRate);
    // Written as a negation so that NaN, which fails every comparison, also ends up as 0.
    if (!(frames > 0)) return 0;
    // The bound sits just under 2^63 (about 9.223e18); converting a larger double to long long
    // would be undefined.
    if (frames >= 9.2e18) return std::numeric_limits<long long>::max();
    return static_cast<long long>(frames);
}

long long FrameLimit(const PlayOptions& options) {
    if (options.frames) return *options.frames;
    if (options.seconds) return FramesForSeconds(*options.seconds);
    return options.autoplay ? kAutoplayFrames : kDefaultFrames;
}

void RegisterGame(GameEntry entry) {
    auto& games = GameList();
    for (GameEntry& g : games)
        if (g.name == entry.name) {
            // Replacing in place keeps the entry's position, so re-registering the first game
            // leaves it the default.
            g = std::move(entry);
            return;
        }
    games.push_back(std::move(entry));
}

const GameEntry* FindGame(std::string_view name) {
    for (const GameEntry& g : GameList())
        if (g.name == name) return &g;
    return nullptr;
}

const std::vector<GameEntry>& Games() { return GameList(); }
void ClearGames() { GameList().clear(); }

void AddRunReport(std::string name, RunReportFn report) {
    // The old block must go before name is moved from. A block added again therefore moves to the
    // end of the report.
    RemoveRunReport(name);
    Reports().push_back({std::move(name), std::move(report)});
}

void RemoveRunReport(std::string_view name) {
    std::erase_if(Reports(), [&](const NamedReport& r) { return r.name == name; });
}

void ClearRunReports() { Reports().clear(); }

ReportJson RunReportBlock(World& world, std::string_view name) {
    for (const NamedReport& r : Reports())
        if (r.name == name) return r.report(world);
    return ReportJson();
}

ReportJson BuildRunReport(World& world, long long frames, double seconds, std::uint32_t seed) {
    ReportJson scenes = ReportJson::array();
    for (const Scene* scene : world.LoadedScenes())
        if (!scene->IsUnloading()) scenes.push_back(scene->Name());
    // The fixed keys go in first and blocks follow in the order they were added. A block that
    // shares a fixed key's name would overwrite its value.
    ReportJson report = {{"frames", frames}, {"seconds", seconds}, {"scenes", std::move(scenes)}, {"seed", seed}};
    for (const NamedReport& r : Reports()) {
        ReportJson block = r.report(world);
        if (!block.is_null()) report[r.name] = std::move(block);
    }
    return report;
}

std::string ReportLine(const ReportJson& report) { return json::Dump(report); }

void SetLevelInspector(LevelInspector inspector) { InspectorSlot() = std::move(inspector); }
const LevelInspector& GetLevelInspector() { return InspectorSlot(); }
void SetLevelGenerator(LevelGenerator generator) { GeneratorSlot() = std::move(generator); }
const LevelGenerator& GetLevelGenerator() { return GeneratorSlot(); }

void SetLevelGenerator(std::string_view game, LevelGenerator generator) {
    SetForGame(GameGenerators(), game, std::move(generator));
}
const LevelGenerator& GetLevelGenerator(std::string_view game) { return ForGame(GameGenerators(), game); }

void SetContentWriter(std::string_view game, ContentWriter writer) {
    SetForGame(ContentWriters(), game, std::move(writer));
}
const ContentWriter& GetContentWriter(std::string_view game) { return ForGame(ContentWriters(), game); }

void SetLevelShooter(LevelShooter shooter) { ShooterSlot() = std::move(shooter); }
const LevelShooter& GetLevelShooter() { return ShooterSlot(); }

void SetLevelChecker(LevelChecker checker) { CheckerSlot() = std::move(checker); }
const LevelChecker& GetLevelChecker() { return CheckerSlot(); }

void SetDemo(GameEntry demo) { DemoSlot() = std::move(demo); }
// Points into the slot itself, so the pointer is good only until ClearDemo; SetDemo over an
// existing demo changes what it points to.
const GameEntry* GetDemo() { return DemoSlot() ? &*DemoSlot() : nullptr; }
void ClearDemo() { DemoSlot().reset(); }

}  // namespace engine::app
