// A rendered frame of a demo-like scene at 540 x 960 off-screen: a road slab with three
// submeshes, primitives under linear fog, a looping particle burst and 3D text.
// Heap allocations are counted by replacing the global operator new in this program only.
#include "engine/core/World.h"
#include "engine/gl/Context.h"
#include "engine/gl/RenderSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <new>

#include "support/CountingNew.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.f / 60.f;
constexpr int kWidth = 540;
constexpr int kHeight = 960;

// A slab along a gently curving centre line: top surface, two walls, three submeshes.
std::shared_ptr<Mesh> Slab(int points) {
    std::vector<Vec3> v;
    std::vector<std::uint32_t> top, walls;
    const float w = 3, h = 5;
    for (int i = 0; i < points; ++i) {
        const float z = 0.5f * static_cast<float>(i);
        const Vec3 p{4 * std::sin(z * 0.05f), 0, z};
        // Four vertices per point, in the order top left, top right, bottom left, bottom right, so
        // point i starts at index 4 * i. The triangle indices below depend on this order.
        v.insert(v.end(), {p + Vec3{-w, 0, 0}, p + Vec3{w, 0, 0}, p + Vec3{-w, -h, 0}, p + Vec3{w, -h, 0}});
        // The last point has no next one to join, so 240 points give 239 segments; indices past it
        // would name vertices that don't exist.
        if (i + 1 == points) continue;
        const auto b = static_cast<std::uint32_t>(4 * i);
        top.insert(top.end(), {b, b + 4, b + 1, b + 1, b + 4, b + 5});
        // Two triangles for the left wall (b, b+2, b+4, b+6), then two for the right (b+1, b+3,
        // b+5, b+7). The underside and both ends stay open.
        walls.insert(walls.end(), {b, b + 2, b + 6, b + 4, b, b + 6, b + 1, b + 7, b + 3, b + 5, b + 7, b + 1});
    }
    auto mesh = std::make_shared<Mesh>("Slab");
    mesh->SetVertices(std::move(v));
    mesh->SetTriangles(std::move(top), 0);
    mesh->SetTriangles(std::move(walls), 1);
    // Two triangles with all corners on vertex 0 have no area: the third submesh exists, and takes
    // the road's third material, but covers no pixels.
    mesh->SetTriangles({0, 0, 0, 0, 0, 0}, 2);
    // Normals and bounds are worked out from the geometry, so these calls come after the vertices
    // and triangles are set.
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

void AddShape(World& world, PrimitiveType type, Vec3 position, const std::shared_ptr<Material>& material) {
    SceneObject* o = world.CreateObject("Shape");
    o->GetTransform().SetPosition(position);
    o->AddComponent<MeshFilter>()->SetSharedMesh(primitives::Shared(type));
    o->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
}

void BuildScene(World& world) {
    SceneObject* cam = world.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetPosition({0, 7, -9});
    cam->GetTransform().SetEulerAngles({25, 0, 0});
    cam->AddComponent<Camera>()->SetBackgroundColor({0.55f, 0.75f, 0.95f, 1});

    world.CreateObject("Sun")->AddComponent<Light>()->GetTransform().SetEulerAngles({50, -30, 0});
    auto& settings = RenderSettings::Of(world);
    settings.fog = true;
    settings.fogMode = FogMode::Linear;
    settings.fogStartDistance = 20;
    settings.fogEndDistance = 80;
    // The same colour as the camera's background, so the far road fades into it. The last shape,
    // at z = 98, is more than 80 from the camera and fully fogged.
    settings.fogColor = {0.55f, 0.75f, 0.95f, 1};

    SceneObject* road = world.CreateObject("Road");
    road->AddComponent<MeshFilter>()->SetSharedMesh(Slab(240));
    road->AddComponent<MeshRenderer>()->SetSharedMaterials({std::make_shared<Material>(Color{0.9f, 0.9f, 0.95f, 1}),
                                                            std::make_shared<Material>(Color{0.5f, 0.4f, 0.8f, 1}),
                                                            std::make_shared<Material>(Color{1, 1, 1, 1})});

    const auto red = std::make_shared<Material>(Color{0.9f, 0.2f, 0.2f, 1});
    const auto gem = std::make_shared<Material>(Color{0.2f, 0.9f, 0.5f, 0.7f});
    gem->SetRenderMode(RenderMode::Transparent);
    const PrimitiveType kinds[] = {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Capsule,
                                   PrimitiveType::Cylinder};
    for (int i = 0; i < 24; ++i) {
        const float z = 6.f + 4.f * static_cast<float>(i);
        // Offsets of -2, 0 and 2 from the slab's own sine curve keep shapes on the road, which
        // reaches 3 to each side: i = 4 gives z = 22 and x = 0 + 4 * sin(1.1), about 3.56. Since
        // kinds repeat every four and materials every two, cubes and capsules are red, spheres and
        // cylinders transparent.
        AddShape(world, kinds[i % 4], {(i % 3 - 1) * 2.f + 4 * std::sin(z * 0.05f), 0.5f, z}, i % 2 ? gem : red);
    }

    SceneObject* fx = world.CreateObject("Burst");
    fx->GetTransform().SetPosition({0, 1, 8});
    auto* particles = fx->AddComponent<ParticleSystem>();
    particles->SetBurstCount(40);
    // Looping keeps the burst going for however many frames the benchmark decides to time.
    particles->SetLooping(true);
    particles->SetStartColor({1, 0.6f, 0.1f, 1});
    particles->Play();

    SceneObject* label = world.CreateObject("Multiplier");
    label->GetTransform().SetPosition({0, 3, 14});
    auto* text = label->AddComponent<TextMesh>();
    text->SetText("x5");
    text->SetCharacterSize(2);
    text->SetColor({1, 0.9f, 0.2f, 1});
}

void BM_RenderFrame(benchmark::State& state) {
    std::string error;
    auto context = gl::OffscreenContext::Create(kWidth, kHeight, error);
    if (!context) {
        state.SkipWithError(("no off-screen GL context: " + error).c_str());
        return;
    }
    long long allocations = 0;
    int drawCalls = 0;
    {
        // The context is declared outside this block, so it outlives the world and its render
        // system. The results are copied out before the block ends because the renderer reference
        // dies with the world.
        World world;
        auto& renderer = world.GetSystem<gl::RenderSystem>();
        BuildScene(world);
        for (int i = 0; i < 120; ++i) world.Frame(kFrame);  // uploads and pools settle
        // Waits for the warm-up frames' drawing, which would otherwise be charged to the first
        // timed frame.
        glFinish();
        const long long before = CountingNew::Allocations();
        for (auto _ : state) {
            world.Frame(kFrame);
            glFinish();  // the frame is done only when the software renderer is
        }
        allocations = CountingNew::Allocations() - before;
        // Read once after the last frame and reported as it is, unlike the allocations, which are
        // divided by the iterations.
        drawCalls = renderer.DrawCalls();
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["draw_calls"] = drawCalls;
}
// Wall-clock time, since the default CPU time of the calling thread would leave out what glFinish
// spends waiting for other threads.
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
