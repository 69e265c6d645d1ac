// Memory of a long session: the blob game played again and again in one process (the bot steers
// every run, the gameplay scene reloads after each), resident memory read from /proc after each.
#include "support/BlobReplays.h"

#include "app/RegisterGames.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Arg 0: replays; arg 1: level. Counters: resident memory after the warm-up replays (a tenth of
// them) and its growth from there to the last replay.
void BM_Replays(benchmark::State& state) {
    const int replays = static_cast<int>(state.range(0));
    const int warmUp = std::max(1, replays / 10);
    const auto dir = std::filesystem::temp_directory_path() / ("twinrun-bench-replays-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    twinrun::RegisterGames();
    for (auto _ : state) {
        engine::app::PlayOptions options;
        options.level = static_cast<int>(state.range(1));
        options.prefsFile = (dir / "prefs.sqlite").string();
        options.logLevel = engine::LogLevel::Error;
        engine::app::ConfigureLog(options);
        std::string error;
        auto session = BlobReplays::Start(options, &error);
        if (!session) {
            state.SkipWithError(error.c_str());
            break;
        }
        long warm = 0, peak = 0;
        for (int i = 0; i < replays; ++i) {
            if (!session->PlayOnce()) {
                state.SkipWithError("a run did not end");
                break;
            }
            if (i + 1 == warmUp) warm = ResidentKilobytes();
            if (i + 1 > warmUp) peak = std::max(peak, ResidentKilobytes());
        }
        state.counters["rss_kb_warm"] = static_cast<double>(warm);
        state.counters["rss_kb_growth"] = static_cast<double>(peak - warm);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Replays)->Args({300, 2})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
