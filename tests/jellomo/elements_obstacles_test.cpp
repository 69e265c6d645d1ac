/*
 * Builds obstacles out of plain scene objects and checks what a touch does to them and to the
 * blob. A test fills an obstacle's lists, usually runs Init, then calls OnHit directly with a body
 * part placed at a chosen x, so no physics step is needed to cause the contact. Results are read
 * back from the obstacle's values, the blob's size and parts, the count of knocks and the log of
 * played sounds. Movement is checked by letting time run with Seconds or Frame between assertions.
 * Where a result is drawn at random, the tests fix the seed first, so a failure repeats.
 */
#include "elements_fixture.h"

#include "jellomo/elements/ElementActions.h"
#include "jellomo/elements/Obstacles.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <cmath>
#include <set>

namespace jmtest {
namespace {

using Jellomo::BlockObstacle;
using Jellomo::BoxObstacle;
using Jellomo::BreakObstacle;
using Jellomo::ColumnBox;
using Jellomo::CubeObstacle;
using Jellomo::LaneIndex;
using Jellomo::MaterialObstacle;
using Jellomo::PatrolObstacle;
using Jellomo::SpinObstacle;

// The factories fill an obstacle's object list and values before they call Init, because Init
// already acts on them: it hides a cube whose value is 0 and shows the look of each wall tier. An
// object added after Init would miss that setup.
struct ObstacleTest : ElementsFixture {
    // n unit cubes side by side, centred on the obstacle.
    CubeObstacle* MakeCubes(std::vector<int> values, float unit = 1) {
        auto* cubes = Make<CubeObstacle>("Cubes");
        const float n = static_cast<float>(values.size());
        // Subtracting (n - 1) / 2 centres the row: three unit cubes stand at x -1, 0 and 1, two at
        // -0.5 and 0.5. The cubes thus fill the lanes that LaneIndex counts around the centre.
        for (std::size_t i = 0; i < values.size(); ++i) {
            SceneObject* cube = Object("Cube" + std::to_string(i), &cubes->Owner(),
                                       {(static_cast<float>(i) - (n - 1) * 0.5f) * unit, 0, 0});
            cube->GetTransform().SetLocalScale(Vec3(unit));
            cubes->cubes.push_back(cube);
        }
        // The move has to follow the loop, which still reads values.size().
        cubes->values = std::move(values);
        cubes->Init();
        return cubes;
    }

    // Columns of unit cubes, one per lane, three cubes each.
    BoxObstacle* MakeBoxes(std::vector<int> heights) {
        auto* boxes = Make<BoxObstacle>("Boxes");
        const float n = static_cast<float>(heights.size());
        for (std::size_t i = 0; i < heights.size(); ++i) {
            auto* column = Make<ColumnBox>("Column" + std::to_string(i), &boxes->Owner());
            column->GetTransform().SetLocalPosition({static_cast<float>(i) - (n - 1) * 0.5f, 0, 0});
            column->boxCollider = column->Owner().AddComponent<BoxCollider>();
            // The boxes stack upwards from the column's origin, centred at 0.5, 1.5 and 2.5, so
            // three of them fill the span 0 to 3. They are created bottom first, and the tests
            // rely on that: child 2 is the top box.
            for (int j = 0; j < 3; ++j) Object("Box" + std::to_string(j), &column->Owner(), {0, j + 0.5f, 0});
            boxes->columns.push_back(column);
        }
        boxes->heights = std::move(heights);
        boxes->Init();
        return boxes;
    }

    // A wall of lanes two wide; each block holds one look per tier, each look a broken look.
    MaterialObstacle* MakeWall(std::vector<int> values) {
        auto* wall = Make<MaterialObstacle>("Wall");
        // Nothing here assigns wall->boxCollider, yet a test reads it after Init, so the wall has
        // to pick up this collider by itself.
        wall->Owner().AddComponent<BoxCollider>()->SetIsTrigger(true);
        const float n = static_cast<float>(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            // With lanes two wide, three blocks stand at x -2, 0 and 2 and the wall reaches from
            // -3 to 3.
            SceneObject* block = Object("Block" + std::to_string(i), &wall->Owner(),
                                        {(static_cast<float>(i) - (n - 1) * 0.5f) * 2, 0, 0});
            block->GetTransform().SetLocalScale({2, 1, 1});
            // Child order carries meaning: child number tier of a block is the look for that tier,
            // and child 0 of a look is its broken version. The tests reach both by index.
            for (int tier = 0; tier < 3; ++tier) {
                SceneObject* look = Object("Tier" + std::to_string(tier), block);
                Object("Broken", look)->SetActive(false);
            }
            wall->blockMaterials.push_back(block);
        }
        wall->values = std::move(values);
        wall->Init();
        return wall;
    }
};

// The tumble of a bursting cube or fragment: R·(1, 1, 1)·m, R a random rotation, m a whole
// number from 30 to 89.
TEST(TumbleRules, TheTurnIsAWholeMultipleOf30To89TurnedAnyWay) {
    Random::Seed(5);
    std::set<int> multiples;
    Vec3 directions(0);
    constexpr int kDraws = 3000;
    for (int i = 0; i < kDraws; ++i) {
        const Vec3 turn = Jellomo::elements::RandomTumble();
        // A rotation keeps length and (1, 1, 1) is √3 long, so dividing by √3 gives m back: a turn
        // about 51.96 long means m = 30.
        const float m = math::Magnitude(turn) / std::sqrt(3.f);
        EXPECT_NEAR(m, std::round(m), 1e-3f) << i;
        // Rounding rather than truncating matters, since a float result of 29.9999 would otherwise
        // be counted as 29.
        multiples.insert(static_cast<int>(std::lround(m)));
        // Unit vectors are summed so that large turns weigh no more than small ones. A fixed axis
        // would leave a mean of length 1.
        directions += turn / math::Magnitude(turn);
    }
    EXPECT_EQ(*multiples.begin(), 30);
    EXPECT_EQ(*multiples.rbegin(), 89);
    // 30 to 89 inclusive is 60 whole numbers. At about 50 draws for each, a gap would point to a
    // wrong range rather than to chance.
    EXPECT_EQ(multiples.size(), 60u);
    // Turned every way: the mean direction of a uniform rotation's (1, 1, 1) is about zero.
    EXPECT_LT(math::Magnitude(directions / static_cast<float>(kDraws)), 0.1f);
}

TEST_F(ObstacleTest, LaneIndexSplitsTheLanesEvenlyAroundTheCentre) {
    struct Case {
        // x is the hit's offset from the obstacle's centre, s the width of a lane and n the number
        // of lanes.
        float x, s;
        int n, lane;
    };
    // The expected lanes equal floor(x / s + n / 2). For x 0.4, s 1, n 3 that is floor(1.9) = 1,
    // and for x -2.9, s 2 it is floor(0.05) = 0. The result is not clamped: 1.6 gives 3 and -1.6
    // gives floor(-0.1) = -1, so a caller must check the range before using it as an index.
    // Truncating towards zero would wrongly turn that -1 into lane 0.
    const Case cases[] = {
        {-1.2f, 1, 3, 0}, {0.4f, 1, 3, 1}, {1.2f, 1, 3, 2}, {1.6f, 1, 3, 3}, {-1.6f, 1, 3, -1},
        {-2.9f, 2, 3, 0}, {0, 2, 3, 1},    {2.9f, 2, 3, 2}, {0, 1, 2, 1},    {-0.01f, 1, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LaneIndex(c.x, c.s, c.n), c.lane) << "x " << c.x << " s " << c.s << " n " << c.n;
}

TEST_F(ObstacleTest, CubeObstacleActsInTheTouchedLaneOnlyAndIgnoresHitsOutsideTheLanes) {
    struct Case {
        float x;
        std::vector<int> after;  // values after the hit
    };
    // Three unit lanes end at ±1.5, so 1.6 and -1.6 fall just outside and must change nothing. A
    // hit inside takes one from its own lane: 1.2 is lane 2, whose 2 becomes 1.
    const Case cases[] = {
        {-1.2f, {0, 1, 2}}, {0.4f, {1, 0, 2}}, {1.2f, {1, 1, 1}}, {1.6f, {1, 1, 2}}, {-1.6f, {1, 1, 2}},
    };
    for (const Case& c : cases) {
        // A fresh obstacle per case is needed because a hit uses its values up.
        CubeObstacle* cubes = MakeCubes({1, 1, 2});
        cubes->GetTransform().SetPosition({0, 0, 20});
        // The knock count runs on from case to case, so only the difference is compared.
        const int knocks = Knocks();
        cubes->OnHit(*PartAt(BlobType::LegLeft, {c.x, 0, 20}));
        EXPECT_EQ(cubes->values, c.after) << "x " << c.x;
        const bool ignored = c.after == std::vector<int>{1, 1, 2};
        EXPECT_EQ(Knocks() - knocks, ignored ? 0 : 1) << "x " << c.x;
    }
    // Cubes do not play the sound that a column plays when hit.
    EXPECT_TRUE(Volumes("hit-01").empty());
}

TEST_F(ObstacleTest, CubeObstacleBurstsASpentCubeAndItsLaneThenPassesWhileTheOthersStillAct) {
    CubeObstacle* cubes = MakeCubes({1, 0, 2});
    EXPECT_TRUE(cubes->cubes[0]->ActiveSelf());
    EXPECT_FALSE(cubes->cubes[1]->ActiveSelf());  // a cube with nothing to absorb is not shown
    // The cubes stand at -1, 0 and 1, so this hit lands in lane 0 and takes its value from 1 to 0,
    // which starts the burst.
    cubes->OnHit(*PartAt(BlobType::LegLeft, {-1, 0, 0}));
    // The burst is sampled twice: at 0.3 s, while the tumble can still be seen, and at 0.6 s, when
    // the cube must have shrunk away.
    Seconds(0.3f);
    EXPECT_GT(math::Angle(cubes->cubes[0]->GetTransform().Rotation(), math::kIdentity), 1.f) << "a burst cube tumbles";
    Seconds(0.3f);
    EXPECT_NEAR(cubes->cubes[0]->GetTransform().LocalScale().x, 0, 1e-4f);

    const int knocks = Knocks();
    cubes->OnHit(*PartAt(BlobType::LegRight, {-1, 0, 0}));
    EXPECT_EQ(Knocks(), knocks);  // spent lane
    cubes->OnHit(*PartAt(BlobType::LegRight, {0, 0, 0}));
    EXPECT_EQ(Knocks(), knocks);  // empty lane
    // The first cube has shrunk to nothing; the lanes keep the width they had at Init.
    cubes->OnHit(*PartAt(BlobType::LegRight, {1, 0, 0}));
    // If the lane width were read from the first cube at hit time it would now be about 0, and x 1
    // could no longer be matched to lane 2.
    EXPECT_EQ(Knocks(), knocks + 1);
    EXPECT_EQ(cubes->values, (std::vector<int>{0, 0, 1}));
}

TEST_F(ObstacleTest, ColumnOfThreeHitThreeTimesDisappearsAndItsLaneThenIgnoresHits) {
    BoxObstacle* boxes = MakeBoxes({3, 1});
    ColumnBox* column = boxes->columns[0].Get();
    // The collider follows the height h with size h and centre h / 2, which keeps its base on the
    // ground: 3 gives centre 1.5, and after one hit 2 gives centre 1.
    EXPECT_EQ(column->boxCollider->Size(), Vec3(1, 3, 1));
    EXPECT_EQ(column->boxCollider->Center(), Vec3(0, 1.5f, 0));

    // Two columns stand at -0.5 and 0.5, so this part is in lane 0. The same leg is used for
    // repeated hits below and Knocks still rises, so it does not count distinct parts.
    BlobMuscle* leg = PartAt(BlobType::LegLeft, {-0.5f, 0, 0});
    {
        // The inner scope limits the capture to the first hit.
        LogCapture log;
        boxes->OnHit(*leg);
        EXPECT_TRUE(log.Contains(LogLevel::Info, "0")) << "the lane goes to the log";
    }
    EXPECT_EQ(column->Height(), 2);
    // A hit removes the top box, child 2, and leaves the lower ones standing.
    EXPECT_TRUE(column->GetTransform().GetChild(1)->Owner().ActiveSelf());
    EXPECT_FALSE(column->GetTransform().GetChild(2)->Owner().ActiveSelf());
    EXPECT_EQ(column->boxCollider->Size(), Vec3(1, 2, 1));
    EXPECT_EQ(column->boxCollider->Center(), Vec3(0, 1, 0));
    boxes->OnHit(*leg);
    boxes->OnHit(*leg);
    EXPECT_EQ(column->Height(), 0);
    EXPECT_FALSE(column->Owner().ActiveSelf());
    EXPECT_EQ(Volumes("hit-01").size(), 3u);
    EXPECT_EQ(Knocks(), 3);

    // The column's height is 0 by now, so a further hit must neither knock nor sound.
    boxes->OnHit(*leg);
    EXPECT_EQ(Knocks(), 3);
    EXPECT_EQ(Volumes("hit-01").size(), 3u);
    column->SetHeight(2);  // a hidden column stays hidden
    EXPECT_FALSE(column->Owner().ActiveSelf());

    boxes->OnHit(*PartAt(BlobType::LegRight, {0.5f, 0, 0}));  // the other lane still stands
    EXPECT_EQ(boxes->columns[1]->Height(), 0);
    EXPECT_EQ(Knocks(), 4);
}

// Adds nothing to ObstacleTest. The separate type makes the wall tests a suite of their own,
// because TEST_F names the suite after the fixture.
struct MaterialTest : ObstacleTest {};

TEST_F(MaterialTest, EachTierShrinksTheBlobAndPunchesHarder) {
    struct Case {
        int tier;
        float shrink, volume;
    };
    // Each tier up costs the blob 0.05 more and adds 0.25 to the volume: tier 2 takes 0.05 · 3 =
    // 0.15 at volume 0.2 + 2 · 0.25 = 0.7.
    const Case cases[] = {{0, 0.05f, 0.2f}, {1, 0.1f, 0.45f}, {2, 0.15f, 0.7f}};
    for (const Case& c : cases) {
        MaterialObstacle* wall = MakeWall({c.tier});
        // Clearing the log here lets the check below expect exactly one punch, the one from this
        // tier's wall.
        Audio::ClearPlayedLog();
        const float before = blob->Size();
        wall->OnHit(*PartAt(BlobType::Body, {0, 0, 0}));
        EXPECT_NEAR(before - blob->Size(), c.shrink, 1e-5f) << "tier " << c.tier;
        ASSERT_EQ(Volumes("punch").size(), 1u);
        EXPECT_FLOAT_EQ(Volumes("punch")[0], c.volume) << "tier " << c.tier;
        // The loss is given back so that each tier starts from the same size. Otherwise the three
        // losses would add up to 0.3 before Lost is read.
        blob->Increase(before - blob->Size());
    }
    EXPECT_FALSE(Lost());
}

TEST_F(MaterialTest, EveryTrunkContactShrinksButOnlyTheFirstBreaksTheBlock) {
    MaterialObstacle* wall = MakeWall({0, 1, 2});
    SceneObject* block = wall->blockMaterials[1].Get();
    // Fetched before the hit, since the hit moves the broken look out of the block and this path
    // would no longer lead to it.
    Transform* brokenLook = block->GetTransform().GetChild(1)->GetChild(0);
    EXPECT_TRUE(block->GetTransform().GetChild(1)->Owner().ActiveSelf());
    EXPECT_FALSE(block->GetTransform().GetChild(0)->Owner().ActiveSelf());

    // x 0.3 lies in the middle lane, which covers -1 to 1 and has tier 1.
    BlobMuscle* body = PartAt(BlobType::Body, {0.3f, 0, 0});
    wall->OnHit(*body);
    EXPECT_TRUE(wall->hited);
    EXPECT_FLOAT_EQ(wall->hitSpeed, gameplay->Speed());
    EXPECT_FALSE(block->ActiveSelf());
    // The block is switched off as a whole, and a child of an inactive object is not shown. The
    // broken look therefore has to hang from the wall to be seen.
    EXPECT_EQ(brokenLook->Parent(), &wall->GetTransform());
    EXPECT_TRUE(brokenLook->Owner().ActiveInHierarchy());

    wall->OnHit(*body);
    // Two contacts at tier 1 cost 0.1 each: 1 - 0.1 - 0.1 = 0.8. The tier 0 contact below brings
    // it to 0.75.
    EXPECT_NEAR(blob->Size(), 0.8f, 1e-5f);
    EXPECT_EQ(Volumes("punch"), (std::vector<float>{0.45f, 0.45f}));
    // Another lane after the first hit shrinks by its own tier but breaks nothing more.
    wall->OnHit(*PartAt(BlobType::Body, {-2, 0, 0}));
    EXPECT_NEAR(blob->Size(), 0.75f, 1e-5f);
    EXPECT_TRUE(wall->blockMaterials[0]->ActiveSelf());
}

TEST_F(MaterialTest, OtherBodyPartsPassThrough) {
    MaterialObstacle* wall = MakeWall({2});
    for (BlobType type : {BlobType::Head, BlobType::ArmLeft, BlobType::LegRight}) wall->OnHit(*PartAt(type, {0, 0, 0}));
    // Something that is no body part must pass through as quietly as the limbs and the head do.
    wall->OnHit(*MakeProbe());
    EXPECT_FLOAT_EQ(blob->Size(), 1);
    EXPECT_FALSE(wall->hited);
    EXPECT_TRUE(Volumes("punch").empty());
}

TEST_F(MaterialTest, HitsBeyondTheEdgesCountInTheEdgeLanes) {
    MaterialObstacle* wall = MakeWall({0, 2});
    // Two lanes two wide cover -2 to 2. x 7 would give floor(7 / 2 + 1) = 4, which the wall clamps
    // to lane 1, and -7 ends up in lane 0. This differs from CubeObstacle, which ignores hits
    // outside its lanes.
    wall->OnHit(*PartAt(BlobType::Body, {7, 0, 0}));
    // Tier 2 takes 0.15 from a size of 1. The second hit is in the tier 0 lane and takes 0.05
    // more, leaving 0.8.
    EXPECT_NEAR(blob->Size(), 0.85f, 1e-5f);
    EXPECT_FALSE(wall->blockMaterials[1]->ActiveSelf());
    wall->OnHit(*PartAt(BlobType::Body, {-7, 0, 0}));
    EXPECT_NEAR(blob->Size(), 0.8f, 1e-5f);
}

TEST_F(MaterialTest, AnEmptyLaneSwitchesTheWholeWallOff) {
    // A value of -1 marks a gap. Its block stays in the list to keep the lane count right, but
    // shows no look.
    MaterialObstacle* wall = MakeWall({-1, 1});
    EXPECT_FALSE(wall->blockMaterials[0]->GetTransform().GetChild(0)->Owner().ActiveSelf());
    wall->OnHit(*PartAt(BlobType::Body, {-1, 0, 0}));
    // The wall has one trigger for its whole width, so passing through the gap also ends contact
    // with the solid lane beside it. That is no hit: neither the size nor the hited flag changes.
    EXPECT_FALSE(wall->boxCollider->Enabled());
    EXPECT_FLOAT_EQ(blob->Size(), 1);
    EXPECT_FALSE(wall->hited);
}

TEST_F(MaterialTest, AValueAboveTheTiersIsDrawnOnceAndKept) {
    std::set<int> drawn;
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        Random::Seed(seed);
        MaterialObstacle* wall = MakeWall({5, 1});
        const int tier = wall->values[0];
        ASSERT_GE(tier, 0);
        ASSERT_LE(tier, 2);
        drawn.insert(tier);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(wall->blockMaterials[0]->GetTransform().GetChild(j)->Owner().ActiveSelf(), j == tier);
        // The first Init wrote the drawn tier back into values, so a second one finds a valid tier
        // and must not draw again. Otherwise the look could change while the wall is in use.
        wall->Init();
        EXPECT_EQ(wall->values[0], tier);
        EXPECT_EQ(wall->values[1], 1);
        EXPECT_LE(MakeWall({3})->values[0], 2) << "3 is no tier either";
    }
    // With three equally likely tiers, 24 seeds would miss a given one with a chance of about
    // (2/3)^24, or 0.006 %.
    EXPECT_EQ(drawn, (std::set<int>{0, 1, 2})) << "every tier can be drawn";
}

TEST_F(MaterialTest, MinValueIsTheLowestTier) {
    MaterialObstacle* wall = MakeWall({2, 0, 1});
    EXPECT_EQ(wall->MinValue(), 0);
    // The list is changed without another Init, so MinValue has to work from the current values
    // and not from a stored result.
    wall->values = {2, 2};
    EXPECT_EQ(wall->MinValue(), 2);
    wall->values.clear();
    // An empty list has no minimum, and the agreed answer is 0.
    EXPECT_EQ(wall->MinValue(), 0);
}

TEST_F(ObstacleTest, KnockOffObstaclesKnockEveryTouchingPartOff) {
    struct Case {
        Jellomo::Element* obstacle;
        bool sounds;
    };
    auto* patrol = Make<PatrolObstacle>("Patrol");
    // The patrol and the spin animate a separate child, which must be set before Init starts the
    // motion.
    patrol->move = Object("Move", &patrol->Owner());
    auto* spin = Make<SpinObstacle>("Spin");
    spin->move = Object("Move", &spin->Owner());
    const Case cases[] = {{Make<Jellomo::SimpleObstacle>("Simple"), false},
                          {Make<BlockObstacle>("Block"), true},
                          {patrol, true},
                          {spin, true}};
    for (const Case& c : cases) {
        c.obstacle->Init();
        Audio::ClearPlayedLog();
        // The previous case knocked off this same leg and arm, so the blob's human form is set up
        // again before the next obstacle.
        blob->HumanMode();
        c.obstacle->OnHit(*Part(BlobType::LegLeft));
        c.obstacle->OnHit(*Part(BlobType::ArmRight));
        EXPECT_FALSE(Part(BlobType::LegLeft)->alive) << c.obstacle->TypeName();
        EXPECT_FALSE(Part(BlobType::ArmRight)->alive) << c.obstacle->TypeName();
        // One sound at full volume is expected for each of the two parts, except from
        // SimpleObstacle, which stays silent.
        EXPECT_EQ(Volumes("hit-01"), (c.sounds ? std::vector<float>{1, 1} : std::vector<float>{}))
            << c.obstacle->TypeName();
    }
}

TEST_F(ObstacleTest, ATrunkHitTakesTheArmsAndTheHead) {
    // The trunk itself survives its own hit, and so does the left leg, while the parts above are
    // lost.
    Make<Jellomo::SimpleObstacle>("Simple")->OnHit(*Part(BlobType::Body));
    EXPECT_TRUE(Part(BlobType::Body)->alive);
    EXPECT_FALSE(Part(BlobType::Head)->alive);
    EXPECT_FALSE(Part(BlobType::ArmLeft)->alive);
    EXPECT_FALSE(Part(BlobType::ArmRight)->alive);
    EXPECT_TRUE(Part(BlobType::LegLeft)->alive);
}

TEST_F(ObstacleTest, BreakObstacleKnocksOffOnlyTheFirstPartAndBurstsItsFragments) {
    auto* wall = Make<BreakObstacle>("Break");
    wall->Owner().AddComponent<BoxCollider>()->SetIsTrigger(true);
    for (int i = 0; i < 3; ++i) {
        SceneObject* fragment = Object("Fragment" + std::to_string(i), &wall->Owner(), {0, 0.5f * i, 0});
        fragment->AddComponent<BoxCollider>();
        wall->fragments.push_back(fragment);
    }
    wall->OnHit(*Part(BlobType::LegLeft));
    // The first leg has already broken the wall, so the second one goes through unharmed.
    wall->OnHit(*Part(BlobType::LegRight));
    EXPECT_FALSE(Part(BlobType::LegLeft)->alive);
    EXPECT_TRUE(Part(BlobType::LegRight)->alive);
    EXPECT_EQ(Knocks(), 1);
    std::vector<Collider*> colliders;
    wall->Owner().GetComponentsInChildren(colliders);
    // The search includes the wall's own object: one trigger plus three fragment colliders makes
    // 4. Each must be off, or flying fragments could still touch the blob.
    ASSERT_EQ(colliders.size(), 4u);
    for (Collider* c : colliders) EXPECT_FALSE(c->Enabled());

    // 1.1 s is a little longer than the 1 s flight, so the fragments have landed.
    Seconds(1.1f);
    for (auto& fragment : wall->fragments) {
        const Vec3 p = fragment->GetTransform().LocalPosition();
        const float k = math::Magnitude(Vec3(p.x, 0, p.z));
        EXPECT_LE(k, 5.0001f);
        // The fragments started at heights 0, 0.5 and 1 but must all land at y 0, so the hop ends
        // at the wall's base and not at the starting height.
        EXPECT_NEAR(p.y, 0, 1e-4f);
        EXPECT_NEAR(fragment->GetTransform().LocalScale().x, 0, 1e-4f);
    }
}

// Each fragment hops once, 2 or 3 high at half its 1 s flight, and lands up to 5 out.
TEST_F(ObstacleTest, BreakFragmentsHopOnceTwoOrThreeHigh) {
    std::set<int> heights;
    float farthest = 0;
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        Random::Seed(seed);
        auto* wall = Make<BreakObstacle>("Break");
        for (int i = 0; i < 3; ++i) wall->fragments.push_back(Object("Fragment" + std::to_string(i), &wall->Owner()));
        wall->OnHit(*Part(BlobType::LegLeft));
        std::vector<float> peak(wall->fragments.size(), 0), half(wall->fragments.size(), 0);
        // 60 frames make up the 1 s flight, so frame 30 is its middle and the last 6 leave room
        // for the landing.
        for (int frame = 1; frame <= 66; ++frame) {
            Frame();
            for (std::size_t i = 0; i < peak.size(); ++i) {
                const Transform& t = wall->fragments[i]->GetTransform();
                peak[i] = std::max(peak[i], t.LocalPosition().y);
                if (frame == 30) half[i] = t.LocalPosition().y;
                // The shrink waits half a second, then takes the other half.
                if (frame == 29) {
                    EXPECT_GT(t.LocalScale().x, 0.95f) << "frame " << frame;
                }
                if (frame == 45) {
                    EXPECT_LT(t.LocalScale().x, 0.9f) << "frame " << frame;
                    EXPECT_GT(t.LocalScale().x, 0.05f) << "frame " << frame;
                }
                if (frame == 30) {
                    EXPECT_GT(math::Angle(t.Rotation(), math::kIdentity), 1.f) << "fragments tumble";
                }
            }
        }
        for (std::size_t i = 0; i < peak.size(); ++i) {
            const int whole = static_cast<int>(std::lround(peak[i]));
            // The slack of 0.02 allows for the highest point being read from whole frames.
            EXPECT_NEAR(peak[i], static_cast<float>(whole), 0.02f) << "seed " << seed;
            EXPECT_TRUE(whole == 2 || whole == 3) << "a hop " << peak[i] << " high";
            EXPECT_NEAR(half[i], peak[i], 0.02f) << "one hop peaks at half the flight";
            heights.insert(whole);
            const Vec3 p = wall->fragments[i]->GetTransform().LocalPosition();
            farthest = std::max(farthest, math::Magnitude(Vec3(p.x, 0, p.z)));
        }
        blob->HumanMode();
    }
    // Both heights must turn up among the 18 fragments, so a constant hop would fail.
    EXPECT_EQ(heights, (std::set<int>{2, 3}));
    EXPECT_GT(farthest, 3.f) << "fragments fly 3 to 5 times a point of the unit circle out";
    EXPECT_LE(farthest, 5.0001f);
}

TEST_F(ObstacleTest, PatrolRunsBetweenItsPointsWithItsDelays) {
    auto* patrol = Make<PatrolObstacle>("Patrol");
    patrol->move = Object("Move", &patrol->Owner());
    patrol->start = {-2, 0, 0};
    patrol->end = {2, 0, 0};
    patrol->Init();
    Transform& t = patrol->move->GetTransform();
    EXPECT_EQ(t.LocalPosition(), Vec3(-2, 0, 0));
    // The checkpoints fit a 3 s round: 0.5 s wait, 1 s out, 0.5 s wait, 1 s back. They fall at
    // 0.45 s (still waiting), 1.55 s (at the end), 3.05 s (back at the start) and 4.05 s, which is
    // 0.55 s into the second trip out.
    Seconds(0.45f);
    EXPECT_FLOAT_EQ(t.LocalPosition().x, -2);  // waits its delay
    Seconds(1.1f);
    EXPECT_NEAR(t.LocalPosition().x, 2, 1e-3f);
    Seconds(1.5f);
    EXPECT_NEAR(t.LocalPosition().x, -2, 1e-3f);  // back, and round again
    Seconds(1);
    EXPECT_NEAR(t.LocalPosition().x, 0, 0.25f);
    EXPECT_TRUE(patrol->mySequence.IsActive());
}

TEST_F(ObstacleTest, RandomPatrolStartsAtItsEndWithADelayOfUpToHalfASecondMore) {
    // Both start outside what they look for: 1 is above the largest possible delay of 0.7, and 0
    // is the smallest.
    float shortest = 1, longest = 0;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        Random::Seed(seed);
        auto* patrol = Make<PatrolObstacle>("Patrol");
        patrol->move = Object("Move", &patrol->Owner());
        patrol->start = {-2, 0, 0};
        patrol->end = {2, 0, 0};
        // A draw of up to 0.5 either way makes 0.2 range from -0.3 to 0.7, and the part below 0 is
        // cut off.
        patrol->delay = 0.2f;
        patrol->random = true;
        patrol->Init();
        EXPECT_EQ(patrol->move->GetTransform().LocalPosition(), Vec3(2, 0, 0));
        EXPECT_GE(patrol->delay, 0);
        EXPECT_LE(patrol->delay, 0.7f);
        shortest = std::min(shortest, patrol->delay);
        longest = std::max(longest, patrol->delay);
    }
    // Half a second either way, and never below 0.
    EXPECT_EQ(shortest, 0);
    EXPECT_GT(longest, 0.5f);
}

TEST_F(ObstacleTest, PatrolManualValidatePutsItsMoverAtTheStart) {
    auto* patrol = Make<PatrolObstacle>("Patrol");
    patrol->move = Object("Move", &patrol->Owner(), {5, 0, 0});
    patrol->start = {-2, 1, 0};
    patrol->end = {2, 0, 0};
    // Init is not called here, so the mover has to leave (5, 0, 0) through ManualValidate alone.
    // The start's y of 1 shows that the whole vector is taken over.
    patrol->ManualValidate();
    EXPECT_EQ(patrol->move->GetTransform().LocalPosition(), Vec3(-2, 1, 0));
}

// The steps run under the ease, and the whole loop runs under it once more: with in-quad, a
// patrol 1 s each way is at sequence time 2·(t/2)² and, within its step, at the step's in-quad.
TEST_F(ObstacleTest, PatrolAndSpinRunTheirWholeLoopUnderTheirEaseToo) {
    struct Case {
        float seconds;
        float patrolX;  // from -2 to 2 and back
        float spinY;    // to 360 in 1 s
    };
    // At 0.5 s the patrol's sequence time is 2 · 0.25² = 0.125, and in-quad within the step gives
    // 0.015625, so x = -2 + 4 · 0.015625 = -1.9375. At 1.5 s the time is 1.125, which is 0.125
    // into the way back: 2 - 0.0625 = 1.9375. The spin's loop lasts 1 s: at 0.5 s it is at 0.25,
    // squared 0.0625, times 360 = 22.5°, and at 1.5 s it is at the same place in its second turn.
    const Case cases[] = {{0.5f, -1.9375f, 22.5f}, {1, -1, 360}, {1.5f, 1.9375f, 22.5f}};
    for (const Case& c : cases) {
        auto* patrol = Make<PatrolObstacle>("Patrol");
        patrol->move = Object("Move", &patrol->Owner());
        patrol->start = {-2, 0, 0};
        patrol->end = {2, 0, 0};
        // Without a delay the loop is exactly 2 s long, which the formula above depends on.
        patrol->delay = 0;
        patrol->ease = tween::Ease::InQuad;
        patrol->Init();
        auto* spin = Make<SpinObstacle>("Spin");
        spin->move = Object("Move", &spin->Owner());
        spin->end = {0, 360, 0};
        spin->ease = tween::Ease::InQuad;
        spin->Init();
        Seconds(c.seconds);
        EXPECT_NEAR(patrol->move->GetTransform().LocalPosition().x, c.patrolX, 0.02f) << c.seconds << " s";
        const float spun = spin->move->GetTransform().LocalEulerAngles().y;
        // Both angles are brought into one turn, so that a finished turn matches whether it reads
        // as 360 or as 0.
        EXPECT_NEAR(std::fmod(spun + 360, 360), std::fmod(c.spinY, 360), 0.5f) << c.seconds << " s";
        world.Destroy(&patrol->Owner());
        world.Destroy(&spin->Owner());
        Frame();
    }
}

TEST_F(ObstacleTest, SpinTurnsPast360DegreesAgainAndAgain) {
    auto* spin = Make<SpinObstacle>("Spin");
    spin->move = Object("Move", &spin->Owner());
    spin->end = {0, 360, 0};
    spin->Init();
    Seconds(0.5f);
    // At 360° a second one frame is 6°, so a tolerance of 8 allows the motion to be one frame off.
    EXPECT_NEAR(spin->move->GetTransform().LocalEulerAngles().y, 180, 8);
    Seconds(0.75f);
    EXPECT_NEAR(spin->move->GetTransform().LocalEulerAngles().y, 90, 8);
}

TEST_F(ObstacleTest, BlockObstacleAddsMissingCollidersAndResetsMismatchedFlags) {
    auto* blocks = Make<BlockObstacle>("Blocks");
    blocks->Owner().AddComponent<BoxCollider>();
    for (int i = 0; i < 3; ++i) blocks->blocks.push_back(Object("Block" + std::to_string(i), &blocks->Owner()));
    // Two flags for three blocks: the lists do not match, so Init drops the flags and fills in
    // false for each block. It also adds two colliders to the one already on the object.
    blocks->actives = {true, false};
    blocks->Init();
    ASSERT_EQ(blocks->colliders.size(), 3u);
    std::vector<BoxCollider*> own;
    blocks->Owner().GetComponents(own);
    EXPECT_EQ(own.size(), 3u);
    EXPECT_EQ(blocks->actives, (std::vector<bool>{false, false, false}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(blocks->blocks[i]->ActiveSelf());
        EXPECT_FALSE(blocks->colliders[i]->Enabled());
    }
    // With matching lengths the flags are kept, and block i and collider i follow flag i together.
    // The second Init must reuse the three colliders and not add more.
    blocks->actives = {true, false, true};
    blocks->Init();
    EXPECT_EQ(blocks->colliders.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(blocks->blocks[i]->ActiveSelf(), i != 1);
        EXPECT_EQ(blocks->colliders[i]->Enabled(), i != 1);
    }
}

TEST_F(ObstacleTest, ThePlaceholderKindReportsThatItHasNoBehaviour) {
    LogCapture capture;
    auto* placeholder = Make<Jellomo::Obstacle>("Obstacle");
    placeholder->Init();
    placeholder->OnHit(*Part(BlobType::LegLeft));
    // One error comes from Init and one from OnHit. The hit does nothing else, so the leg stays
    // on.
    EXPECT_EQ(capture.Count(LogLevel::Error, "Jellomo.Obstacle: The method or operation is not implemented."), 2);
    EXPECT_TRUE(Part(BlobType::LegLeft)->alive);
}

}  // namespace
}  // namespace jmtest
