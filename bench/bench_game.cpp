// Whole real levels of both games, headless: microseconds and heap allocations (counted at malloc)
// per play frame. Both games run with their bots, and again without them, replaying the input the
// bot gave (the same run, frame for frame, without the bot's own work); stilt levels also run
// steered into one lane by a script.
#include "support/LevelRun.h"

#include "jellomo/AutoPlay.h"

#include "engine/core/Log.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// The bot's input as a script: the blob game's start tap and the pointer's state after every frame.
struct InputRecorder {
    bool blob = true;
    // One line per event: the frame number, a verb, then its arguments.
    std::string script;
    bool held = false;
    engine::Vec2 position{0, 0};
    bool initSeen = false, tapped = false;

    void After(engine::app::Session& session) {
        const long long frame = session.Frames();
        const Jellomo::Gameplay* game = blob ? Jellomo::Gameplay::Instance() : nullptr;
        if (game && game->StateManager().IsIn(Jellomo::Gameplay::GameState::Init)) initSeen = true;
        if (game && initSeen && !tapped && game->IsPlaying()) {
            tapped = true;
            script += std::to_string(frame) + " tap " + std::string(Jellomo::AutoPlay::START_CONTROL) + "\n";
        }
        const auto& input = engine::Input::State();
        const engine::Vec2 p = input.PointerPosition();
        char line[96];
        if (input.PointerHeld() && !held) {
            std::snprintf(line, sizeof line, "%lld down %.9g %.9g\n", frame, p.x, p.y);
            script += line;
        } else if (input.PointerHeld() && p != position) {
            std::snprintf(line, sizeof line, "%lld move %.9g %.9g\n", frame, p.x, p.y);
            script += line;
        } else if (!input.PointerHeld() && held) {
            script += std::to_string(frame) + " up\n";
        }
        held = input.PointerHeld();
        position = p;
    }
};

void Report(benchmark::State& state, const levelrun::Result& r) {
    // Only the play part of the run is timed, which is why the benchmarks below use manual time.
    state.SetIterationTime(r.playSeconds);
    // A run that never played divides by 1 instead of 0. With 0.5 s over 1000 frames the first
    // counter is 500 us.
    const double frames = static_cast<double>(r.playFrames > 0 ? r.playFrames : 1);
    state.counters["us_per_frame"] = r.playSeconds * 1e6 / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(r.playAllocations) / frames;
    state.counters["allocs"] = static_cast<double>(r.playAllocations);
    state.counters["worst_frame_allocs"] = static_cast<double>(r.worstFrameAllocations);
    state.counters["play_frames"] = static_cast<double>(r.playFrames);
    if (!r.started) state.SkipWithError("the run never reached play");
}

// A whole level with the game's bot (bot:1), or the bot's input replayed without it (bot:0).
void RunBotLevel(benchmark::State& state, const std::string& game) {
    engine::log::SetPrinting(false);
    const int level = static_cast<int>(state.range(0));
    const bool bot = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        levelrun::Result r;
        if (bot) {
            r = levelrun::Run({game, level, true, {}, 0});
        } else {
            InputRecorder recorder;
            recorder.blob = game == "blob";
            const levelrun::Result played =
                levelrun::Run({game, level, true, {}, 0}, [&](engine::app::Session& s) { recorder.After(s); });
            r = levelrun::Run({game, level, false, recorder.script, static_cast<double>(played.frames) / 60.0});
            const std::string key = "\"" + game + "\"";
            if (r.report.substr(r.report.find(key)) != played.report.substr(played.report.find(key)))
                state.SkipWithError("the replayed run ended differently from the bot's");
        }
        state.ResumeTiming();
        Report(state, r);
    }
}

void BM_BlobLevel(benchmark::State& state) { RunBotLevel(state, "blob"); }
BENCHMARK(BM_BlobLevel)
    ->ArgNames({"level", "bot"})
    ->ArgsProduct({{1, 30, 60}, {1, 0}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_StiltBot(benchmark::State& state) { RunBotLevel(state, "stilt"); }
BENCHMARK(BM_StiltBot)
    ->ArgNames({"level", "bot"})
    ->ArgsProduct({{1, 8, 15}, {1, 0}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// lane: where the pointer drags to (120 the left lane, 270 the middle).
void BM_StiltLevel(benchmark::State& state) {
    engine::log::SetPrinting(false);
    const int level = static_cast<int>(state.range(0));
    const int lane = static_cast<int>(state.range(1));
    for (auto _ : state) {
        // No bot here: the script alone steers, and 25 is the run's length in seconds.
        const levelrun::Result r = levelrun::Run({"stilt", level, false, levelrun::StiltSteer(lane), 25});
        Report(state, r);
    }
}
BENCHMARK(BM_StiltLevel)
    ->ArgNames({"level", "lane"})
    ->Args({1, 120})
    ->Args({2, 120})
    ->Args({3, 120})
    ->Args({3, 270})
    ->Args({7, 120})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
