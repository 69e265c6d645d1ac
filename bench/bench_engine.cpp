// The engine's frame loop: scene objects with a per-frame component and running tweens.
// Heap allocations are counted by replacing the global operator new in this program only.
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "support/CountingNew.h"

namespace {

using namespace engine;
using tween::Ease;

constexpr float kFrame = 1.f / 60.f;

class Ticker : public Component {
    TWINRUN_COMPONENT("BenchTicker")
public:
    float phase = 0;
    void OnFrame() override { phase += Time::Delta(); }
};

enum class Load { Moves, Sequences };

// objects scene objects, each with a Ticker when tickers is set, the first `tweens` of them
// carrying an endless tween: a yoyo move, or a patrol sequence (wait, move, wait, move back).
void Populate(World& world, int objects, int tweens, bool tickers, Load load) {
    for (int i = 0; i < objects; ++i) {
        SceneObject* o = world.CreateObject("object");
        if (tickers) o->AddComponent<Ticker>();
        if (i >= tweens) continue;
        Transform& t = o->GetTransform();
        const float time = 0.5f + static_cast<float>(i % 7) * 0.1f;
        const Vec3 end(static_cast<float>(i % 13), 1, 0);
        if (load == Load::Moves) {
            tween::MoveLocal(t, end, time).SetEase(Ease::InOutSine).SetLoops(-1, tween::LoopType::Yoyo);
        } else {
            tween::Sequence()
                .AppendInterval(0.25f)
                .Append(tween::MoveLocal(t, end, time).SetEase(Ease::InOutSine))
                .AppendInterval(0.25f)
                .Append(tween::MoveLocal(t, Vec3(0), time).SetEase(Ease::InOutSine))
                .SetEase(Ease::Linear)
                .SetLoops(-1);
        }
    }
    for (int i = 0; i < 120; ++i) world.Frame(kFrame);  // past every first cycle: steady state
}

void Report(benchmark::State& state, long long allocations, std::chrono::nanoseconds spent, int tweens) {
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    if (tweens > 0) state.counters["ns_per_tween"] = static_cast<double>(spent.count()) / frames / tweens;
}

// Whole frames: objects with per-frame components and running tweens.
void BM_EngineFrame(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const int tweens = static_cast<int>(state.range(1));
    World world;
    Populate(world, objects, tweens, true, Load::Moves);
    const long long before = CountingNew::Allocations();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) world.Frame(kFrame);
    const auto spent = std::chrono::steady_clock::now() - start;
    Report(state, CountingNew::Allocations() - before, std::chrono::duration_cast<std::chrono::nanoseconds>(spent), 0);
    state.counters["objects"] = objects;
    state.counters["tweens"] = tweens;
}
BENCHMARK(BM_EngineFrame)->Args({1000, 0})->Args({1000, 1000})->Args({100000, 0})->Unit(benchmark::kMicrosecond);

// Tearing a world down: its objects, each with a per-frame component, destroyed with the world
// (a scene closing the same way) or all at once by Destroy in the order they were made, then one
// frame.
enum class Teardown { World, DestroyAll };

void BM_Teardown(benchmark::State& state, Teardown how) {
    const int objects = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        std::vector<SceneObject*> all;
        all.reserve(static_cast<std::size_t>(objects));
        for (int i = 0; i < objects; ++i) {
            all.push_back(world->CreateObject("object"));
            all.back()->AddComponent<Ticker>();
        }
        world->Frame(kFrame);
        state.ResumeTiming();
        if (how == Teardown::DestroyAll) {
            for (SceneObject* o : all) world->Destroy(o);
            world->Frame(kFrame);
        }
        world.reset();
    }
    state.counters["objects"] = objects;
}
BENCHMARK_CAPTURE(BM_Teardown, world, Teardown::World)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Teardown, destroy_all, Teardown::DestroyAll)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// The tween pass alone (frame step 4), so its time divides over the running tweens.
void BM_TweenPass(benchmark::State& state, Load load) {
    const int tweens = static_cast<int>(state.range(0));
    World world;
    Populate(world, tweens, tweens, false, load);
    tween::TweenSystem& system = world.GetSystem<tween::TweenSystem>();
    const long long before = CountingNew::Allocations();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) system.OnAnimate();  // the clock keeps the last frame's delta
    const auto spent = std::chrono::steady_clock::now() - start;
    Report(state, CountingNew::Allocations() - before, std::chrono::duration_cast<std::chrono::nanoseconds>(spent),
           tweens);
    if (system.ActiveCount() != tweens) state.SkipWithError("tweens stopped running");
}
BENCHMARK_CAPTURE(BM_TweenPass, moves, Load::Moves)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TweenPass, sequences, Load::Sequences)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
