// Building each stored blob level as a run does: parsing its file, instantiating it (its element,
// road and scenery templates already kept, as after the first level of a session) and Level::Init.
#include "jellomo/Level.h"
#include "jellomo/Register.h"

#include "framework/Register.h"
#include "track/Register.h"

#include "track/Path.h"

#include "engine/app/RegisterAll.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/storage/Json.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The processor time this thread has had, in ms: on a shared machine it leaves out the time the
// build waited for a core.
double ThreadMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void RegisterTypes() {
    engine::RegisterAllComponents();
    framework::RegisterComponents();
    track::RegisterTrackComponents();
    Jellomo::RegisterComponents();
}

void BM_LevelBuild(benchmark::State& state) {
    RegisterTypes();
    const std::string resource = "Levels/Level" + std::to_string(state.range(0));
    const auto file = engine::content::ResourceFile(resource, "json");
    const std::optional<std::string> text = engine::content::ReadText(file);
    if (!text) {
        state.SkipWithError("no level file");
        return;
    }
    engine::assets::Resources::LoadPrefab(resource);  // keeps the templates it places
    double parse = 0, instantiate = 0, init = 0, cpuBuild = 0, cpuInit = 0;
    for (auto _ : state) {
        engine::World world;
        world.GetSystem<engine::PhysicsSystem>();  // made by the gameplay scene's figure before a run builds its level
        engine::Random::Seed(1);
        const double c0 = ThreadMilliseconds();
        const Clock::time_point t0 = Clock::now();
        engine::JsonNode tree;
        engine::json::Parse(*text, tree);
        engine::assets::Prefab prefab(resource, file.string(), std::move(tree));
        const Clock::time_point t1 = Clock::now();
        engine::SceneObject* root = engine::assets::Instantiate(prefab);
        const Clock::time_point t2 = Clock::now();
        const double c2 = ThreadMilliseconds();
        ::Level* level = root ? root->GetComponent<::Level>() : nullptr;
        if (level) level->Init();
        const Clock::time_point t3 = Clock::now();
        const double c3 = ThreadMilliseconds();
        if (!level) {
            state.SkipWithError("no level built");
            return;
        }
        parse += Milliseconds(t0, t1);
        instantiate += Milliseconds(t1, t2);
        init += Milliseconds(t2, t3);
        cpuBuild += c3 - c0;
        cpuInit += c3 - c2;
        state.SetIterationTime(Milliseconds(t0, t3) / 1000);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["parse_ms"] = parse / n;
    state.counters["instantiate_ms"] = instantiate / n;
    state.counters["init_ms"] = init / n;
    state.counters["build_ms"] = (parse + instantiate + init) / n;
    state.counters["cpu_build_ms"] = cpuBuild / n;
    state.counters["cpu_init_ms"] = cpuInit / n;
    state.counters["file_kb"] = static_cast<double>(text->size()) / 1024;
}
BENCHMARK(BM_LevelBuild)->DenseRange(1, 60)->UseManualTime()->Unit(benchmark::kMillisecond);

// One corner 300 units down the road, where the control points' sum lies far from them: the
// corner is sampled in 120,000 steps.
void BM_FarCorner(benchmark::State& state) {
    const engine::Vec3 control[] = {{0, 0, 299.5f}, {0, 0, 300}, {1, 0, 300.5f}};
    std::size_t points = 0;
    for (auto _ : state) {
        track::CurvePath path;
        path.Create(control, 0.5f, 10);
        points = path.EvenlyPoints().size();
        benchmark::DoNotOptimize(path.EvenlyPoints().data());
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_FarCorner)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    engine::log::SetPrinting(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
