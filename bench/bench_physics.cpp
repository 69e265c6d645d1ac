// Trigger detection: one moving collider among many static triggers, cost per physics step.
//
//   build-physics/bench/bench_physics
//
// The static triggers stand on a grid 2 m apart; the mover sweeps back and forth along the first
// row, entering and leaving a trigger every few steps. "allocs" counts heap allocations per step
// (ours and Bullet's) once the level runs.
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

#include <LinearMath/btAlignedAllocator.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "support/CountingNew.h"

namespace {

// Bullet's blocks are counted with ours.
void* CountedAlignedAlloc(size_t size, int alignment) {
    return CountingNew::Allocate(size, static_cast<std::size_t>(alignment));
}
void* CountedAlloc(size_t size) { return CountingNew::Allocate(size); }
void CountedFree(void* p) { CountingNew::Release(p); }

using namespace engine;

enum class MoverKind { Transform, Body };

class EnterCounter : public Component {
    TWINRUN_COMPONENT("Bench.EnterCounter")
public:
    long long enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
};

struct Level {
    explicit Level(int triggers, MoverKind kind) {
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(triggers))));
        for (int i = 0; i < triggers; ++i) {
            SceneObject* o = world.CreateObject("Trigger");
            o->GetTransform().SetPosition({2.f * static_cast<float>(i % side), 0, 2.f * static_cast<float>(i / side)});
            o->AddComponent<BoxCollider>()->SetIsTrigger(true);
        }
        SceneObject* mover = world.CreateObject("Mover");
        mover->GetTransform().SetPosition({-1, 0, 0});
        moverTransform = &mover->GetTransform();
        mover->AddComponent<SphereCollider>()->SetRadius(0.3f);
        counter = mover->AddComponent<EnterCounter>();
        if (kind == MoverKind::Body) {
            body = mover->AddComponent<Rigidbody>();
            body->SetUseGravity(false);
            body->SetVelocity({speed / 0.02f, 0, 0});
        }
        physics = &world.GetSystem<PhysicsSystem>();
        for (int i = 0; i < 400; ++i) Step();  // every trigger inserted, a few passes over the row
    }

    // Back and forth across the first ten triggers of the first row.
    void Step() {
        if (body) {
            const float x = moverTransform->Position().x;
            if ((x > 19 && body->Velocity().x > 0) || (x < -1 && body->Velocity().x < 0))
                body->SetVelocity(-body->Velocity());
        } else {
            x_ += speed * direction_;
            if (x_ > 19 || x_ < -1) direction_ = -direction_;
            moverTransform->SetPosition({x_, 0, 0});
        }
        physics->OnPhysicsStep(0.02f);
    }

    static constexpr float speed = 0.1f;
    World world;
    PhysicsSystem* physics = nullptr;
    Transform* moverTransform = nullptr;
    Rigidbody* body = nullptr;
    EnterCounter* counter = nullptr;
    float x_ = -1;
    float direction_ = 1;
};

void RunTriggerStep(benchmark::State& state, MoverKind kind) {
    Level level(static_cast<int>(state.range(0)), kind);
    const long long allocationsBefore = CountingNew::Allocations();
    const long long entersBefore = level.counter->enters;
    for (auto _ : state) level.Step();
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(CountingNew::Allocations() - allocationsBefore),
                                                  benchmark::Counter::kAvgIterations);
    state.counters["enters"] = benchmark::Counter(static_cast<double>(level.counter->enters - entersBefore),
                                                  benchmark::Counter::kAvgIterations);
    state.counters["colliders"] = level.physics->ColliderCount();
}

void BM_TriggerStep_MovedByTransform(benchmark::State& state) { RunTriggerStep(state, MoverKind::Transform); }
void BM_TriggerStep_MovingRigidbody(benchmark::State& state) { RunTriggerStep(state, MoverKind::Body); }

BENCHMARK(BM_TriggerStep_MovedByTransform)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TriggerStep_MovingRigidbody)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Tearing the level down: its world ends, every trigger leaves both spaces.
void BM_TriggerTeardown(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto level = std::make_unique<Level>(static_cast<int>(state.range(0)), MoverKind::Transform);
        state.ResumeTiming();
        level.reset();
    }
}
BENCHMARK(BM_TriggerTeardown)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Before Bullet allocates anything, so that every block is freed by the allocator that made it;
    // the physics systems then leave Bullet with these.
    PhysicsSystem::UseMemoryPool();
    btAlignedAllocSetCustomAligned(CountedAlignedAlloc, CountedFree);
    btAlignedAllocSetCustom(CountedAlloc, CountedFree);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
