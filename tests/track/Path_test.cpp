#include "track/Path.h"

#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <array>

using namespace engine;

namespace {

void ExpectPointNear(Vec3 a, Vec3 b, float eps = 1e-5f) {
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
    ExpectPointNear(path.Tangents()[2], {0, 0, 1});
    ExpectPointNear(path.Normals()[2], {0, 1, 0});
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
    ExpectPointNear(path.Normals()[1], math::Normalize({0, 1, -1}));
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
    ExpectPointNear(path.GetPointAtTime(1), {1, 0, 1});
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

namespace {

TEST(PathTest, CornerTangentsAfterTheFirstAreUnitDirectionsOfTheCurve) {
    RoadCreator::CurvePath path;
    const Vec3 control[] = {{0, 0, 0}, {0, 0, 3}, {3, 0, 3}};
    path.Create(control, 0.5f, 10);
    ASSERT_GT(path.Tangents().size(), 4u);
    EXPECT_EQ(path.Tangents()[0], Vec3(0, 0, 6)) << "B'(0) as it is";
    for (std::size_t i = 1; i < path.Tangents().size(); ++i) {
        EXPECT_NEAR(math::Magnitude(path.Tangents()[i]), 1, 1e-5f) << i;
        // Each points along the curve: from the point before towards the point after.
        if (i + 1 < path.EvenlyPoints().size()) {
            EXPECT_GT(math::Dot(path.Tangents()[i], path.EvenlyPoints()[i + 1] - path.EvenlyPoints()[i - 1]), 0) << i;
        }
    }
}

TEST(PathTest, CornerDivisionsComeFromTheSumOfItsControlPoints) {
    // S = (1,0,2): (|P0 - S| + |P2 - S|) * 0.05 * 10 = 1.62, two divisions, so the walk turns at
    // B(0.5) = (0.25, 0, 0.75); their average would give one division, a walk along the chord P0-P2.
    RoadCreator::CurvePath path;
    const Vec3 control[] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    path.Create(control, 0.5f, 0.05f);
    ASSERT_GE(path.EvenlyPoints().size(), 2u);
    ExpectPointNear(path.EvenlyPoints()[1], math::Normalize({0.25f, 0, 0.75f}) * 0.5f);

    // Far from the origin the sum is far from every control point: the walk is sampled so finely
    // that its points lie on the curve itself.
    RoadCreator::CurvePath far;
    const Vec3 away[] = {{0, 0, 100}, {0, 0, 101}, {1, 0, 101}};
    far.Create(away, 0.5f, 0.05f);
    ASSERT_GE(far.EvenlyPoints().size(), 3u);
    for (std::size_t i = 1; i < far.EvenlyPoints().size(); ++i) {
        const Vec3 p = far.EvenlyPoints()[i] - Vec3(0, 0, 100);
        // On B(t) = (t^2, 0, 2t - t^2): x = (1 - sqrt(1 - z))^2.
        EXPECT_NEAR(p.x, std::pow(1 - std::sqrt(1 - p.z), 2.f), 1e-3f) << i;
    }
}

TEST(PathTest, CornerFrameVectorsStartSidewaysOfTheFirstTangent) {
    RoadCreator::CurvePath path;
    const Vec3 control[] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    path.Create(control, 0.5f, 10);
    ASSERT_GE(path.Normals().size(), 3u);
    EXPECT_EQ(path.Normals()[0], Vec3(0, 1, 0));
    ExpectPointNear(path.Normals()[1], {1, 0, 0});  // normalise(Cross(up, (0, 0, 2)))
    for (std::size_t i = 1; i < path.Normals().size(); ++i) {
        EXPECT_NEAR(path.Normals()[i].y, 0, 1e-5f) << i;  // a flat corner turns about up
        EXPECT_NEAR(math::Magnitude(path.Normals()[i]), 1, 1e-5f) << i;
    }
}

}  // namespace

namespace {

// The described corner walk, one sample at a time.
std::vector<Vec3> WalkedOneByOne(const Vec3 (&P)[3], float spacing, float resolution) {
    auto at = [&](float t) {
        const float u = 1 - t;
        return u * u * P[0] + 2 * u * t * P[1] + t * t * P[2];
    };
    std::vector<Vec3> out{P[0]};
    Vec3 previous = P[0];
    float walked = 0;
    const Vec3 S = P[0] + P[1] + P[2];
    const int divisions = math::CeilToInt((math::Distance(P[0], S) + math::Distance(P[2], S)) * resolution * 10);
    for (int i = 1; i <= divisions; ++i) {
        const Vec3 p = at(static_cast<float>(i) / static_cast<float>(divisions));
        walked += math::Distance(previous, p);
        while (walked >= spacing) {
            const float overshoot = walked - spacing;
            const Vec3 q = p + math::Normalize(previous - p) * overshoot;
            out.push_back(q);
            walked = overshoot;
            previous = q;
        }
        previous = p;
    }
    return out;
}

// Random corners near the origin and far down a road, and axis-aligned ones far out, whose sample
// distances fall on exact half units of the walked length.
std::vector<std::array<Vec3, 3>> WalkCorners() {
    std::vector<std::array<Vec3, 3>> corners;
    Random::Seed(7);
    for (int c = 0; c < 40; ++c) {
        const Vec3 base = Random::InsideUnitSphere() * (c < 20 ? 5.f : 400.f);
        corners.push_back({base, base + Random::InsideUnitSphere() * 6.f, base + Random::InsideUnitSphere() * 6.f});
    }
    corners.push_back({Vec3(0, 0, 299.5f), Vec3(0, 0, 300), Vec3(1, 0, 300.5f)});
    corners.push_back({Vec3(0, -2, 280), Vec3(0, -2, 302.5f), Vec3(0, -1.1f, 347.1f)});
    corners.push_back({Vec3(0, 0, 50), Vec3(0, 0, 90), Vec3(8.1f, 1.8f, 117)});
    return corners;
}

TEST(PathTest, CornerPointsAreExactlyThoseOfTheWalkOneSampleAtATime) {
    const std::vector<std::array<Vec3, 3>> corners = WalkCorners();
    for (std::size_t c = 0; c < corners.size(); ++c) {
        const Vec3 P[3] = {corners[c][0], corners[c][1], corners[c][2]};
        const float spacing = c % 3 == 0 ? 0.2f : 0.5f;
        RoadCreator::CurvePath path;
        path.Create(P, spacing, 10);
        const std::vector<Vec3> want = WalkedOneByOne(P, spacing, 10);
        ASSERT_EQ(path.EvenlyPoints().size(), want.size()) << c;
        for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(path.EvenlyPoints()[i], want[i]) << c << " point " << i;
    }
}

}  // namespace
