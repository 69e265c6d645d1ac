/*
 * Turns the command line into one action and its exit code. Parsing fills local variables through
 * CLI11 options, with validators refusing bad text, and the chosen command's callback stores a
 * closure in `run`; that closure is called only once the whole parse has succeeded. The play and
 * demo commands share one path: AddRunOptions declares their options, Finished builds PlayOptions
 * from them, and RefuseOrRun makes a last check before starting. The level and content commands
 * instead fetch a registered tool and answer that it is not available when there is none. Parse
 * errors, refused options and absent tools give exit code 2.
 */
#include "engine/app/Cli.h"

#include "engine/app/Games.h"
#include "engine/app/Play.h"
#include "engine/app/PrefsCommand.h"
#include "engine/core/Log.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <ostream>
#include <vector>

namespace engine::app {
namespace {

// The settings a run takes whatever it plays, as strings until checked.
struct RunArguments {
    // Options that need no further work are written straight in here; the fields below wait for
    // Finished to copy them over.
    PlayOptions options;
    long long frames = 0;
    double seconds = 0;
    std::uint32_t seed = 0;
    int level = 0;
    std::string size = "540x960";
    std::string logLevel = "info";
    // These pointers let Finished ask whether an option was given, which the value can't tell: a
    // seed of 0 may be typed or just the default. The CLI::App owns the options, so it must
    // outlive their use.
    CLI::Option* framesOption = nullptr;
    CLI::Option* secondsOption = nullptr;
    CLI::Option* seedOption = nullptr;
    // Stays null for a command that has no --level, such as demo, so test it before use.
    CLI::Option* levelOption = nullptr;
    CLI::Option* sizeOption = nullptr;
};

// In a CLI11 validator an empty string means the text is accepted; any other string is the error
// message. The validators below follow the same rule.
const CLI::Validator kScreenSize(
    [](std::string& text) { return ParseScreenSize(text) ? std::string() : "expected WxH, for example 540x960"; },
    "WxH", "screen size");

// Reads the whole text or fails: "12" gives 12, while "12x" stops at the x and is refused, as are
// an empty text and a number too large for the type.
template <typename Number>
bool ParseWhole(std::string_view text, Number& value) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// A whole number from min to max; the message names the bounds, never the type's limits.
CLI::Validator WholeNumber(long long min, long long max) {
    // The bounds are captured by value because the validator is kept by the option and runs after
    // this function has returned.
    return CLI::Validator(
        [=](std::string& text) {
            // Parsing in the wide type lets 3000000000 be read and then refused by the range. With
            // INT_MAX as the upper bound, an accepted value also fits the int it is stored in.
            long long value = 0;
            if (ParseWhole(text, value) && value >= min && value <= max) return std::string();
            return fmt::format("expected a whole number from {} to {}", min, max);
        },
        fmt::format("INT in [{} - {}]", min, max));
}

// Seconds of play that make at least one frame and at most kMaxFrames.
const CLI::Validator kRunSeconds(
    [](std::string& text) {
        double value = 0;
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars also reads "inf" and "nan", so the finite test has to come before the value
        // is turned into frames.
        const bool parsed = ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(value);
        if (parsed && FramesForSeconds(value) >= 1 && FramesForSeconds(value) <= kMaxFrames) return std::string();
        return fmt::format("expected seconds giving 1 to {} frames at {} a second", kMaxFrames, kHeadlessFrameRate);
    },
    "SECONDS");

// A file the run writes: its folder must already exist; nothing is created above it.
const CLI::Validator kFileInExistingFolder(
    [](std::string& text) {
        const std::filesystem::path file(text);
        // With an error code, is_directory reports a missing path as false instead of throwing, so
        // a file that doesn't exist yet passes the first test.
        std::error_code ec;
        if (text.empty() || std::filesystem::is_directory(file, ec))
            return std::string("expected a file, not a folder");
        // A bare name such as "out.png" has an empty parent path, so the current folder is checked
        // in its place; "shots/out.png" checks "shots".
        const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
        if (!std::filesystem::is_directory(folder, ec)) return "no folder " + folder.string();
        return std::string();
    },
    "FILE");

// CLI11 keeps references to the fields of `a` and writes them during the parse, so `a` must stay
// alive and in place until then.
void AddRunOptions(CLI::App& cmd, RunArguments& a) {
    cmd.add_flag("--headless", a.options.headless, "Run without a window: fixed 1/60 s frames, JSON result");
    a.framesOption =
        cmd.add_option("--frames", a.frames, "Frames to run (headless default 600; 5 minutes with --autoplay)")
            ->check(WholeNumber(1, kMaxFrames));
    a.secondsOption =
        cmd.add_option("--seconds", a.seconds, "Seconds to run, at 60 frames a second")->check(kRunSeconds);
    // Giving both is a parse error, so Finished sets at most one of the two limits.
    a.framesOption->excludes(a.secondsOption);
    cmd.add_option("--input", a.options.inputFile, "Input script to play")->check(CLI::ExistingFile);
    a.seedOption = cmd.add_option("--seed", a.seed, "Seed of the random source");
    cmd.add_option("--prefs", a.options.prefsFile, "Preferences file")->check(kFileInExistingFolder);
    cmd.add_option("--screenshot", a.options.screenshotFile, "Write the last frame to this PNG file")
        ->check(kFileInExistingFolder);
    a.sizeOption = cmd.add_option("--size", a.size, "Screen size in pixels")->check(kScreenSize);
    cmd.add_option("--record", a.options.recordFile, "Write the run as a recording that replays it")
        ->check(kFileInExistingFolder);
    cmd.add_flag("--verify", a.options.verify,
                 "With --input of a recording: exit 1 unless the replay ends as recorded");
    cmd.add_option("--log-level", a.logLevel, "Least level logged")->check(CLI::IsMember({"info", "warn", "error"}));
}

// Call this only after the parse, when the counts and values are final. Options that were not
// given keep whatever PlayOptions starts with.
PlayOptions Finished(RunArguments& a) {
    PlayOptions o = a.options;
    if (a.framesOption->count()) o.frames = a.frames;
    if (a.secondsOption->count()) o.seconds = a.seconds;
    if (a.seedOption->count()) o.seed = a.seed;
    if (a.levelOption && a.levelOption->count()) o.level = a.level;
    // The dereference relies on kScreenSize having refused any text ParseScreenSize can't read.
    // The default text doesn't pass through the validator, so it must itself stay readable.
    o.size = *ParseScreenSize(a.size);
    // Tells a typed --size 540x960 from the same size taken by default.
    o.sizeGiven = a.sizeOption->count() > 0;
    // The option accepts only three names, so the last branch stands for "info" alone; a new level
    // name needs a branch here too.
    o.logLevel = a.logLevel == "error" ? LogLevel::Error : a.logLevel == "warn" ? LogLevel::Warning : LogLevel::Info;
    return o;
}

// What the options ask that a run can't honour; empty when nothing.
std::string Unfeasible(const PlayOptions& o) {
    // Widening before the product keeps a size such as 65536x65536, which is 4294967296 pixels,
    // from overflowing a 32-bit int.
    const long long pixels = static_cast<long long>(o.size.width) * o.size.height;
    // Size is limited only when a picture is asked for, and a size exactly at the limit passes.
    if (!o.screenshotFile.empty() && pixels > kMaxScreenshotPixels)
        return fmt::format("--screenshot: --size {}x{} is too large to capture (at most {} pixels)", o.size.width,
                           o.size.height, kMaxScreenshotPixels);
    return {};
}

// Checks what depends on several options together, which a validator seeing one option's text
// can't do. A refused run is never started; otherwise the result of `run` is passed on.
int RefuseOrRun(const PlayOptions& options, std::ostream& err, const std::function<int(const PlayOptions&)>& run) {
    if (const std::string why = Unfeasible(options); !why.empty()) {
        err << "twinrun: " << why << '\n';
        return 2;
    }
    return run(options);
}

int NotAvailable(std::string_view what, std::ostream& err) {
    err << "twinrun: '" << what << "' is not available yet\n";
    return 2;
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    // Keeps log lines out of standard output, so they can't mix with results a caller sends there.
    log::PrintToStderr(true);
    CLI::App app{"twinrun: two casual 3D runner games, the blob game and the stilt game", "twinrun"};
    app.require_subcommand(1);
    // Callbacks fire inside app.parse, so they only record the work here. The closures hold
    // references to this function's locals, which is why `run` must be called before it returns.
    std::function<int()> run;

    RunArguments play;
    CLI::App* playCmd = app.add_subcommand("play", "Play a game (in a window when there is a display)");
    playCmd->add_option("--game", play.options.game, "blob or stilt");
    play.levelOption = playCmd->add_option("--level", play.level, "Level to start at")
                           ->check(WholeNumber(1, std::numeric_limits<int>::max()));
    playCmd->add_flag("--autoplay", play.options.autoplay, "Let the game play itself");
    playCmd->add_flag("--debug", play.options.debug, "Show the developer overlay (F1 in the window toggles it)");
    AddRunOptions(*playCmd, play);
    playCmd->callback([&] {
        // Finished is evaluated when `run` is called, not when the callback fires.
        run = [&] { return RefuseOrRun(Finished(play), err, [&](const PlayOptions& o) { return Play(o, out, err); }); };
    });

    // The prefs subcommands share these variables, and only the chosen one uses them. Without
    // --prefs the file name is passed on empty.
    std::string prefsFile, key, value;
    bool json = false;
    CLI::App* prefsCmd = app.add_subcommand("prefs", "Read and change the preferences store");
    prefsCmd->add_option("--prefs", prefsFile, "Preferences file")->check(kFileInExistingFolder);
    prefsCmd->require_subcommand(1);
    CLI::App* dump = prefsCmd->add_subcommand("dump", "Print every entry: key, kind, value");
    dump->add_flag("--json", json, "Print one JSON object instead");
    dump->callback([&] { run = [&] { return PrefsDump(prefsFile, json, out, err); }; });
    CLI::App* get = prefsCmd->add_subcommand("get", "Print one value");
    get->add_option("KEY", key)->required();
    get->callback([&] { run = [&] { return PrefsGet(prefsFile, key, out, err); }; });
    CLI::App* set = prefsCmd->add_subcommand("set", "Store a value: an int, else a float, else a string");
    set->add_option("KEY", key)->required();
    set->add_option("VALUE", value)->required();
    set->callback([&] { run = [&] { return PrefsSet(prefsFile, key, value, err); }; });
    CLI::App* clear = prefsCmd->add_subcommand("clear", "Delete every entry");
    clear->callback([&] { run = [&] { return PrefsClear(prefsFile, err); }; });
    // Lets a subcommand hand options it doesn't know to its parent, so "prefs get KEY --prefs
    // FILE" works as well as "prefs --prefs FILE get KEY".
    for (CLI::App* leaf : {dump, get, set, clear}) leaf->fallthrough();

    std::string game, resource;
    CLI::App* levelCmd = app.add_subcommand("level", "Level tools");
    levelCmd->require_subcommand(1);
    CLI::App* inspect = levelCmd->add_subcommand("inspect", "A level's parts, road centre lines and elements as JSON");
    inspect->add_option("GAME", game)->required();
    inspect->add_option("RESOURCE", resource)->required();
    inspect->callback([&] {
        run = [&] {
            // The tool is fetched when the command runs, not while the options are declared, so it
            // has to be registered only before that point.
            const LevelInspector& inspector = GetLevelInspector();
            return inspector ? inspector(game, resource, out, err) : NotAvailable("level inspect", err);
        };
    });
    int first = 0, last = 0;
    // Keeps the value 1 when --seed is absent, so generating without a seed is repeatable as far
    // as the seed goes.
    std::uint32_t generateSeed = 1;
    CLI::App* generate =
        levelCmd->add_subcommand("generate", "Build levels FIRST to LAST with the level generator and save them");
    generate->add_option("FIRST", first)->required()->check(WholeNumber(1, std::numeric_limits<int>::max()));
    generate->add_option("LAST", last)->required()->check(WholeNumber(1, std::numeric_limits<int>::max()));
    generate->add_option("--seed", generateSeed, "Seed of the random source (default 1)");
    std::string generateGame;
    generate->add_option("--game", generateGame,
                         "The game whose levels are built (default: the blob game's generator)");
    generate->callback([&] {
        run = [&] {
            const LevelGenerator& generator =
                generateGame.empty() ? GetLevelGenerator() : GetLevelGenerator(generateGame);
            return generator ? generator(first, last, generateSeed, out, err) : NotAvailable("level generate", err);
        };
    });

    int shotsFirst = 0, shotsLast = 0;
    std::string shotsGame, shotsFolder;
    CLI::App* shots =
        levelCmd->add_subcommand("shots", "Write a picture of each level FIRST to LAST (DIR/level_NNN.png), headless");
    shots->add_option("GAME", shotsGame)->required();
    shots->add_option("FIRST", shotsFirst)->required()->check(WholeNumber(1, std::numeric_limits<int>::max()));
    shots->add_option("LAST", shotsLast)->required()->check(WholeNumber(1, std::numeric_limits<int>::max()));
    shots->add_option("--out", shotsFolder, "The folder the pictures go to (made when missing)")->required();
    shots->callback([&] {
        run = [&] {
            const LevelShooter& shooter = GetLevelShooter();
            return shooter ? shooter(shotsGame, shotsFirst, shotsLast, shotsFolder, out, err)
                           : NotAvailable("level shots", err);
        };
    });

    // Most options write straight into this struct, whose own defaults hold for those not given.
    // Only the level range takes a detour through the vector below.
    LevelCheckOptions check;
    std::vector<int> checkRange;
    CLI::App* checkCmd = levelCmd->add_subcommand("check",
                                                  "Play every stored level of a game (or FIRST to LAST) with its bot "
                                                  "over seeds 1 to N, headless; exit 1 when one is lost");
    checkCmd->add_option("GAME", check.game, "blob or stilt")->required();
    // Takes two values or none: a lone FIRST is a parse error, so the vector ends up with size 0
    // or 2.
    checkCmd->add_option("RANGE", checkRange, "FIRST LAST: the levels to play (default: every stored level)")
        ->expected(2)
        ->check(WholeNumber(1, std::numeric_limits<int>::max()));
    checkCmd->add_option("--seeds", check.seeds, "Seeds 1 to N for each level and bot (default 5)")
        ->check(WholeNumber(1, 1000));
    checkCmd->add_flag("--json", check.json, "Print one JSON object instead of the table");
    checkCmd->add_option("--chart", check.chartFile, "Draw the win rates by level into this SVG file")
        ->check(kFileInExistingFolder);
    checkCmd->add_option("--jobs", check.jobs, "Processes playing at once (default: one a core, at most 8)")
        ->check(WholeNumber(1, 64));
    checkCmd->callback([&] {
        run = [&] {
            // "level check blob 3 7" sets first to 3 and last to 7. With no range both keep their
            // defaults.
            if (checkRange.size() == 2) {
                check.first = checkRange[0];
                check.last = checkRange[1];
            }
            const LevelChecker& checker = GetLevelChecker();
            return checker ? checker(check, out, err) : NotAvailable("level check", err);
        };
    });

    std::string contentGame;
    CLI::App* contentCmd = app.add_subcommand("content", "Content tools");
    contentCmd->require_subcommand(1);
    CLI::App* write = contentCmd->add_subcommand(
        "write", "Write a game's hand-made templates from its tables into the content folder");
    write->add_option("GAME", contentGame)->required();
    write->callback([&] {
        run = [&] {
            const ContentWriter& writer = GetContentWriter(contentGame);
            // The game's name goes into the message because writers are looked up by game: one may
            // have a writer while another has none.
            return writer ? writer(out, err) : NotAvailable("content write " + contentGame, err);
        };
    });

    // Separate from the play command's arguments, since each set holds pointers to its own
    // command's options.
    RunArguments demo;
    CLI::App* demoCmd = app.add_subcommand("demo", "The engine's demonstration scene");
    AddRunOptions(*demoCmd, demo);
    demoCmd->callback([&] {
        run = [&] {
            const GameEntry* entry = GetDemo();
            // Tested before the options are, so without a demo the answer is the same whatever
            // size or screenshot was asked for.
            if (!entry) return NotAvailable("demo", err);
            return RefuseOrRun(Finished(demo), err, [&](const PlayOptions& o) { return PlayGame(entry, o, out, err); });
        };
    });

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help as an exception too, with exit code 0; app.exit then prints the
        // help to `out`. Real errors skip it and get the program's own wording and code 2 in place
        // of CLI11's codes.
        if (e.get_exit_code() == 0) return app.exit(e, out, err);
        err << "twinrun: " << e.what() << "\nRun 'twinrun --help' for more information.\n";
        return 2;
    }
    // The command's own result becomes the exit code. Calling an empty std::function would throw,
    // so a parse that recorded no action gives 2 instead.
    return run ? run() : 2;
}

}  // namespace engine::app
