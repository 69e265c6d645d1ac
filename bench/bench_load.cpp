// What loading and meeting cost as inputs grow: each figure is given per item, so a linear cost
// shows the same figure at every size.
//
//   build/bench/bench_load
#include "engine/app/RegisterAll.h"
#include "engine/assets/Builder.h"
#include "engine/core/JsonParse.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Renderer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace engine;

// One object whose component list is a mesh filter and a renderer repeated n times, and n children
// 2 m apart, each a mesh filter and a renderer. (No colliders: Bullet's tree of them, which
// nothing rebalances, grows as deep as a row of colliders added in order is long.)
JsonNode Object(int n) {
    const JsonNode filter = {{"type", "MeshFilter"}, {"mesh", "Cube"}};
    const JsonNode renderer = {{"type", "MeshRenderer"}};
    JsonNode components = JsonNode::array();
    for (int i = 0; i < n; ++i) {
        components.push_back(filter);
        components.push_back(renderer);
    }
    JsonNode children = JsonNode::array();
    for (int i = 0; i < n; ++i)
        children.push_back(
            {{"name", "Child"}, {"position", {0, 0, 2 * i}}, {"components", JsonNode::array({filter, renderer})}});
    return {{"name", "Root"}, {"components", components}, {"children", children}};
}

// Builds the object, runs a frame, and ends the world; per component built.
void BM_LoadComponents(benchmark::State& state) {
    RegisterAllComponents();
    const int n = static_cast<int>(state.range(0));
    const JsonNode node = Object(n);
    for (auto _ : state) {
        World world;
        {
            assets::Builder builder(world);
            builder.Build(node, nullptr, builder.AddFile("bench"));
        }
        world.Frame(1.f / 60);
    }
    state.counters["ns_per_component"] =
        benchmark::Counter(4.0 * n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadComponents)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

class Listener : public Component {
    TWINRUN_COMPONENT("Bench.Listener")
public:
    long long enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
};

// Two objects of n trigger spheres each (one also carrying n components that hear nothing) meet:
// n * n pairs start touching, then part; per pair.
void BM_PilesMeet(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    World world;
    SceneObject* left = world.CreateObject("Left");
    SceneObject* right = world.CreateObject("Right");
    right->GetTransform().SetPosition({5, 0, 0});
    for (int i = 0; i < n; ++i) {
        for (SceneObject* pile : {left, right}) {
            auto* sphere = pile->AddComponent<SphereCollider>();
            sphere->SetRadius(0.5f);
            sphere->SetIsTrigger(true);
        }
        left->AddComponent<MeshFilter>();
    }
    auto* listener = right->AddComponent<Listener>();
    PhysicsSystem& physics = world.GetSystem<PhysicsSystem>();
    physics.OnPhysicsStep(0.02f);
    for (auto _ : state) {
        right->GetTransform().SetPosition({0.2f, 0, 0});
        physics.OnPhysicsStep(0.02f);
        right->GetTransform().SetPosition({5, 0, 0});
        physics.OnPhysicsStep(0.02f);
    }
    benchmark::DoNotOptimize(listener->enters);
    state.counters["ns_per_pair"] = benchmark::Counter(
        static_cast<double>(n) * n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PilesMeet)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// A JSON object of n keys read into an ordered tree, by our reader or by the library's own
// (whose ordered insert searches the keys before it); per key.
enum class Reader { Ours, Library };

void BM_ParseObject(benchmark::State& state, Reader reader) {
    const int n = static_cast<int>(state.range(0));
    std::string text = "{";
    for (int i = 0; i < n; ++i)
        text += (i ? ",\"Item[" : "\"Item[") + std::to_string(i) + "]/Model\":{\"active\":true}";
    text += "}";
    for (auto _ : state) {
        nlohmann::ordered_json tree;
        if (reader == Reader::Ours) benchmark::DoNotOptimize(json::Parse(text, tree));
        else tree = nlohmann::ordered_json::parse(text);
        benchmark::DoNotOptimize(tree.size());
    }
    state.counters["ns_per_key"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_ParseObject, ours, Reader::Ours)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseObject, library, Reader::Library)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond);

// A row of n trigger boxes 2 m apart, made in order along the row (as a level lays its elements),
// and a sphere moving within 20 m of the row's start or its end; per step. Bullet's tree of the
// sensor space is never rebalanced, so the row makes it as deep as the row is long: a query near
// the end walks the row, and every box made walks it too (BM_RowLoad, the whole row per run).
void BM_RowStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    World world;
    for (int i = 0; i < n; ++i) {
        SceneObject* o = world.CreateObject("Box");
        o->GetTransform().SetPosition({0, 0, 2.f * static_cast<float>(i)});
        o->AddComponent<BoxCollider>()->SetIsTrigger(true);
    }
    SceneObject* mover = world.CreateObject("Mover");
    mover->AddComponent<SphereCollider>()->SetRadius(0.3f);
    PhysicsSystem& physics = world.GetSystem<PhysicsSystem>();
    physics.OnPhysicsStep(0.02f);
    const float start = state.range(1) != 0 ? 2.f * static_cast<float>(n) - 20 : 0;
    float z = 0;
    for (auto _ : state) {
        z = z > 20 ? 0 : z + 0.1f;
        mover->GetTransform().SetPosition({0, 0, start + z});
        physics.OnPhysicsStep(0.02f);
    }
}
BENCHMARK(BM_RowStep)
    ->ArgsProduct({{100, 1000, 10000}, {0, 1}})
    ->ArgNames({"boxes", "atEnd"})
    ->Unit(benchmark::kMicrosecond);

void BM_RowLoad(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        World world;
        for (int i = 0; i < n; ++i) {
            SceneObject* o = world.CreateObject("Box");
            o->GetTransform().SetPosition({0, 0, 2.f * static_cast<float>(i)});
            o->AddComponent<BoxCollider>()->SetIsTrigger(true);
        }
        world.GetSystem<PhysicsSystem>().OnPhysicsStep(0.02f);
    }
}
BENCHMARK(BM_RowLoad)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
