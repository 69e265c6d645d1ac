/*
 * Checks which renderers a world lists for drawing, how mesh components come by their mesh, and
 * how world bounds follow the transform and the blend weights. Settings arrive through setters or
 * through Reflect with a JSON reader. The shared primitives are looked up again after a component
 * has changed its mesh, because such a change must stay with that component.
 */
#include "JsonReflector.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class RendererTest : public ::testing::Test {
protected:
    World world;
};

}  // namespace

TEST_F(RendererTest, ActiveEnabledRenderersAreListedForDrawing) {
    SceneObject* o = world.CreateObject("Box");
    auto* r = o->AddComponent<MeshRenderer>();
    // Held by reference, so each later check sees the current list without asking for it again.
    const auto& list = RenderWorld::Of(world).Renderers();
    EXPECT_EQ(list, std::vector<Renderer*>{r});
    r->SetEnabled(false);
    EXPECT_TRUE(list.empty());
    r->SetEnabled(true);
    o->SetActive(false);
    EXPECT_TRUE(list.empty());
    // Active again before Destroy, so the last check sees a removal made by destruction and not by
    // deactivation.
    o->SetActive(true);
    world.Destroy(o);
    // Checking after a frame leaves open whether the removal happens inside Destroy or later in
    // the frame.
    world.Frame(1.f / 60);
    EXPECT_TRUE(list.empty());
}

TEST_F(RendererTest, MeshFilterNamesAPrimitiveOrHoldsARuntimeMesh) {
    auto* filter = world.CreateObject("Box")->AddComponent<MeshFilter>();
    testing_reflect::JsonReader reader(nlohmann::json::parse(R"({"mesh": "Sphere"})"));
    filter->Reflect(reader);
    EXPECT_EQ(filter->SharedMesh(), primitives::Shared(PrimitiveType::Sphere));

    auto slab = std::make_shared<Mesh>("Slab");
    filter->SetSharedMesh(slab);
    EXPECT_EQ(filter->SharedMesh(), slab);

    // Its own copy leaves the shared mesh untouched.
    filter->SetSharedMesh(primitives::Shared(PrimitiveType::Cube));
    filter->Mesh().SetVertices({});
    // Once Mesh() has made the filter's own copy, SharedMesh() returns that copy, hence the zero
    // here.
    EXPECT_EQ(filter->SharedMesh()->VertexCount(), 0);
    EXPECT_GT(primitives::Shared(PrimitiveType::Cube)->VertexCount(), 0);
}

TEST_F(RendererTest, UnknownPrimitiveIsAnErrorAndDrawsNothing) {
    LogCapture log;
    SceneObject* o = world.CreateObject("Odd");
    auto* filter = o->AddComponent<MeshFilter>();
    auto* r = o->AddComponent<MeshRenderer>();
    testing_reflect::JsonReader reader(nlohmann::json::parse(R"({"mesh": "Teapot"})"));
    filter->Reflect(reader);
    // A name that matches no primitive leaves nothing to draw; no other shape stands in for it.
    EXPECT_EQ(r->DrawnMesh(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'Odd': unknown mesh 'Teapot'"));
}

TEST_F(RendererTest, WorldBoundsFollowTheTransform) {
    SceneObject* o = world.CreateObject("Box");
    o->AddComponent<MeshFilter>()->SetSharedMesh(primitives::Shared(PrimitiveType::Cube));
    auto* r = o->AddComponent<MeshRenderer>();
    o->GetTransform().SetPosition({10, 0, 5});
    o->GetTransform().SetLocalScale({2, 4, 1});
    o->GetTransform().SetEulerAngles({0, 90, 0});  // x and z swap
    // The cube's half size of 0.5 scales to (1, 2, 0.5), and the quarter turn about y makes it
    // (0.5, 2, 1).
    const Bounds b = r->WorldBounds();
    EXPECT_NEAR(b.center.x, 10, 1e-5f);
    EXPECT_NEAR(b.center.z, 5, 1e-5f);
    EXPECT_NEAR(b.extents.x, 0.5f, 1e-5f);
    EXPECT_NEAR(b.extents.y, 2, 1e-5f);
    EXPECT_NEAR(b.extents.z, 1, 1e-5f);
}

TEST_F(RendererTest, SkinnedBlendShapeWeightsAreKeptPerShape) {
    auto* skin = world.CreateObject("Body")->AddComponent<SkinnedMeshRenderer>();
    EXPECT_EQ(skin->GetBlendShapeWeight(0), 0.f);
    skin->SetBlendShapeWeight(0, 40);
    skin->SetBlendShapeWeight(0, -30);  // below 0 shrinks past the base shape
    EXPECT_EQ(skin->GetBlendShapeWeight(0), -30.f);
    EXPECT_EQ(skin->GetBlendShapeWeight(3), 0.f);
    skin->SetBlendShapeWeight(-1, 5);
    // Neither reading shape 3 nor writing shape -1 may grow the list, which holds just shape 0.
    EXPECT_EQ(skin->BlendShapeWeights().size(), 1u);
}

TEST_F(RendererTest, SkinnedPrimitiveWithInflateGetsBlendShapeZero) {
    auto* skin = world.CreateObject("Body")->AddComponent<SkinnedMeshRenderer>();
    testing_reflect::JsonReader reader(
        nlohmann::json::parse(R"({"mesh": "Capsule", "inflate": 0.5, "blendShapeWeights": [50]})"));
    skin->Reflect(reader);
    ASSERT_TRUE(skin->SharedMesh());
    EXPECT_EQ(skin->SharedMesh()->BlendShapeCount(), 1);
    EXPECT_EQ(skin->GetBlendShapeWeight(0), 50.f);
    // The inflate shape goes on a copy; the shared capsule must not gain one.
    EXPECT_EQ(primitives::Shared(PrimitiveType::Capsule)->BlendShapeCount(), 0);

    std::vector<Vec3> blended;
    // Weights are percentages: 50 applies half of the 0.5 inflate, so the side moves from 0.5 to
    // 0.75.
    skin->SharedMesh()->BlendedVertices(skin->BlendShapeWeights(), blended);
    float widest = 0;
    for (Vec3 p : blended) widest = std::max(widest, p.x);
    EXPECT_NEAR(widest, 0.75f, 1e-3f);  // radius 0.5 plus half the inflate
}

TEST_F(RendererTest, SkinnedBoundsGrowWithTheBlendWeight) {
    auto* skin = world.CreateObject("Body")->AddComponent<SkinnedMeshRenderer>();
    // Create and not Shared, so the added blend shape stays with this test's mesh.
    auto mesh = primitives::Create(PrimitiveType::Cube);
    primitives::AddInflateBlendShape(*mesh, 2);
    skin->SetSharedMesh(mesh);
    EXPECT_NEAR(skin->WorldBounds().extents.x, 0.5f, 1e-5f);
    skin->SetBlendShapeWeight(0, 50);
    // The inflate distance is 2, so weight 50 adds 1 to the half size of 0.5.
    EXPECT_NEAR(skin->WorldBounds().extents.x, 1.5f, 1e-5f);
    skin->SetBlendShapeWeight(0, -30);  // shrinking moves vertices too
    // Bounds grow by the size of the weight whatever its sign: 0.5 + 2 * 0.3 = 1.1.
    EXPECT_NEAR(skin->WorldBounds().extents.x, 1.1f, 1e-5f);
}
