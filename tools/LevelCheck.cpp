/*
 * Plays stored levels with a bot, on several seeds each with an expert's and a person's touch, and
 * reports wins, margins and failures as a table or JSON, with an optional SVG chart. CheckLevels
 * checks the options, lays out one plan per level, bot and seed, and hands them to PlayAll, which
 * plays them in this process or shares them among forked children. A child sends one text line per
 * run through its own pipe, and Collect files it under its plan's index. Runs therefore stay in
 * plan order whichever child finishes first, and Summarise reads plans and runs side by side.
 */
#include "tools/LevelCheck.h"

#include "tools/LevelShots.h"
#include "tools/ScratchFolder.h"

#include "jellomo/Blob.h"
#include "jellomo/Character.h"
#include "jellomo/Gameplay.h"
#include "jellomo/Level.h"
#include "jellomo/elements/BonusCoinElement.h"
#include "stiltano/FinishLine.h"
#include "stiltano/Gameplay.h"
#include "stiltano/Register.h"

#include "framework/BotFinger.h"
#include "framework/Singleton.h"

#include "engine/app/Session.h"
#include "engine/audio/Audio.h"
#include "engine/core/JsonParse.h"
#include "engine/core/JsonWrite.h"
#include "engine/core/Log.h"
#include "engine/render/Screen.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <ostream>
#include <thread>
#include <type_traits>
#include <utility>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tools {
namespace {

using Json = nlohmann::ordered_json;
// Infinity is the start value for a running minimum, since the first real sample replaces it. JSON
// has no infinity, so SettleMargins has to clear it before a run is written out.
constexpr float kNone = std::numeric_limits<float>::infinity();
constexpr int kMaxSeeds = 1000;
// The browser branch of DefaultJobs doesn't read it, hence maybe_unused.
[[maybe_unused]] constexpr int kMaxJobs = 8;  // the default share of a big machine

// What the check reads of a game while its bot plays.
struct CheckedGame {
    std::string_view name;
    // gemsKey is looked up as one member name, dot included: "Gem.Earned" is a single key, not a
    // path of two.
    std::string_view reportBlock, gemsKey;  // where the run report keeps the run's gems
    void (*sample)(LevelRun& run);          // after every frame
    void (*finish)(LevelRun& run);          // after the last
};

void SampleBlob(LevelRun& run) {
    const Jellomo::Gameplay* game = Jellomo::Gameplay::Instance();
    // The game, its character or the blob may be absent on a frame; such a frame leaves the
    // minimum as it was.
    const Jellomo::Character* character = game ? game->Character() : nullptr;
    if (const Jellomo::Blob* blob = character ? character->Blob() : nullptr)
        run.smallestSize = std::min(run.smallestSize, blob->Size());
}

void FinishBlob(LevelRun& run) {
    const Jellomo::Gameplay* game = Jellomo::Gameplay::Instance();
    const ::Level* level = game ? game->Level() : nullptr;
    // Without a level the balloon counts keep their defaults.
    if (!level) return;
    std::vector<Jellomo::BonusCoinElement*> balloons;
    level->Owner().GetComponentsInChildren(balloons, true);
    run.balloonsMet =
        static_cast<int>(std::count_if(balloons.begin(), balloons.end(), [](const auto* b) { return b->Met(); }));
    // The counter is read as standing one ahead of the balloons paid: an XCount of 4 gives 3.
    run.balloonsPaid = Jellomo::BonusCoinElement::XCount - 1;
}

void SampleStilt(LevelRun& run) {
    const Stiltano::Gameplay* game = Stiltano::Gameplay::Instance();
    const Stiltano::PlayerLoader* loader = game ? game->PlayerLoader() : nullptr;
    const Stiltano::Player* body = loader ? loader->Player.Get() : nullptr;
    // Frames after the finish line are left out, so the margins cover only the way to it.
    if (!body || Stiltano::FinishLine::Finished) return;
    run.lowestTall = std::min(run.lowestTall, body->Tall());
    run.lowestWeight = std::min(run.lowestWeight, body->Weight());
}

// PlayLevel calls finish without a null check, so a game with nothing to collect still needs a
// function here.
void FinishStilt(LevelRun&) {}

const CheckedGame* FindCheckedGame(std::string_view name) {
    // Static, because callers keep a pointer to the entry after this returns.
    static const CheckedGame games[] = {
        {"blob", "blob", "EarnedGem", SampleBlob, FinishBlob},
        {Stiltano::kGameName, "stilt", "Gem.Earned", SampleStilt, FinishStilt},
    };
    for (const CheckedGame& game : games)
        if (game.name == name) return &game;
    return nullptr;
}

bool IsBlob(std::string_view game) { return game == "blob"; }

void RemoveStore(const std::filesystem::path& prefs) {
    std::error_code ignored;
    // SQLite may keep these side files next to the database. One left behind could bring an
    // earlier run's data into a new store of the same name. Files that don't exist are no error.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        std::filesystem::remove(prefs.string() + suffix, ignored);
}

// The margins the run never sampled (it never played) read as none.
void SettleMargins(LevelRun& run) {
    for (float* margin : {&run.smallestSize, &run.lowestTall, &run.lowestWeight})
        if (*margin == kNone) *margin = 0;
}

// Rounding is done in double, so 0.456 is written as 0.46 and not with the long tail of a widened
// float.
double Hundredths(float value) { return std::round(static_cast<double>(value) * 100) / 100; }

Json RunJson(std::string_view game, std::uint32_t seed, const LevelRun& run) {
    Json j = {{"seed", seed}, {"won", run.won}, {"frames", run.frames}, {"gems", run.gems}};
    if (IsBlob(game)) {
        j["smallestSize"] = Hundredths(run.smallestSize);
        j["balloonsMet"] = run.balloonsMet;
        j["balloonsPaid"] = run.balloonsPaid;
    } else {
        j["lowestHeight"] = Hundredths(run.lowestTall);
        j["lowestWeight"] = Hundredths(run.lowestWeight);
    }
    // The key is there only for a run that failed; a plain loss has won false and no failure.
    if (!run.failure.empty()) j["failure"] = run.failure;
    return j;
}

// Member key of a child's line into out; false when it is missing or not of out's kind.
template <class T>
bool TakeWire(const Json& j, const char* key, T& out) {
    const auto it = j.find(key);
    if (it == j.end()) return false;
    // The kind is checked before get, which would throw on a wrong kind and quietly cut a fraction
    // down to an integer.
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) return false;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string()) return false;
    } else if constexpr (std::is_same_v<T, float>) {
        // NearestFloat fills out itself, so a float returns here and skips the get below.
        return it->is_number() && engine::json::NearestFloat(it->get<double>(), out);
    } else {
        // Signed and unsigned values are each read at full width before the range check. For a
        // 32-bit int, 3000000000 is refused instead of wrapping, and 2.5 is refused as no integer.
        const bool fits = it->is_number_unsigned()  ? std::in_range<T>(it->get<std::uint64_t>())
                          : it->is_number_integer() ? std::in_range<T>(it->get<std::int64_t>())
                                                    : false;
        if (!fits) return false;
    }
    out = it->get<T>();
    return true;
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        // A pipe may take only part of the text, so the part written is dropped and the rest tried
        // again. A signal's interruption is retried too; any other error, or a write of 0, gives
        // up so the loop can't spin.
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A child's share: plans first, first + jobs, ... one line each, "<index> <run>".
[[noreturn]] void PlayShare(std::string_view game, const std::vector<CheckPlan>& plans, std::size_t first,
                            std::size_t jobs, const std::filesystem::path& prefs, int fd) {
    // Of 3 jobs, the child with first 1 plays plans 1, 4, 7 and so on. PlayAll finds the child of
    // a lost run by the same i % workers, so the two must change together.
    for (std::size_t i = first; i < plans.size(); i += jobs) {
        const LevelRun run = PlayLevel(game, plans[i].level, plans[i].seed, plans[i].bot, prefs);
        // Each run is sent as soon as it ends, so a child that dies later still leaves its earlier
        // results. _exit skips destructors, exit handlers and stdio flushing, which belong to the
        // parent that this process is a copy of.
        if (!WriteAll(fd, RunLine(i, run))) ::_exit(1);
    }
    ::close(fd);
    ::_exit(0);
}

// One started child as the parent sees it. PlayAll appends them in share order, so a worker's
// position is also its share number.
struct Worker {
    pid_t pid = -1;
    // The read end of the child's pipe; -1 once Collect has closed it.
    int fd = -1;
    // Bytes received after the last full line; a line may arrive over several reads.
    std::string buffer;
    std::string fault;  // what was wrong with the first line of it that couldn't be read
};

// Takes one line a child sent; a line that can't be read is the child's fault, and fails its run
// when the line still names one.
void TakeLine(Worker& w, std::string_view line, std::vector<LevelRun>& runs, std::vector<bool>& back) {
    // Starts one past the last run, so an index that is never set names no run.
    std::size_t index = runs.size();
    LevelRun run;
    std::string error;
    const bool read = ReadRunLine(line, index, run, &error);
    // Only the first line for a run counts; a second one is a fault and leaves the stored result
    // alone.
    if (read && index < runs.size() && !back[index]) {
        runs[index] = std::move(run);
        back[index] = true;
        return;
    }
    if (read)
        error = index < runs.size() ? fmt::format("run {} came back twice", index) : fmt::format("no run {}", index);
    // The first fault is kept, as later ones may only follow from it.
    if (w.fault.empty()) w.fault = error;
    // The number was readable but the run wasn't, so that run fails with the exact reason. Marking
    // it as back keeps PlayAll from replacing this with a general message.
    if (!read && index < runs.size() && !back[index]) {
        runs[index] = {};
        runs[index].failure = fmt::format("its process's line for it can't be read ({})", error);
        back[index] = true;
    }
}

// Why a child's run didn't come back, once the child has ended with status.
std::string LostRun(const Worker& w, int status) {
    // A bad line tells more than the exit status, so it is asked first. A child that exited with 0
    // but left a run out falls through to the last message.
    if (!w.fault.empty()) return fmt::format("its process sent a line that can't be read ({})", w.fault);
    if (WIFSIGNALED(status))
        return fmt::format("its process was killed by signal {} before the run ended", WTERMSIG(status));
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return fmt::format("its process exited with code {} before the run ended", WEXITSTATUS(status));
    return "its process ended before the run did";
}

// Reads what the children send until every one has closed its end.
void Collect(std::vector<Worker>& workers, std::vector<LevelRun>& runs, std::vector<bool>& back) {
    // The loop ends when every pipe is closed, not when every run is back, so a child that dies
    // early can't keep it waiting.
    std::size_t open = workers.size();
    std::vector<pollfd> polls;
    while (open > 0) {
        polls.clear();
        for (const Worker& w : workers)
            if (w.fd >= 0) polls.push_back({w.fd, POLLIN, 0});
        // The timeout of -1 waits until a pipe has data or is closed.
        if (::poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (Worker& w : workers) {
            if (w.fd < 0) continue;
            // Closed pipes are left out of polls, so positions there don't match those in workers
            // and the entry is found by descriptor.
            const auto p = std::find_if(polls.begin(), polls.end(), [&](const pollfd& q) { return q.fd == w.fd; });
            if (p == polls.end() || !(p->revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char chunk[4096];
            // One read per poll result, so it doesn't block on a quiet child while others have
            // data. After a hang-up, read still hands over what is left in the pipe before it
            // returns 0.
            const ssize_t n = ::read(w.fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(w.fd);
                w.fd = -1;
                --open;
                // Bytes without a closing newline are a line the child never finished.
                if (!w.buffer.empty() && w.fault.empty()) w.fault = "its last line was cut short";
                continue;
            }
            w.buffer.append(chunk, static_cast<std::size_t>(n));
            // TakeLine gets a view into the buffer, so the line is erased only after the call. One
            // read may bring several lines, or none that is complete.
            for (std::size_t end; (end = w.buffer.find('\n')) != std::string::npos; w.buffer.erase(0, end + 1))
                TakeLine(w, std::string_view(w.buffer.data(), end), runs, back);
        }
    }
}

// The browser has no processes to fork: it plays every run itself.
int DefaultJobs() {
#ifdef __EMSCRIPTEN__
    return 1;
#else
    // hardware_concurrency may return 0 when the count isn't known, which the clamp turns into 1;
    // 16 threads give 8.
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxJobs);
#endif
}

// --- the command ---

struct BotSummary {
    int wins = 0;
    // Sums while Summarise goes through the runs, means once it has divided them.
    double frames = 0, gems = 0;  // means
    float smallestSize = kNone, lowestTall = kNone, lowestWeight = kNone;
    int met = 0, paid = 0;
    std::vector<std::uint32_t> lostSeeds;
    std::vector<std::string> failures;
    Json runs = Json::array();
};

struct LevelSummary {
    int level = 0;
    BotSummary expert, person;
};

BotSummary Summarise(std::string_view game, const std::vector<CheckPlan>& plans, const std::vector<LevelRun>& runs,
                     int level, CheckBot bot) {
    BotSummary s;
    int count = 0;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        // Plans hold all levels and both bots, so each call picks out its own. They come in seed
        // order, and so do the JSON runs and lost seeds.
        if (plans[i].level != level || plans[i].bot != bot) continue;
        const LevelRun& run = runs[i];
        ++count;
        s.runs.push_back(RunJson(game, plans[i].seed, run));
        if (run.won) ++s.wins;
        else s.lostSeeds.push_back(plans[i].seed);
        if (!run.failure.empty()) s.failures.push_back(fmt::format("seed {}: {}", plans[i].seed, run.failure));
        // Lost and failed runs count in the means as well, not just the won ones.
        s.frames += static_cast<double>(run.frames);
        s.gems += static_cast<double>(run.gems);
        // A run that PlayLevel never got to sample carries 0 here, so a single one pulls the
        // level's lowest margin down to 0.
        s.smallestSize = std::min(s.smallestSize, run.smallestSize);
        s.lowestTall = std::min(s.lowestTall, run.lowestTall);
        s.lowestWeight = std::min(s.lowestWeight, run.lowestWeight);
        s.met += run.balloonsMet;
        s.paid += run.balloonsPaid;
    }
    // Guards the division when no plan matches.
    if (count > 0) {
        s.frames /= count;
        s.gems /= count;
    }
    return s;
}

std::string SeedList(const std::vector<std::uint32_t>& seeds) {
    std::string list;
    for (std::uint32_t seed : seeds) list += (list.empty() ? "" : ", ") + std::to_string(seed);
    return list;
}

std::string Describe(const framework::BotTouch& t) {
    // steeringError is a fraction of the width, so 0.08 prints as 8 %.
    return fmt::format(
        "a person's touch: each touch {} to {} frames late, drags off by up to {:.0f} % of the screen's width",
        t.reactionMinFrames, t.reactionMaxFrames, t.steeringError * 100);
}

// Levels the person wins more often than the level before.
std::vector<int> EasierThanBefore(const std::vector<LevelSummary>& levels) {
    std::vector<int> easier;
    // Win counts can be compared directly because every level gets the same number of seeds. With
    // 3, 5, 5 and 6 wins on levels 1 to 4, levels 2 and 4 are listed.
    for (std::size_t i = 1; i < levels.size(); ++i)
        if (levels[i].person.wins > levels[i - 1].person.wins) easier.push_back(levels[i].level);
    return easier;
}

void PrintTable(std::string_view game, const engine::app::LevelCheckOptions& o, const std::vector<LevelSummary>& levels,
                std::ostream& out) {
    const bool blob = IsBlob(game);
    out << fmt::format("{} game, levels {} to {}, seeds 1 to {}: wins of {} for the expert bot and for {}\n", game,
                       o.first, o.last, o.seeds, o.seeds, Describe(framework::BotTouch::Person()));
    out << "frames and gems: the expert's mean over the seeds; margins: the lowest it reached on any seed"
        << (blob ? "; balloons: paid of met, over all seeds\n\n" : "\n\n");
    // The column widths here are repeated in the row formats below; change both or the table no
    // longer lines up.
    if (blob)
        out << fmt::format("{:>5}  {:>6}  {:>6}  {:>5}  {:>13}  {:>8}  {:>6}\n", "level", "expert", "frames", "gems",
                           "smallest size", "balloons", "person");
    else
        out << fmt::format("{:>5}  {:>6}  {:>6}  {:>5}  {:>14}  {:>14}  {:>6}\n", "level", "expert", "frames", "gems",
                           "lowest height", "lowest weight", "person");
    for (const LevelSummary& l : levels) {
        const BotSummary& e = l.expert;
        const std::string wins = fmt::format("{}/{}", e.wins, o.seeds),
                          person = fmt::format("{}/{}", l.person.wins, o.seeds);
        // Summarise puts each run into either wins or lostSeeds, so fewer wins than seeds means
        // the list isn't empty.
        const std::string lost =
            e.wins < o.seeds
                ? fmt::format("   lost on seed{} {}", e.lostSeeds.size() == 1 ? "" : "s", SeedList(e.lostSeeds))
                : "";
        if (blob)
            out << fmt::format("{:>5}  {:>6}  {:>6.0f}  {:>5.0f}  {:>13.2f}  {:>8}  {:>6}{}\n", l.level, wins, e.frames,
                               e.gems, e.smallestSize, fmt::format("{} of {}", e.paid, e.met), person, lost);
        else
            out << fmt::format("{:>5}  {:>6}  {:>6.0f}  {:>5.0f}  {:>14.2f}  {:>14.2f}  {:>6}{}\n", l.level, wins,
                               e.frames, e.gems, e.lowestTall, e.lowestWeight, person, lost);
    }
    const std::vector<int> easier = EasierThanBefore(levels);
    std::string list;
    for (int level : easier) list += (list.empty() ? "" : ", ") + std::to_string(level);
    out << "\neasier for a person than the level before: " << (list.empty() ? "none" : list) << '\n';
}

Json CheckJson(std::string_view game, const engine::app::LevelCheckOptions& o, const std::vector<LevelSummary>& levels,
               const std::vector<int>& lost) {
    const framework::BotTouch person = framework::BotTouch::Person();
    // In these braces, a list of pairs that each start with a string becomes an object.
    // reactionFrames holds two plain numbers and so becomes an array.
    Json j = {{"game", game},
              {"first", o.first},
              {"last", o.last},
              {"seeds", o.seeds},
              {"person",
               {{"reactionFrames", {person.reactionMinFrames, person.reactionMaxFrames}},
                {"steeringError", person.steeringError}}},
              {"levels", Json::array()}};
    // The win rates divide by seeds, which CheckLevels has already held to at least 1.
    for (const LevelSummary& l : levels)
        j["levels"].push_back(
            {{"level", l.level},
             {"expert",
              {{"wins", l.expert.wins}, {"winRate", double(l.expert.wins) / o.seeds}, {"runs", l.expert.runs}}},
             {"person",
              {{"wins", l.person.wins}, {"winRate", double(l.person.wins) / o.seeds}, {"runs", l.person.runs}}}});
    j["lost"] = lost;
    return j;
}

bool WriteChart(const std::string& file, std::string_view game, const engine::app::LevelCheckOptions& o,
                const std::vector<LevelSummary>& levels, std::ostream& err) {
    std::vector<ChartLine> lines = {{"expert bot", "#1f6fd1", {}}, {"a person's touch", "#e0542b", {}}};
    for (const LevelSummary& l : levels) {
        lines[0].rates.push_back(double(l.expert.wins) / o.seeds);
        lines[1].rates.push_back(double(l.person.wins) / o.seeds);
    }
    std::ofstream svg(file, std::ios::binary | std::ios::trunc);
    svg << WinRateChart(game, o.first, lines);
    // Closing flushes the last bytes, so the test after it also catches a write that fails late,
    // as well as a file that never opened.
    svg.close();
    if (svg) return true;
    err << "twinrun: level check: the chart couldn't be written to " << file << '\n';
    return false;
}

// 2 stands for a request that was turned down before any run, apart from the 1 CheckLevels returns
// for lost levels, failures or an unwritten chart.
int Refuse(std::ostream& err, const std::string& message) {
    err << "twinrun: level check: " << message << '\n';
    return 2;
}

}  // namespace

// Plays one level from a fresh store to its end. It sets process-wide state (singletons, screen
// size, audio, bot touch, log level), so runs in one process must follow each other; PlayAll gets
// parallel runs from processes, not threads.
LevelRun PlayLevel(std::string_view game, int level, std::uint32_t seed, CheckBot bot,
                   const std::filesystem::path& prefs) {
    LevelRun run;
    run.smallestSize = run.lowestTall = run.lowestWeight = kNone;
    const CheckedGame* checked = FindCheckedGame(game);
    const engine::app::GameEntry* entry = engine::app::FindGame(game);
    if (!checked || !entry || !entry->hasBot) {
        run.failure = fmt::format("no game '{}' with a bot", game);
        SettleMargins(run);  // so its line carries the failure, never a margin JSON can't hold
        return run;
    }
    engine::app::PlayOptions options;
    options.game = entry->name;
    options.level = level;
    options.headless = true;
    options.autoplay = true;
    options.seed = seed;
    options.prefsFile = prefs.string();
    // Runs in one process share this path. Without the removal, the level and gems saved by one
    // run would carry over into the next.
    RemoveStore(prefs);

    const engine::LogLevel logged = engine::log::MinimumLevel();
    engine::log::SetMinimumLevel(engine::LogLevel::Error);
    framework::BotFinger::SetTouch(bot == CheckBot::Person ? framework::BotTouch::Person()
                                                           : framework::BotTouch::Expert());
    // Clears singletons left in the process, so that the session starts without an earlier run's
    // objects.
    framework::ResetSingletons();
    engine::Screen::SetSize(options.size.width, options.size.height);
    engine::Audio::Init(engine::Audio::Mode::Headless);
    std::string error;
    if (auto session = engine::app::Session::Start(entry, options, engine::app::Backend::Headless, &error)) {
        while (!session->Done()) {
            // Every frame gets the same time step, so game time doesn't depend on how fast the
            // machine plays.
            session->RunFrame(static_cast<float>(engine::app::kHeadlessFrameTime));
            checked->sample(run);
        }
        // This reads the live game objects, so it comes before the session is finished and
        // destroyed.
        checked->finish(run);
        run.frames = session->Frames();
        const engine::app::ReportJson report =
            session->Finish(static_cast<double>(run.frames) * engine::app::kHeadlessFrameTime);
        const auto profile = report.find("profile");
        // A win is read from the saved profile: for level 7 it must say 8 or more. A report
        // without a profile counts as a loss.
        run.won = profile != report.end() && profile->value("level", 0) > level;
        const auto block = report.find(std::string(checked->reportBlock));
        // The default's type decides what value returns, so 0LL makes it read the gems as long
        // long.
        if (block != report.end()) run.gems = block->value(std::string(checked->gemsKey), 0LL);
        // Losing is a result, not a failure; only a run that used up its frames without a win gets
        // this text.
        if (!run.won && run.frames >= engine::app::kAutoplayFrames)
            run.failure = "its run didn't end within five minutes";
    } else {
        run.failure = error;
    }
    // The session's scope ended with the if, so it is gone before audio and singletons are torn
    // down.
    engine::Audio::Shutdown();
    framework::ResetSingletons();
    // The touch always goes back to the expert's, while the log level goes back to what the caller
    // had.
    framework::BotFinger::SetTouch(framework::BotTouch::Expert());
    engine::log::SetMinimumLevel(logged);
    RemoveStore(prefs);
    SettleMargins(run);
    return run;
}

// An empty string means that the bot won; otherwise it is the reason for people to read.
std::string TryLevel(std::string_view game, int level) {
    const ScratchFolder scratch("trial");
    if (scratch.Path().empty()) return "no scratch folder for the bot's trial run";
    const LevelRun run = PlayLevel(game, level, 1, CheckBot::Expert, scratch.Path() / "prefs.sqlite");
    if (run.won) return {};
    // A failure comes before the margins, which say little about a run that didn't end or start.
    if (!run.failure.empty()) return "the bot doesn't win it on seed 1: " + run.failure;
    if (IsBlob(game))
        return fmt::format("the bot doesn't win it on seed 1 (lost after {} frames, smallest size {:.2f})", run.frames,
                           run.smallestSize);
    return fmt::format(
        "the bot doesn't win it on seed 1 (lost after {} frames, lowest height {:.2f}, lowest weight {:.2f})",
        run.frames, run.lowestTall, run.lowestWeight);
}

// Writes the line ReadRunLine takes apart: plan 3 gives "3 ", the run as JSON, then the newline
// Collect splits on. The keys and their kinds must match the take calls there. JSON escapes a
// newline within the failure text, so it can't split the line.
std::string RunLine(std::size_t index, const LevelRun& run) {
    const Json j = {{"won", run.won},           {"frames", run.frames},     {"gems", run.gems},
                    {"size", run.smallestSize}, {"tall", run.lowestTall},   {"weight", run.lowestWeight},
                    {"met", run.balloonsMet},   {"paid", run.balloonsPaid}, {"failure", run.failure}};
    return fmt::format("{} {}\n", index, engine::json::Dump(j));
}

// Sets run only when the whole line is good. index is already set when just the JSON part is bad,
// which lets TakeLine blame the right run.
bool ReadRunLine(std::string_view line, std::size_t& index, LevelRun& run, std::string* error) {
    const char* end = line.data() + line.size();
    const auto [rest, ec] = std::from_chars(line.data(), end, index);
    if (ec != std::errc() || rest == end || *rest != ' ') {
        // No list of runs is this long, so the caller sees a line that names no run.
        index = std::numeric_limits<std::size_t>::max();
        if (error) *error = "it doesn't start with the run's number";
        return false;
    }
    Json j;
    std::string why;
    // The JSON starts one past the space: in "12 {...}" rest is at offset 2 and parsing starts at
    // 3.
    if (!engine::json::Parse(line.substr(static_cast<std::size_t>(rest + 1 - line.data())), j, &why) ||
        !j.is_object()) {
        if (error) *error = why.empty() ? "the run isn't a JSON object" : why;
        return false;
    }
    LevelRun read;
    std::string_view bad;
    // After the first bad key the remaining calls do nothing, so the error names the first one.
    const auto take = [&](const char* key, auto& out) {
        if (bad.empty() && !TakeWire(j, key, out)) bad = key;
    };
    take("won", read.won);
    take("frames", read.frames);
    take("gems", read.gems);
    take("size", read.smallestSize);
    take("tall", read.lowestTall);
    take("weight", read.lowestWeight);
    take("met", read.balloonsMet);
    take("paid", read.balloonsPaid);
    take("failure", read.failure);
    if (!bad.empty()) {
        if (error) *error = fmt::format("\"{}\" is missing or not of its kind", bad);
        return false;
    }
    run = std::move(read);
    return true;
}

std::vector<LevelRun> PlayAll(std::string_view game, const std::vector<CheckPlan>& plans, int jobs) {
    std::vector<LevelRun> runs(plans.size());
    // Lives until the function returns, and with it the folder's path that all runs build their
    // preference files on.
    const ScratchFolder scratch("check");
    if (scratch.Path().empty()) {
        for (LevelRun& run : runs) run.failure = "no scratch folder for the runs' preferences";
        return runs;
    }
#ifdef __EMSCRIPTEN__
    jobs = 1;
#endif
    // No more children than plans: 8 jobs for 3 plans start 3. Zero or negative jobs count as 1,
    // and an empty plan list gives 0 workers and an empty result.
    const std::size_t workers = std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), plans.size());
    if (workers <= 1) {
        for (std::size_t i = 0; i < plans.size(); ++i)
            runs[i] = PlayLevel(game, plans[i].level, plans[i].seed, plans[i].bot, scratch.Path() / "prefs.sqlite");
        return runs;
    }
    // fork copies unwritten stdio buffers, so text still waiting here could otherwise come out
    // once more from a child.
    std::fflush(nullptr);
    std::vector<Worker> started;
    for (std::size_t w = 0; w < workers; ++w) {
        int fds[2];
        // When a pipe or fork fails, the children already started keep their shares; the plans of
        // the others are marked below.
        if (::pipe(fds) != 0) break;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            // The child drops the read ends it inherited from earlier rounds and keeps only its
            // own write end. It also gets its own preference file, since PlayLevel deletes the
            // store before and after a run and would take a sibling's away.
            for (const Worker& other : started) ::close(other.fd);
            PlayShare(game, plans, w, workers, scratch.Path() / fmt::format("prefs-{}.sqlite", w), fds[1]);
        }
        ::close(fds[1]);
        // The parent's write end is closed before the next fork, so no later child inherits it.
        // Were a copy left open, Collect wouldn't see this pipe end when its child does.
        if (pid < 0) {
            ::close(fds[0]);
            break;
        }
        started.push_back({pid, fds[0], {}, {}});
    }
    std::vector<bool> back(plans.size(), false);
    Collect(started, runs, back);
    std::vector<std::string> lost;
    for (const Worker& w : started) {
        int status = 0;
        // Waiting comes after Collect: a child with a full pipe can't exit until someone reads it.
        // The loop only repeats a wait that a signal broke off.
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
        lost.push_back(LostRun(w, status));
    }
    // Plan i is the share of child i % workers; the children past a failed fork never started.
    for (std::size_t i = 0; i < plans.size(); ++i)
        if (!back[i]) {
            // workers is the planned number, not the number started. With 4 planned and 2 started,
            // plan 5 belongs to child 1 and gets its reason, while plan 6 belongs to child 2,
            // which never ran.
            runs[i] = {};
            runs[i].failure = i % workers < lost.size() ? lost[i % workers] : "no process could be started to play it";
        }
    return runs;
}

// Returns 0 when the expert wins every run and nothing fails, 1 for a lost level, a failed run or
// an unwritten chart, and 2 for options it refuses.
int CheckLevels(const engine::app::LevelCheckOptions& options, std::ostream& out, std::ostream& err) {
    engine::app::LevelCheckOptions o = options;
    const engine::app::GameEntry* entry = engine::app::FindGame(o.game);
    if (!FindCheckedGame(o.game) || !entry || !entry->hasBot)
        return Refuse(err, fmt::format("no game '{}' to check (blob or stilt)", o.game));
    const int stored = StoredLevels(o.game);
    // 0 for both ends means that no range was given, so all stored levels are checked.
    if (o.first == 0 && o.last == 0) {
        o.first = 1;
        o.last = stored;
    }
    if (o.first > o.last) return Refuse(err, fmt::format("FIRST ({}) comes after LAST ({})", o.first, o.last));
    if (o.first < 1 || o.last > stored)
        return Refuse(err, fmt::format("the {} game stores levels 1 to {}; {} to {} is outside them", o.game, stored,
                                       o.first, o.last));
    if (o.seeds < 1 || o.seeds > kMaxSeeds)
        return Refuse(err, fmt::format("--seeds takes 1 to {}, not {}", kMaxSeeds, o.seeds));
    // 0 passes and leaves the number to DefaultJobs.
    if (o.jobs < 0 || o.jobs > 64) return Refuse(err, fmt::format("--jobs takes 1 to 64, not {}", o.jobs));
    if (!o.chartFile.empty()) {
        const std::filesystem::path chart(o.chartFile);
        const std::filesystem::path folder = chart.has_parent_path() ? chart.parent_path() : ".";
        std::error_code ec;
        // Checked before playing, because the chart is written last and a bad path would otherwise
        // show only after all the runs.
        if (std::filesystem::is_directory(chart, ec) || !std::filesystem::is_directory(folder, ec))
            return Refuse(err, fmt::format("--chart: {} is not a file in an existing folder", o.chartFile));
    }

    // Levels 3 to 4 with 5 seeds make 2 × 2 × 5 = 20 plans: level 3 for the expert, then for the
    // person, then level 4.
    std::vector<CheckPlan> plans;
    for (int level = o.first; level <= o.last; ++level)
        for (CheckBot bot : {CheckBot::Expert, CheckBot::Person})
            for (int seed = 1; seed <= o.seeds; ++seed) plans.push_back({level, static_cast<std::uint32_t>(seed), bot});
    // The games' own log lines would bury the table.
    const bool printing = engine::log::Printing();
    // Forked children inherit this setting, so it has to be made before PlayAll.
    engine::log::SetPrinting(false);
    const std::vector<LevelRun> runs = PlayAll(o.game, plans, o.jobs > 0 ? o.jobs : DefaultJobs());
    engine::log::SetPrinting(printing);

    std::vector<LevelSummary> levels;
    std::vector<int> lost;
    int code = 0;
    for (int level = o.first; level <= o.last; ++level) {
        LevelSummary l{level, Summarise(o.game, plans, runs, level, CheckBot::Expert),
                       Summarise(o.game, plans, runs, level, CheckBot::Person)};
        // The expert has to win on every seed; one loss puts the level on the list and makes the
        // exit code 1.
        if (l.expert.wins < o.seeds) {
            lost.push_back(level);
            err << fmt::format("twinrun: level check: {} level {} is lost by the bot on seed{} {} of 1 to {}\n", o.game,
                               level, l.expert.lostSeeds.size() == 1 ? "" : "s", SeedList(l.expert.lostSeeds), o.seeds);
            code = 1;
        }
        for (const std::string& failure : l.expert.failures)
            err << fmt::format("twinrun: level check: {} level {}, {}\n", o.game, level, failure);
        // A person's plain losses show up only in the win rate; a person's run changes the exit
        // code only when it failed.
        for (const std::string& failure : l.person.failures) {
            err << fmt::format("twinrun: level check: {} level {}, a person's {}\n", o.game, level, failure);
            code = 1;
        }
        levels.push_back(std::move(l));
    }
    // Losses and failures went to err, so with json set out carries the JSON alone.
    if (o.json) out << engine::json::Dump(CheckJson(o.game, o, levels, lost)) << '\n';
    else PrintTable(o.game, o, levels, out);
    out.flush();
    if (!o.chartFile.empty() && !WriteChart(o.chartFile, o.game, o, levels, err)) code = 1;
    return code;
}

// Builds the whole SVG as text. Rate i of each line belongs to level first + i, so the lines must
// start at the same level.
std::string WinRateChart(std::string_view game, int first, const std::vector<ChartLine>& lines) {
    constexpr double kWidth = 760, kHeight = 440, kLeft = 60, kRight = 20, kTop = 70, kBottom = 60;
    const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
    std::size_t count = 0;
    // The longest line sets the spacing; a shorter one simply ends earlier.
    for (const ChartLine& line : lines) count = std::max(count, line.rates.size());
    const double step = count > 1 ? plotW / static_cast<double>(count - 1) : 0;
    // The plot is 680 wide from x 60, so three levels stand at 60, 400 and 740. A single level has
    // no step and goes in the middle, at 400.
    auto x = [&](std::size_t i) { return kLeft + (count > 1 ? step * static_cast<double>(i) : plotW / 2); };
    // SVG's y grows downwards, so the rate is turned over: 1 lies at 70, 0.5 at 225 and 0 at 380.
    // Rates outside 0 to 1 are held at the edge.
    auto y = [&](double rate) { return kTop + plotH * (1 - std::clamp(rate, 0.0, 1.0)); };

    std::string svg = fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} {1}\" "
        "font-family=\"DejaVu Sans, sans-serif\" font-size=\"12\">\n"
        "<rect width=\"{0}\" height=\"{1}\" fill=\"#ffffff\"/>\n"
        "<text x=\"{2}\" y=\"30\" font-size=\"16\" font-weight=\"bold\">{3} game: win rate by level</text>\n",
        kWidth, kHeight, kLeft, game);
    for (int percent = 0; percent <= 100; percent += 25) {
        const double py = y(percent / 100.0);
        svg += fmt::format("<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\" stroke=\"#dddddd\"/>\n",
                           kLeft, py, kLeft + plotW, py);
        // y places the text's baseline, so 4 more brings the label about level with its grid line.
        svg += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"end\">{} %</text>\n", kLeft - 6, py + 4,
                           percent);
    }
    const std::size_t every = count > 30 ? 5 : 1;
    for (std::size_t i = 0; i < count; ++i) {
        const int level = first + static_cast<int>(i);
        // Above 30 levels only multiples of 5 are labelled, plus the first: a chart from level 3
        // shows 3, 5, 10, 15.
        if (level % static_cast<int>(every) != 0 && i != 0) continue;
        svg += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\">{}</text>\n", x(i),
                           kTop + plotH + 18, level);
    }
    svg += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\">level</text>\n", kLeft + plotW / 2,
                       kHeight - 14);
    svg += fmt::format(
        "<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" fill=\"none\" stroke=\"#888888\"/>\n",
        kLeft, kTop, plotW, plotH);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const ChartLine& line = lines[l];
        std::string points;
        // Points are separated by spaces, with none before the first.
        for (std::size_t i = 0; i < line.rates.size(); ++i)
            points += fmt::format("{}{:.1f},{:.1f}", i ? " " : "", x(i), y(line.rates[i]));
        svg += fmt::format(
            "<polyline fill=\"none\" stroke=\"{}\" stroke-width=\"2.5\" points=\"{}\"><title>{}</title></polyline>\n",
            line.color, points, line.name);
        // Legend rows are 18 apart from y 22, so two lines sit at 22 and 40, above the plot's top
        // at 70.
        const double legendX = kLeft + plotW - 170, legendY = 22 + 18.0 * static_cast<double>(l);
        svg += fmt::format(
            "<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\" stroke=\"{}\" stroke-width=\"2.5\"/>\n",
            legendX, legendY, legendX + 24, legendY, line.color);
        svg += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\">{}</text>\n", legendX + 30, legendY + 4, line.name);
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace tools
