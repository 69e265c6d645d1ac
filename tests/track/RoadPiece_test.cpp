/*
 * Checks how a road piece turns its control points into a centre line, a slab mesh and places for
 * the elements below it, in the blob game's and the stilt game's variants. CreateRoad() builds the
 * line and the mesh; Init() also places the elements and marks the piece as ready, which an
 * element's own update waits for. Elements hold a distance along the road, and dividing it by the
 * piece's Length() gives the t that the position and direction queries take. Most expected values
 * are worked out by hand for a point spacing of 0.5.
 */
#include "track/RoadPiece.h"
#include "track/Road.h"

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

// A minimal element for either track: it counts its Init calls and ignores hits. The element base
// and the hit type both come from the track, so one template serves both games.
template <class Track>
struct Marker : track::Element<Track> {
    TWINRUN_COMPONENT("Test.Marker", track::Element<Track>)
public:
    int inits = 0;
    void Init() override { ++inits; }
    void OnHit(typename Track::HitArg&) override {}
};
using BlobMarker = Marker<track::BlobTrack>;
using StiltMarker = Marker<track::StiltTrack>;

struct RoadPieceTest : ::testing::Test {
    World world;
    // The piece is neither built nor initialised here, so a test can still set its width, its
    // transform or the elements below it before calling CreateRoad() or Init().
    template <class Piece>
    Piece* MakePiece(std::vector<Vec3> points) {
        auto* piece = world.CreateObject("Road")->AddComponent<Piece>();
        piece->points = std::move(points);
        return piece;
    }
    // Puts a new object with a T below the parent, which may be the piece or a group. The position
    // is the distance along the road, not the transform's place.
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
    // Points lie 0.5 apart: 10 / 0.5 gives 20 steps and so 21 points. The length counts points,
    // not steps, 21 * 0.5 = 10.5, half a unit more than the line spans.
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
    // Eight vertices a point and four for the start cap make 172. The surface has 20 quads and the
    // cap, 21 * 6 = 126 indices; the walls have 20 * 12 = 240 and six more that are zero, 246 in
    // all.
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
    // Turning by 90 degrees about y sends +z to +x, so the local end (0, 0, 10) becomes (10, 0, 0)
    // and, moved by (5, 1, 0), lands at (15, 1, 0).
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
    // The sign is dropped and the width reaches to each side of the centre line: -4 gives 4 + 4 =
    // 8.
    piece->Width = -4;
    piece->Init();
    EXPECT_NEAR(piece->Owner().GetComponent<MeshFilter>()->SharedMesh()->GetBounds().Size().x, 8.f, 1e-4f);
}

TEST_F(RoadPieceTest, NegativePositionsAreKeptByTheStiltGameAndClampedByTheBlobGame) {
    auto* stilt = MakePiece<SolidRoad>({{0, 0, 0}, {0, 0, 10}});
    auto* stiltElement = Under<StiltMarker>(stilt, -2);
    // A place off the road, so that staying and being moved can be told apart. The piece stands at
    // the origin unturned, so local and world places agree.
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

TEST_F(RoadPieceTest, AStiltElementBelowTheRoadStartKeepsItsPlaceWhenItUpdatesItself) {
    auto* piece = MakePiece<SolidRoad>({{0, 0, 0}, {0, 0, 10}});
    auto* element = Under<StiltMarker>(piece, -2);
    piece->Init();
    element->GetTransform().SetLocalPosition({1, 2, 3});
    element->UpdatePosition();
    ExpectNear(element->GetTransform().Position(), {1, 2, 3});
    element->SetPosition(5);
    element->UpdatePosition();
    ExpectNear(element->GetTransform().Position(), piece->GetPointAtTime(5 / piece->Length()));
}

TEST_F(RoadPieceTest, NestedGroupsAddTheirDistances) {
    auto* piece = MakePiece<GroupPath>({{0, 0, 0}, {0, 0, 40}});
    auto* outer = Under<track::GroupElement<track::BlobTrack>>(piece, 10, "Outer");
    auto* inner = Under<track::GroupElement<track::BlobTrack>>(outer, 5, "Inner");
    auto* member = Under<BlobMarker>(inner, 2, "Member");
    piece->Init();
    // The distances add up through both groups, 10 + 5 + 2. The outer group's length is measured
    // from the piece's start to its member, not from the group's own distance, which would give 7.
    EXPECT_FLOAT_EQ(member->Position(), 17.f);
    EXPECT_FLOAT_EQ(outer->GetLength(), 17.f);
    // The piece has 81 points and a length of 40.5 on a line of 40, so distance 17 stands at 17 /
    // 40.5 * 40, about 16.8, not at 17.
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

// Before its road piece is ready an element only learns where it belongs; the placement waits
// for the piece, even when the distance did not change meanwhile.
TEST_F(RoadPieceTest, AnElementWaitsForItsRoadPieceToBeReady) {
    auto* piece = MakePiece<GroupPath>({{0, 0, 0}, {0, 0, 40}});
    piece->CreateRoad();
    auto* element = Under<BlobMarker>(piece, 8);
    element->GetTransform().SetLocalPosition({1, 2, 3});
    element->UpdatePosition();
    EXPECT_EQ(element->GroupPath(), piece);
    ExpectNear(element->GetTransform().Position(), {1, 2, 3});
    // Setting the flag alone, without Init(), leaves the placement to the element's own update,
    // which has to go ahead though the distance is still 8.
    piece->Initialized = true;
    element->UpdatePosition();
    ExpectNear(element->GetTransform().Position(), piece->GetPointAtTime(8 / piece->Length()));
}

// A new element counts as last placed at 0.001: its first update skips exactly that distance.
TEST_F(RoadPieceTest, AFirstUpdateSkipsOnlyTheStartingDistanceOf0_001) {
    auto* piece = MakePiece<GroupPath>({{0, 0, 0}, {0, 0, 40}});
    piece->Init();
    for (const float position : {0.f, 0.001f, 0.002f, 5.f}) {
        SCOPED_TRACE(position);
        auto* element = Under<BlobMarker>(piece, position);
        element->GetTransform().SetLocalPosition({1, 2, 3});
        element->UpdatePosition();
        // The comparison is exact because both sides come from the same float literal. 0.002
        // already differs enough from the starting value to be placed.
        const Vec3 expected = position == 0.001f ? Vec3(1, 2, 3) : piece->GetPointAtTime(position / piece->Length());
        ExpectNear(element->GetTransform().Position(), expected);
    }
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
        for (int t = 0; t < track::kThemeCount; ++t)
            holder->themes.push_back(world.CreateObject("Theme", &scenery->GetTransform()));
        holders.push_back(holder);
    }
    road->ValidateLevelPart();
    // The third part starts at 20, where the second ends: parts are chained by their end points,
    // while the road's length below adds the pieces' own lengths, 5 * 10.5 = 52.5.
    ExpectNear(road->RoadParts()[2]->GetTransform().Position(), {0, 0, 20});
    EXPECT_EQ(road->RoadParts()[1]->Backward.Get(), road->RoadParts()[0]);
    world.Frame(1 / 60.f);  // the road starts
    EXPECT_FLOAT_EQ(road->Length, 5 * 10.5f);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(holders[static_cast<std::size_t>(i)]->Owner().ActiveSelf(), i < 2) << i;
    EXPECT_TRUE(holders[0]->themes[1]->ActiveSelf());
    EXPECT_FALSE(holders[0]->themes[0]->ActiveSelf());
}

}  // namespace

namespace {

const Mesh& MeshOf(GroupPath* piece) { return *piece->Owner().GetComponent<MeshFilter>()->SharedMesh(); }

TEST_F(RoadPieceTest, MeshTrianglesNormalsAndTextureCoordinatesFollowTheSlabLayout) {
    auto* piece = MakePiece<GroupPath>({{0, 0, 0}, {0, 0, 10}});
    piece->CreateRoad();
    const Mesh& mesh = MeshOf(piece);
    constexpr std::uint32_t N = 21, cap = 8 * N;
    const auto& surface = mesh.GetTriangles(0);
    const auto& walls = mesh.GetTriangles(1);
    // Point 1 (b = 8): its surface quad and its two wall quads.
    EXPECT_EQ(std::vector<std::uint32_t>(surface.begin() + 6, surface.begin() + 12),
              (std::vector<std::uint32_t>{8, 16, 9, 9, 16, 17}));
    EXPECT_EQ(std::vector<std::uint32_t>(walls.begin() + 12, walls.begin() + 24),
              (std::vector<std::uint32_t>{12, 14, 22, 20, 12, 22, 13, 23, 15, 21, 23, 13}));
    // Indices that are all zero make triangles without area, which draw nothing. They account for
    // the last six wall indices and are the whole third submesh.
    EXPECT_EQ(std::vector<std::uint32_t>(walls.end() - 6, walls.end()), std::vector<std::uint32_t>(6, 0));
    EXPECT_EQ(mesh.GetTriangles(2), std::vector<std::uint32_t>(6, 0));
    // The start cap closes the slab's front with the last six surface entries.
    EXPECT_EQ(std::vector<std::uint32_t>(surface.end() - 6, surface.end()),
              (std::vector<std::uint32_t>{cap, cap + 1, cap + 2, cap + 1, cap + 3, cap + 2}));
    // The cap repeats the first four vertices instead of sharing them, as its normal faces along
    // the road while theirs face up and down.
    for (std::uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(mesh.Vertices()[cap + k], mesh.Vertices()[k]) << k;
        ExpectNear(mesh.Normals()[cap + k], {0, 0, 1});  // normalise(v[8] - v[0])
        EXPECT_EQ(mesh.Uv()[cap + k], Vec2(0, 0)) << k;
    }

    const std::size_t b = 8 * 5;
    // The texture's second coordinate is the point's index over the number of points, so the last
    // point gets 20 / 21, not 1.
    EXPECT_EQ(mesh.Uv()[b], Vec2(0, 5.f / 21));
    EXPECT_EQ(mesh.Uv()[b + 1], Vec2(1, 5.f / 21));
    for (std::size_t k = 2; k < 8; ++k) EXPECT_EQ(mesh.Uv()[b + k], Vec2(0, 0)) << k;
    // Travelling +z the side is Cross(forward, up) = (-1, 0, 0), down is (0, -1, 0).
    const Vec3 want[] = {{0, 1, 0}, {0, 1, 0}, {0, -1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {1, 0, 0}};
    // The slab's corners appear twice, with up and down normals (0 to 3) and with sideways ones (4
    // to 7), so that surface and walls are lit separately and their edge stays sharp.
    for (std::size_t k = 0; k < 8; ++k) ExpectNear(mesh.Normals()[b + k], want[k]);
    ExpectNear(mesh.Vertices()[b + 3], {3, -5, 2.5f});
    ExpectNear(mesh.Vertices()[b + 6], {-3, -5, 2.5f});
}

TEST_F(RoadPieceTest, PositionQueryInterpolatesBetweenCentreLinePoints) {
    auto* piece = MakePiece<GroupPath>({{0, 0, 0}, {0, 0, 10}});
    piece->GetTransform().SetPosition({0, 2, 0});
    piece->CreateRoad();
    // 21 points, 20 segments: t = 0.2625 is a quarter of the way from point 5 to point 6.
    ExpectNear(piece->GetPointAtTime(0.2625f), {0, 2, 2.625f});
    ExpectNear(piece->GetPointAtTime(0.25f), {0, 2, 2.5f});
    ExpectNear(piece->GetPointAtTime(1), {0, 2, 10});
    EXPECT_EQ(MakePiece<GroupPath>({{0, 0, 0}})->GetPointAtTime(0.5f), Vec3(0));
    ExpectNear(MakePiece<GroupPath>({{0, 0, 0}})->OutDirection(), {0, 0, 1});
}

// The described direction query, step by step, from the piece's own centre line.
Quat DescribedDirection(const track::CentreLine& line, float t, Quat rotation) {
    const float T = static_cast<float>(line.tangents.size());
    // With T = 21 and t = 0.5, k is ceil(10.5) = 11 and f is (0.5 - 10 / 21) * 21 = 0.5: the
    // answer lies halfway between points 11 and 12, one point ahead of index 10.5.
    int k = math::CeilToInt(t / (1 / T));
    // Keeps k + 1 inside the lists. At t = 1 with T = 21, k drops from 21 to 19 and f, 3 before
    // the clamp, becomes 1, which gives the last point's tangent.
    k = std::min(k, static_cast<int>(T) - 2);
    const float f = math::Clamp01((t - (1 / T) * static_cast<float>(k - 1)) / (1 / T));
    const auto i = static_cast<std::size_t>(k);
    const Vec3 tangent = line.tangents[i] + (line.tangents[i + 1] - line.tangents[i]) * f;
    const Vec3 up = line.normals[i] + (line.normals[i + 1] - line.normals[i]) * f;
    return math::LookRotation(rotation * tangent, rotation * up);
}

TEST_F(RoadPieceTest, DirectionQuerySamplesAheadAndFollowsTheSurface) {
    // A tight corner that turns and climbs at once: the surface up-vectors come from the mesh, the
    // tangents from the paths, so the surface tilts away from what world up would give.
    auto* piece = MakePiece<GroupPath>({{0, 0, 0}, {0, 0, 3}, {3, 3, 3}});
    piece->turnCurvePercent = 1;
    piece->GetTransform().SetRotation(math::Euler({0, 30, 0}));
    piece->CreateRoad();
    const track::CentreLine& line = piece->Line();
    // DescribedDirection bounds its index by the tangents alone, so there must be as many normals.
    ASSERT_EQ(line.normals.size(), line.tangents.size());
    const Quat r = piece->GetTransform().Rotation();
    int sensitive = 0;
    for (float t = 0.01f; t < 1; t += 0.01f) {
        const Quat got = piece->GetDirectionAtTime(t);
        const Quat want = DescribedDirection(line, t, r);
        ExpectNear(got * math::kForward, want * math::kForward, 1e-5f);
        ExpectNear(got * math::kUp, want * math::kUp, 1e-5f);
        // Cases where world up would give another answer.
        const Quat worldUp = math::LookRotation(want * math::kForward, math::kUp);
        // Adds 1 when the comparison holds. Without such samples a query that ignored the normals
        // would pass as well.
        sensitive += math::Magnitude(worldUp * math::kUp - want * math::kUp) > 1e-4f;
    }
    EXPECT_GE(sensitive, 10) << "the corner must tilt the surface away from the tangent's own up";
    // Near the end the index stops at the second-last point.
    ExpectNear(piece->GetDirectionAtTime(1) * math::kForward, r * math::Normalize(line.tangents.back()), 1e-5f);
}

}  // namespace

namespace {

TEST_F(RoadPieceTest, ElementsStandOnTheCentreLineFacingAlongIt) {
    auto* piece = MakePiece<GroupPath>({{0, 0, 0}, {0, 0, 10}, {10, 2, 20}});
    piece->GetTransform().SetRotation(math::Euler({0, -40, 0}));
    auto* straight = Under<BlobMarker>(piece, 4, "Straight");
    auto* corner = Under<BlobMarker>(piece, 11, "Corner");
    auto* beyond = Under<BlobMarker>(piece, 500, "Beyond");
    piece->Init();
    for (BlobMarker* e : {straight, corner, beyond}) {
        // The element at 500 lies past the end, so t is held at 1 and it has to stand on the last
        // point.
        const float t = std::min(e->Position() / piece->Length(), 1.f);
        ExpectNear(e->GetTransform().Position(), piece->GetPointAtTime(t));
        EXPECT_LT(math::Angle(e->GetTransform().Rotation(), piece->GetDirectionAtTime(t)), 0.01f) << e->Owner().Name();
    }
    // On the first straight the element faces the piece's forward, turned with the piece.
    ExpectNear(straight->GetTransform().Rotation() * math::kForward, math::Euler({0, -40, 0}) * math::kForward);
    // Makes sure the element at 11 really stands where the road has turned; otherwise the loop
    // might have tested nothing but the first straight's direction.
    EXPECT_GT(math::Angle(corner->GetTransform().Rotation(), straight->GetTransform().Rotation()), 5.f);
}

}  // namespace
