/*
 * Checks the mesh data and the built-in shapes without drawing anything. A test sets vertices and
 * index lists, asks the mesh to work out normals, bounds or blended vertices, and compares the
 * results with values worked out by hand. Triangles wind clockwise as seen from their front, and
 * normals, primitives and rendering all rest on that. Derived data such as normals and bounds is
 * recalculated by an explicit call after the vertices or triangles are set.
 */
#include "engine/render/Mesh.h"
#include "engine/core/Log.h"
#include "engine/render/Primitives.h"

#include "support/CaseNames.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// A unit quad in the x-z plane, wound clockwise seen from above.
Mesh FloorQuad() {
    Mesh m("Floor");
    m.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
    m.SetTriangles({0, 1, 2, 0, 2, 3}, 0);
    return m;
}

// Compares each axis on its own with an absolute tolerance, which suits the small coordinates used
// here.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(Mesh, NormalsOfAClockwiseQuadFaceTheViewer) {
    Mesh m = FloorQuad();
    // For the first triangle the edges from vertex 0 are (0, 0, 1) and (1, 0, 1). Their cross
    // product is (0, 1, 0), which points up at the viewer.
    m.RecalculateNormals();
    ASSERT_EQ(m.Normals().size(), 4u);
    for (Vec3 n : m.Normals()) ExpectNear(n, {0, 1, 0});

    // Reversed winding turns the face over.
    m.SetTriangles({0, 2, 1, 0, 3, 2}, 0);
    m.RecalculateNormals();
    for (Vec3 n : m.Normals()) ExpectNear(n, {0, -1, 0});
}

TEST(Mesh, SharedVertexNormalAveragesItsFacesByArea) {
    // Two faces of a roof meeting at the ridge; ridge vertex 2 touches two triangles of the
    // left face and one of the right, vertex 3 the other way round.
    Mesh m;
    m.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 1, 1}, {1, 1, 0}, {2, 0, 1}, {2, 0, 0}});
    // All four triangles have the same area, with cross products (-1, 1, 0) on the left face and
    // (1, 1, 0) on the right. Vertex 2 sums two left and one right to (-1, 3, 0), vertex 3 one
    // left and two right to (1, 3, 0). Vertices 0 and 5 touch a single face each and keep its
    // direction.
    m.SetTriangles({0, 1, 2, 0, 2, 3, 3, 2, 4, 3, 4, 5}, 0);
    m.RecalculateNormals();
    ExpectNear(m.Normals()[2], math::Normalize({-1, 3, 0}));
    ExpectNear(m.Normals()[3], math::Normalize({1, 3, 0}));
    ExpectNear(m.Normals()[0], math::Normalize({-1, 1, 0}));
    ExpectNear(m.Normals()[5], math::Normalize({1, 1, 0}));
}

TEST(Mesh, BoundsEncloseEveryVertex) {
    Mesh m;
    m.SetVertices({{-1, 2, 3}, {4, -5, 6}, {0, 0, -7}});
    m.RecalculateBounds();
    ExpectNear(m.GetBounds().Min(), {-1, -5, -7});
    ExpectNear(m.GetBounds().Max(), {4, 2, 6});
    ExpectNear(m.GetBounds().center, {1.5f, -1.5f, -0.5f});

    // With no vertices left, the bounds must go back to the default instead of keeping the old box
    // or a minimum above the maximum.
    m.Clear();
    m.RecalculateBounds();
    EXPECT_EQ(m.GetBounds(), Bounds{});
}

TEST(Mesh, SubmeshesKeepTheirOwnIndexLists) {
    Mesh m;
    m.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
    m.SetTriangles({0, 1, 2}, 0);
    // The degenerate triangle 0, 0, 0 is kept, so this list counts 6 indices and the total is 3 +
    // 0 + 6 = 9.
    m.SetTriangles({0, 2, 3, 0, 0, 0}, 2);  // grows to three submeshes, the middle one empty
    EXPECT_EQ(m.SubMeshCount(), 3);
    EXPECT_EQ(m.GetTriangles(0).size(), 3u);
    EXPECT_TRUE(m.GetTriangles(1).empty());
    EXPECT_EQ(m.GetTriangles(2).size(), 6u);
    EXPECT_EQ(m.IndexCount(), 9);
    // Asking for a submesh that doesn't exist gives an empty list and doesn't add one.
    EXPECT_TRUE(m.GetTriangles(7).empty());

    m.SetSubMeshCount(1);
    EXPECT_EQ(m.SubMeshCount(), 1);
    EXPECT_EQ(m.IndexCount(), 3);
}

TEST(Mesh, IndexListNotInThreesIsTrimmedWithAnError) {
    LogCapture log;
    Mesh m("Broken");
    // The fourth index begins a triangle that never ends. It is dropped, and the complete triangle
    // before it stays.
    m.SetTriangles({0, 1, 2, 3}, 0);
    EXPECT_EQ(m.GetTriangles(0).size(), 3u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Mesh 'Broken': submesh 0 has 4 indices, not a multiple of 3"));
}

TEST(Mesh, EveryChangeMovesTheVersionOn) {
    Mesh m = FloorQuad();
    // The version lets a holder of something built from the mesh see that it is out of date. It is
    // read again before each change, so each step has to raise it by itself; by how much is left
    // open.
    auto v = m.Version();
    m.SetUv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    EXPECT_GT(m.Version(), v);
    v = m.Version();
    m.RecalculateNormals();
    EXPECT_GT(m.Version(), v);
    v = m.Version();
    m.SetTriangles({0, 1, 2}, 1);
    EXPECT_GT(m.Version(), v);
}

TEST(Mesh, BlendShapeWeightRunsFromBaseToTarget) {
    Mesh m = FloorQuad();
    const std::vector<Vec3> wide = {{-1, 0, 0}, {-1, 0, 1}, {3, 0, 1}, {3, 0, 0}};
    ASSERT_TRUE(m.AddBlendShapeTarget("Wide", wide));

    struct Case {
        float weight;
        float leftX, rightX;
    };
    // Position is base + weight / 100 x (target - base). At 50 the left side is 0 - 0.5 x 1 = -0.5
    // and the right 1 + 0.5 x 2 = 2. At -30 they are 0.3 and 0.4: a negative weight isn't clamped,
    // it moves the vertices away from the target.
    for (const Case c : {Case{0, 0, 1}, Case{50, -0.5f, 2}, Case{100, -1, 3}, Case{-30, 0.3f, 0.4f}}) {
        std::vector<Vec3> out;
        const float weights[] = {c.weight};
        m.BlendedVertices(weights, out);
        ASSERT_EQ(out.size(), 4u);
        EXPECT_NEAR(out[0].x, c.leftX, 1e-5f) << "weight " << c.weight;
        EXPECT_NEAR(out[2].x, c.rightX, 1e-5f) << "weight " << c.weight;
        EXPECT_NEAR(out[2].z, 1, 1e-5f);
    }
}

TEST(Mesh, BlendShapeOfWrongLengthIsRefused) {
    LogCapture log;
    Mesh m = FloorQuad();
    // AddBlendShape takes offsets, where AddBlendShapeTarget takes finished positions. Either way
    // there has to be one per vertex, and a refused shape leaves the mesh without a new entry.
    EXPECT_FALSE(m.AddBlendShape("Short", {{0, 0, 0}}));
    EXPECT_EQ(m.BlendShapeCount(), 0);
    EXPECT_TRUE(log.ContainsText("has 1 offsets for 4 vertices"));
}

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveType> {};

TEST_P(PrimitiveTest, ClosedShapeWithOutwardFacesAndDocumentedSize) {
    const auto mesh = primitives::Create(GetParam());
    ASSERT_GT(mesh->VertexCount(), 0);
    ASSERT_EQ(mesh->Normals().size(), mesh->Vertices().size());
    ASSERT_EQ(mesh->Uv().size(), mesh->Vertices().size());

    // Every triangle winds clockwise seen from the side its vertex normals face.
    const auto& v = mesh->Vertices();
    const auto& n = mesh->Normals();
    const auto& t = mesh->GetTriangles(0);
    ASSERT_FALSE(t.empty());
    for (std::size_t i = 0; i < t.size(); i += 3) {
        // The cross product points to the side from which the triangle is clockwise. On curved
        // shapes the three vertex normals differ, so their sum stands for the outward side. A
        // triangle without area gives 0 and fails too.
        const Vec3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
        EXPECT_GT(glm::dot(face, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]), 0) << "triangle " << i / 3;
    }

    Vec3 size;
    // A new primitive type needs its size here and an entry in the list of values below, or it
    // goes untested.
    switch (GetParam()) {
        case PrimitiveType::Cube: size = {1, 1, 1}; break;
        case PrimitiveType::Sphere: size = {1, 1, 1}; break;
        case PrimitiveType::Capsule: size = {1, 2, 1}; break;
        case PrimitiveType::Cylinder: size = {1, 2, 1}; break;
        case PrimitiveType::Quad: size = {1, 1, 0}; break;
        case PrimitiveType::Plane: size = {10, 0, 10}; break;
    }
    ExpectNear(mesh->GetBounds().Size(), size, 1e-4f);
    ExpectNear(mesh->GetBounds().center, {0, 0, 0}, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(All, PrimitiveTest,
                         ::testing::Values(PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Capsule,
                                           PrimitiveType::Cylinder, PrimitiveType::Quad, PrimitiveType::Plane),
                         CaseIndex());

TEST(Primitives, QuadFacesMinusZAndPlaneFacesUp) {
    const auto quad = primitives::Create(PrimitiveType::Quad);
    const auto plane = primitives::Create(PrimitiveType::Plane);
    // Facing -z means a quad with no rotation shows its front to a camera placed at negative z and
    // looking along +z.
    for (Vec3 n : quad->Normals()) ExpectNear(n, {0, 0, -1});
    for (Vec3 n : plane->Normals()) ExpectNear(n, {0, 1, 0});
}

TEST(Primitives, NamesParseAndSharedMeshesAreOnePerType) {
    EXPECT_EQ(primitives::Parse("Capsule"), PrimitiveType::Capsule);
    EXPECT_FALSE(primitives::Parse("Teapot"));
    EXPECT_EQ(primitives::Shared(PrimitiveType::Cube), primitives::Shared(PrimitiveType::Cube));
    // Create makes a separate mesh that can be edited freely. The shared one is in the hands of
    // all who asked for it, so a change to it would reach them too.
    EXPECT_NE(primitives::Create(PrimitiveType::Cube), primitives::Shared(PrimitiveType::Cube));
}

TEST(Primitives, InflateShapeWidensSidewaysOnly) {
    auto mesh = primitives::Create(PrimitiveType::Capsule);
    ASSERT_TRUE(primitives::AddInflateBlendShape(*mesh, 0.25f));
    std::vector<Vec3> full;
    const float weights[] = {100};
    mesh->BlendedVertices(weights, full);
    Bounds b;
    for (Vec3 p : full) b.Encapsulate(p);
    // The capsule is 1 wide and 2 high. At full weight each side moves out by 0.25, giving 1 + 2 x
    // 0.25 = 1.5, while the height stays at 2.
    EXPECT_NEAR(b.Size().x, 1.5f, 1e-3f);
    EXPECT_NEAR(b.Size().y, 2.f, 1e-3f);
}
