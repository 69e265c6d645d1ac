#include "track/Path.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(PathTest, StraightSegmentSpacesPointsEvenlyAndEndsOnItsLastControlPoint) {
    RoadCreator::LinearPath path;
    const Vec3 control[] = {{0, 0, 0}, {0, 0, 1.2f}};
    path.Create(control, 0.5f, 10);
    ASSERT_EQ(path.EvenlyPoints().size(), 4u);
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_NEAR(math::Distance(path.EvenlyPoints()[i], path.EvenlyPoints()[i - 1]), 0.4f, 1e-5f);
    EXPECT_EQ(path.EvenlyPoints().back(), control[1]);
    ExpectNear(path.Tangents()[2], {0, 0, 1});
    ExpectNear(path.Normals()[2], {0, 1, 0});
}

TEST(PathTest, StraightSegmentOfCoincidingPointsIsOnePoint) {
    RoadCreatorST::LinearPath path;
    const Vec3 control[] = {{1, 2, 3}, {1, 2, 3}};
    path.Create(control, 0.5f, 10);
    ASSERT_EQ(path.EvenlyPoints().size(), 1u);
    EXPECT_EQ(path.Tangents(), (std::vector<Vec3>{Vec3(0)}));
    EXPECT_EQ(path.Normals(), (std::vector<Vec3>{Vec3(0, 1, 0)}));
}

TEST(PathTest, SlopedStraightSegmentTiltsItsNormals) {
    RoadCreator::LinearPath path;
    const Vec3 control[] = {{0, 0, 0}, {0, 1, 1}};
    path.Create(control, 0.5f, 10);
    ExpectNear(path.Normals()[1], math::Normalize({0, 1, -1}));
}

TEST(PathTest, CornerSamplesAndFirstTangent) {
    RoadCreator::CurvePath path;
    const Vec3 control[] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    path.Create(control, 0.5f, 10);
    // S = (1,0,2): |P0 - S| + |P2 - S| = sqrt(5) + 1, times 100, rounded up.
    EXPECT_EQ(math::CeilToInt((std::sqrt(5.f) + 1.f) * 10 * 10), 324);
    EXPECT_EQ(path.Tangents()[0], Vec3(0, 0, 2));
    ASSERT_GE(path.EvenlyPoints().size(), 3u);
    // Spaced along the sample polyline, so chords across a sample come out a little shorter.
    for (std::size_t i = 1; i < path.EvenlyPoints().size(); ++i) {
        const float d = math::Distance(path.EvenlyPoints()[i], path.EvenlyPoints()[i - 1]);
        EXPECT_LE(d, 0.5f + 1e-5f);
        EXPECT_GT(d, 0.48f);
    }
    EXPECT_EQ(path.Normals().size(), path.EvenlyPoints().size() + 1);
    ExpectNear(path.GetPointAtTime(1), {1, 0, 1});
}

TEST(PathTest, PointsWithinOneSampleStepAreExactlyOneSpacingApart) {
    RoadCreator::CurvePath path;
    const Vec3 control[] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    path.Create(control, 0.5f, 0.01f);  // a single sampling step: the chord from P0 to P2
    ASSERT_EQ(path.EvenlyPoints().size(), 3u);
    EXPECT_NEAR(math::Distance(path.EvenlyPoints()[2], path.EvenlyPoints()[1]), 0.5f, 1e-5f);
}

TEST(PathTest, CornerWithTwoControlPointsLeavesItsListsAlone) {
    RoadCreator::CurvePath path;
    const Vec3 control[] = {{0, 0, 0}, {0, 0, 1}};
    path.Create(control, 0.5f, 10);
    EXPECT_TRUE(path.EvenlyPoints().empty());
    EXPECT_TRUE(path.Tangents().empty());
}

}  // namespace
