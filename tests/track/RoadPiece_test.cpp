#include "track/Road.h"
#include "track/RoadPiece.h"

#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace engine;
using RoadCreator::GroupPath;
using RoadCreatorST::SolidRoad;

namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

template <class Track>
struct Marker : track::Element<Track> {
    TWINRUN_COMPONENT("Test.Marker")
public:
    int inits = 0;
    void Init() override { ++inits; }
    void OnHit(typename Track::HitArg&) override {}
};
using BlobMarker = Marker<track::BlobTrack>;
using StiltMarker = Marker<track::StiltTrack>;

struct RoadPieceTest : ::testing::Test {
    World world;
    template <class Piece>
    Piece* MakePiece(std::vector<Vec3> points) {
        auto* piece = world.CreateObject("Road")->AddComponent<Piece>();
        piece->points = std::move(points);
        return piece;
    }
    template <class T>
    T* Under(Component* parent, float position, const char* name = "E") {
        auto* e = world.CreateObject(name, &parent->GetTransform())->AddComponent<T>();
        e->SetPosition(position);
        return e;
    }
};

TEST_F(RoadPieceTest, StraightPieceOfTwoPoints) {
    auto* piece = MakePiece<GroupPath>({{0, 0, 0}, {0, 0, 10}});
    piece->Init();
    EXPECT_EQ(piece->Line().evenlySpacedPoints.size(), 21u);
    EXPECT_FLOAT_EQ(piece->Length(), 10.5f);
    ExpectNear(piece->EndPoint(), {0, 0, 10});
    ExpectNear(piece->OutDirection(), {0, 0, 1});
    const Bounds b = piece->Owner().GetComponent<MeshFilter>()->SharedMesh()->GetBounds();
    ExpectNear(b.Size(), {6, 5, 10});
    EXPECT_EQ(piece->Owner().GetComponent<MeshFilter>()->SharedMesh()->SubMeshCount(), 3);
    EXPECT_TRUE(piece->Initialized);
}

TEST_F(RoadPieceTest, MeshHasTheSlabLayout) {
    auto* piece = MakePiece<GroupPath>({{0, 0, 0}, {0, 0, 10}});
    piece->CreateRoad();
    const Mesh& mesh = *piece->Owner().GetComponent<MeshFilter>()->SharedMesh();
    const std::size_t n = 21;
    EXPECT_EQ(mesh.VertexCount(), static_cast<int>(8 * n + 4));
    EXPECT_EQ(mesh.GetTriangles(0).size(), 6 * n);
    EXPECT_EQ(mesh.GetTriangles(1).size(), 12 * n - 6);
    // Left top edge is to the left of travel (-x), right top edge to the right.
    ExpectNear(mesh.Vertices()[0], {-3, 0, 0});
    ExpectNear(mesh.Vertices()[1], {3, 0, 0});
    ExpectNear(mesh.Vertices()[2], {-3, -5, 0});
    ExpectNear(mesh.Normals()[0], {0, 1, 0});
    ExpectNear(piece->Line().normals[5], {0, 1, 0});
}

TEST_F(RoadPieceTest, CornerReplacesTheMiddleControlPoint) {
    auto* piece = MakePiece<GroupPath>({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}});
    piece->CreateRoad();
    const auto& line = piece->Line();
    ASSERT_EQ(line.paths.size(), 3u);
    // The first straight stops 20 % short of the corner.
    ExpectNear(line.paths[0]->EvenlyPoints().back(), {0, 0, 8});
    // The corner starts half a spacing past it and heads for 20 % along the second segment.
    ExpectNear(line.paths[1]->Points()[0], {0, 0, 8.5f});
    ExpectNear(line.paths[1]->Points()[2], {2, 0, 10});
    ExpectNear(line.evenlySpacedPoints.back(), {10, 0, 10});
    EXPECT_FLOAT_EQ(piece->Length(), static_cast<float>(line.evenlySpacedPoints.size()) * 0.5f);
}

TEST_F(RoadPieceTest, MovedAndRotatedPieceAnswersInWorldSpace) {
    auto* piece = MakePiece<GroupPath>({{0, 0, 0}, {0, 0, 10}});
    piece->GetTransform().SetPosition({5, 1, 0});
    piece->GetTransform().SetRotation(math::Euler({0, 90, 0}));
    piece->Init();
    ExpectNear(piece->GetPointAtTime(1), {15, 1, 0});
    ExpectNear(piece->EndPoint(), {15, 1, 0});
    ExpectNear(piece->GetPointAtTime(0), {5, 1, 0});
    ExpectNear(piece->OutDirection(), {1, 0, 0});
    ExpectNear(piece->GetDirectionAtTime(0.5f) * math::kForward, {1, 0, 0});
    ExpectNear(piece->GetDirectionAtTime(0.5f) * math::kUp, {0, 1, 0});
}

TEST_F(RoadPieceTest, StiltSlabWidthComesFromTheWidthSetting) {
    auto* piece = MakePiece<SolidRoad>({{0, 0, 0}, {0, 0, 10}});
    piece->Width = -4;
    piece->Init();
    EXPECT_NEAR(piece->Owner().GetComponent<MeshFilter>()->SharedMesh()->GetBounds().Size().x, 8.f, 1e-4f);
}

TEST_F(RoadPieceTest, NegativePositionsAreKeptByTheStiltGameAndClampedByTheBlobGame) {
    auto* stilt = MakePiece<SolidRoad>({{0, 0, 0}, {0, 0, 10}});
    auto* stiltElement = Under<StiltMarker>(stilt, -2);
    stiltElement->GetTransform().SetLocalPosition({1, 2, 3});
    stilt->Init();
    ExpectNear(stiltElement->GetTransform().Position(), {1, 2, 3});

    auto* blob = MakePiece<GroupPath>({{0, 0, 0}, {0, 0, 10}});
    auto* blobElement = Under<BlobMarker>(blob, -2);
    blobElement->GetTransform().SetLocalPosition({1, 2, 3});
    blob->Init();
    ExpectNear(blobElement->GetTransform().Position(), {0, 0, 0});
    EXPECT_EQ(blobElement->inits, 1);
}

TEST_F(RoadPieceTest, NestedGroupsAddTheirDistances) {
    auto* piece = MakePiece<GroupPath>({{0, 0, 0}, {0, 0, 40}});
    auto* outer = Under<track::GroupElement<track::BlobTrack>>(piece, 10, "Outer");
    auto* inner = Under<track::GroupElement<track::BlobTrack>>(outer, 5, "Inner");
    auto* member = Under<BlobMarker>(inner, 2, "Member");
    piece->Init();
    EXPECT_FLOAT_EQ(member->Position(), 17.f);
    EXPECT_FLOAT_EQ(outer->GetLength(), 17.f);
    const float t = 17.f / piece->Length();
    ExpectNear(member->GetTransform().Position(), piece->GetPointAtTime(t));
}

TEST_F(RoadPieceTest, UpdatePositionMovesOnlyWhenTheDistanceChanged) {
    auto* piece = MakePiece<GroupPath>({{0, 0, 0}, {0, 0, 40}});
    auto* element = Under<BlobMarker>(piece, 4);
    piece->Init();
    element->UpdatePosition();  // first placement by the element itself
    element->GetTransform().SetPosition({9, 9, 9});
    element->UpdatePosition();  // distance unchanged: stays
    ExpectNear(element->GetTransform().Position(), {9, 9, 9});
    element->SetPosition(8);
    element->UpdatePosition();
    ExpectNear(element->GetTransform().Position(), piece->GetPointAtTime(8 / piece->Length()));
}

}  // namespace

namespace {

TEST_F(RoadPieceTest, StiltRoadChainsItsPartsAndShowsTheFirstTwoSceneries) {
    auto* road = world.CreateObject("Road")->AddComponent<RoadCreatorST::Road>();
    std::vector<RoadCreatorST::EnvironmentPart*> holders;
    for (int i = 0; i < 5; ++i) {
        auto* part = world.CreateObject("Part", &road->GetTransform())->AddComponent<SolidRoad>();
        part->points = {{0, 0, 0}, {0, 0, 10}};
        auto* scenery = world.CreateObject("Scenery", &part->GetTransform());
        auto* holder = scenery->AddComponent<RoadCreatorST::EnvironmentPart>();
        for (int t = 0; t < track::kThemeCount; ++t) holder->themes.push_back(world.CreateObject("Theme", &scenery->GetTransform()));
        holders.push_back(holder);
    }
    road->ValidateLevelPart();
    ExpectNear(road->RoadParts()[2]->GetTransform().Position(), {0, 0, 20});
    EXPECT_EQ(road->RoadParts()[1]->Backward.Get(), road->RoadParts()[0]);
    world.Frame(1 / 60.f);  // the road starts
    EXPECT_FLOAT_EQ(road->Length, 5 * 10.5f);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(holders[static_cast<std::size_t>(i)]->Owner().ActiveSelf(), i < 2) << i;
    EXPECT_TRUE(holders[0]->themes[1]->ActiveSelf());
    EXPECT_FALSE(holders[0]->themes[0]->ActiveSelf());
}

}  // namespace
