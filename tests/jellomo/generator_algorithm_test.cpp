// The level generator's measures, its draws from the template lists, and the levels it builds:
// material passes, the fill up to the end of the piece, the layout and the closing jump pad.
#include "generator_fixture.h"
#include "support/CaseNames.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <map>
#include <set>

namespace gentest {
namespace {

// --- measures ---

struct Measures : GeneratorFixture {
    // Patterns measured live: below an active object.
    SceneObject* active = world.CreateObject("Live");
};

TEST_F(Measures, AGroupIsAsLongAsItsFarthestActiveMember) {
    // The result is the greatest distance, 7, not that of the last member, 5.
    GroupElement* group = Group("G", {3, 7, 5}, active);
    EXPECT_FLOAT_EQ(ElementAnalysis::GetElementLength(*group), 7);
    // The new member is the group's fourth child, hence index 3 below. At 12 it would set the
    // length if it were active.
    Single("Far", &group->Owner())->SetPosition(12);
    group->GetTransform().GetChild(3)->Owner().SetActive(false);
    EXPECT_FLOAT_EQ(ElementAnalysis::GetElementLength(*group), 7);
    group->SetPosition(50);  // the group's own distance is not a member's
    EXPECT_FLOAT_EQ(ElementAnalysis::GetElementLength(*group), 7);
    // Zero is the answer for a group without members, not a floor: with members at -4 and -2 the
    // farthest is -2, so a length can be negative.
    EXPECT_FLOAT_EQ(ElementAnalysis::GetElementLength(*Group("Empty", {}, active)), 0);
    EXPECT_FLOAT_EQ(ElementAnalysis::GetElementLength(*Group("Behind", {-4, -2}, active)), -2);
}

TEST_F(Measures, ASingleElementIsEightLongAndOffersNothingAndDemandsNothing) {
    Marker* single = Single("S", active);
    // A single's own distance plays no part in its length, which is the fixed 8 wherever it
    // stands.
    single->SetPosition(30);
    EXPECT_FLOAT_EQ(ElementAnalysis::GetElementLength(*single), 8);
    // The same tiers inside a group would ask for 2; demand and rescue are counted for groups
    // only.
    auto* wall = Object("LoneWall", active)->AddComponent<MaterialObstacle>();
    wall->values = {2, 2, 2};
    EXPECT_FLOAT_EQ(ElementAnalysis::GetTotalMinColor(*wall), 0);
    auto* pickup = Object("LonePickup", active)->AddComponent<BlobElement>();
    EXPECT_EQ(ElementAnalysis::GetRescueCount(*pickup), 0);
}

TEST_F(Measures, DemandSumsTheSmallestTierOfEveryActiveWall) {
    GroupElement* group = Group("G", {}, active);
    Wall(group->Owner(), {1, 1, 2});
    Wall(group->Owner(), {2, 2, 2}, 4);
    Wall(group->Owner(), {2, 2, 2}, 8)->Owner().SetActive(false);
    // {1, 1, 2} adds 1 and {2, 2, 2} adds 2. The switched-off wall would bring the sum to 5.
    EXPECT_FLOAT_EQ(ElementAnalysis::GetTotalMinColor(*group), 3);
    EXPECT_FLOAT_EQ(ElementAnalysis::GetElementLength(*group), 4);  // the inactive wall doesn't count
}

TEST_F(Measures, RescueCountsTheActivePickups) {
    GroupElement* group = Group("G", {}, active);
    Pickups(group->Owner(), 3);
    // Counting this inactive pickup would give 4.
    Object("Hidden", &group->Owner())->AddComponent<BlobElement>()->Owner().SetActive(false);
    EXPECT_EQ(ElementAnalysis::GetRescueCount(*group), 3);
}

// --- draws ---

struct LimitCase {
    int count;
    float difficulty;
    // The highest index a draw may give, itself included.
    int m;
};

class PickLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(PickLimits, RoundToTheNearestWithHalvesToEven) {
    EXPECT_EQ(ElementAnalysis::PickLimit(GetParam().count, GetParam().difficulty), GetParam().m);
}

// The limit is (count - 1) * difficulty, rounded. 4 * 0.125 = 0.5 goes down to 0 while 4 * 0.375 =
// 1.5 goes up to 2, which sets halves to even apart from halves up. Difficulty 1.5 gives 6 * 1.5 =
// 9, held at the last index, 6.
INSTANTIATE_TEST_SUITE_P(Table, PickLimits,
                         ::testing::Values(LimitCase{7, 0.5f, 3}, LimitCase{7, 0.25f, 2}, LimitCase{7, 0, 0},
                                           LimitCase{7, 1, 6}, LimitCase{5, 0.125f, 0}, LimitCase{5, 0.375f, 2},
                                           LimitCase{7, 1.5f, 6}, LimitCase{1, 0.9f, 0}),
                         CaseIndex());

struct Draws : GeneratorFixture {
    Draws() {
        // Only the block list is filled; the test for empty lists relies on the obstacle list
        // staying empty.
        for (int i = 0; i < 7; ++i) tool->blockPatterns.push_back(Group("Block" + std::to_string(i), {}));
    }
    // Indices drawn from the block list in many draws.
    std::set<int> Drawn(float difficulty) {
        std::set<int> seen;
        // If draws are even, the chance that 400 of them miss one of seven indices is (6/7)^400,
        // under 1e-26. The set can therefore be compared for equality, which catches an index
        // never drawn as well as one drawn too far.
        for (int k = 0; k < 400; ++k) {
            Element* e = tool->GetElement(ElementAnalysis::BLOCK, difficulty);
            // The drawn element is looked up by address, so GetElement has to return the template
            // itself and not a copy.
            for (std::size_t i = 0; i < tool->blockPatterns.size(); ++i)
                if (tool->blockPatterns[i].Get() == e) seen.insert(static_cast<int>(i));
        }
        return seen;
    }
};

TEST_F(Draws, ReachAsFarIntoTheListAsTheDifficultyAllows) {
    EXPECT_EQ(Drawn(0), (std::set<int>{0}));
    // 6 * 0.25 = 1.5 rounds to 2, and index 2 can be drawn too, which makes three candidates.
    EXPECT_EQ(Drawn(0.25f), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(Drawn(0.5f), (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(Drawn(1), (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(Draws, GiveNothingForAnotherListOrAnEmptyOne) {
    // 5 and -1 stand for no list at all, while OBSTACLE below is a real list with nothing in it.
    EXPECT_EQ(tool->GetElement(5, 0.5f), nullptr);
    EXPECT_EQ(tool->GetElement(-1, 0.5f), nullptr);
    EXPECT_EQ(tool->GetElement(ElementAnalysis::OBSTACLE, 0.5f), nullptr);
}

// --- levels ---

struct FillCase {
    float memberAt;  // the fill pattern's length
    float distance;  // ELEMENT_DISTANCE
    // Where the fill's copies are expected to start; the jump pad isn't listed.
    std::vector<float> positions;
};

// GeneratorFixture already is a gtest Test, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class Fill : public GeneratorFixture, public ::testing::WithParamInterface<FillCase> {};

// No material passes: the running total is the fill's alone.
TEST_P(Fill, StopsOnceTheTotalReachesLengthLess40AndDropsAnElementPastTheLength) {
    const FillCase& c = GetParam();
    tool->ELEMENT_DISTANCE = c.distance;
    // Members at 0 and memberAt make the pattern memberAt long and give each copy two markers,
    // which are counted at the end.
    FillWith(Group("Fill", {0, c.memberAt}));
    Level* level = tool->GenerateLevel(0.5f);
    ASSERT_NE(level, nullptr);
    RoadCreator::GroupPath* piece = Piece(*level);
    // The positions in the table are worked out for a piece of 200, where the fill stops at a
    // total of 160.
    ASSERT_FLOAT_EQ(piece->Length(), 200);

    std::vector<Element*> laid = LaidOut(*piece);
    // One more than the fill's copies, for the jump pad at the end.
    ASSERT_EQ(laid.size(), c.positions.size() + 1);
    for (std::size_t i = 0; i < c.positions.size(); ++i) {
        EXPECT_EQ(laid[i]->Owner().Name(), "Fill");
        EXPECT_FLOAT_EQ(laid[i]->LocalPosition(), c.positions[i]) << i;
    }
    world.Frame(1 / 60.f);
    std::vector<Marker*> markers;
    world.FindAll(markers);
    EXPECT_EQ(markers.size(), 2 * c.positions.size()) << "a dropped copy is gone by the end of the frame";
}

// Copies start at 20 and step by length plus distance. With steps of 37, four copies total 148,
// short of 160, so a fifth goes in at 20 + 4 * 37 = 168. With steps of 5 it takes 32 copies to
// reach 160, the last at 20 + 31 * 5 = 175.
INSTANTIATE_TEST_SUITE_P(Table, Fill,
                         ::testing::Values(FillCase{35, 5, {20, 60, 100, 140}},      // totals 40 ... 160: stops at 160
                                           FillCase{65, 5, {20, 90}},                // 70, 140, then 210 > 200: dropped
                                           FillCase{35, 2, {20, 57, 94, 131, 168}},  // 37 ... 185
                                           FillCase{0, 5, {20,  25,  30,  35,  40,  45,  50,  55,  60,  65,  70,
                                                           75,  80,  85,  90,  95,  100, 105, 110, 115, 120, 125,
                                                           130, 135, 140, 145, 150, 155, 160, 165, 170, 175}}),
                         CaseIndex());

// The fill draws blocks, obstacles and singles 30 : 30 : 40 and never a pickup pattern or a wall.
TEST_F(GeneratorFixture, FillDrawsBlocksObstaclesAndSinglesByTheirWeightsAndNoPickupsOrWalls) {
    // The patterns here are 0 long and take just the distance of 5, so a level holds about 1460 /
    // 5 = 292 of them. Six levels give some 1700 fill draws, well over the 1000 asked for below.
    tool->groupPaths = {Road(1500)};
    tool->blockPatterns = {Group("Block", {})};
    tool->obstaclePatterns = {Group("Obstacle", {})};
    tool->singlePatterns = {Group("Single", {})};
    GroupElement* walls = Group("Walls", {});
    Wall(walls->Owner(), {0, 0});  // asks for no pickups
    tool->colorPatterns = {walls};
    GroupElement* pickups = Group("Pickups", {});
    Pickups(pickups->Owner(), 1);
    tool->babyPatterns = {pickups};

    std::map<std::string, int> drawn;
    int fills = 0;
    for (int level = 0; level < 6; ++level) {
        Level* made = tool->GenerateLevel(0.5f);
        ASSERT_NE(made, nullptr);
        int passes = 0;
        for (const std::string& name : Names(LaidOut(*Piece(*made)))) {
            ++drawn[name];
            passes += name == "Walls";
            fills += name == "Block" || name == "Obstacle" || name == "Single";
        }
        EXPECT_GE(passes, 2);
        EXPECT_LE(passes, 5);
        // The level is removed and a frame run, so the next one is built in a world without it.
        world.Destroy(&made->Owner());
        world.Frame(1 / 60.f);
    }
    EXPECT_EQ(drawn["Pickups"], 0);
    ASSERT_GT(fills, 1000);
    const float share[] = {static_cast<float>(drawn["Block"]) / static_cast<float>(fills),
                           static_cast<float>(drawn["Obstacle"]) / static_cast<float>(fills),
                           static_cast<float>(drawn["Single"]) / static_cast<float>(fills)};
    // With about 1700 draws a share's standard deviation is near 0.012, so 0.04 allows for more
    // than three of them. An even split would still fail, with singles at 0.333 instead of 0.4.
    EXPECT_NEAR(share[0], 0.3f, 0.04f);
    EXPECT_NEAR(share[1], 0.3f, 0.04f);
    EXPECT_NEAR(share[2], 0.4f, 0.04f);
}

TEST_F(GeneratorFixture, SingleElementsCountEightPlusTheElementDistance) {
    GroupElement* shortGroup = Group("Short", {0, 3});
    // The group is 3 long and takes 3 + 5 = 8 of road; a single takes 8 + 5 = 13, so each gap
    // tells which kind stands before it.
    tool->blockPatterns = {shortGroup};
    tool->obstaclePatterns = {shortGroup};
    tool->singlePatterns = {Single("Single")};
    Level* level = tool->GenerateLevel(1);
    ASSERT_NE(level, nullptr);
    std::vector<Element*> laid = LaidOut(*Piece(*level));
    laid.pop_back();  // the jump pad
    ASSERT_FALSE(laid.empty());
    int singles = 0;
    float total = 0;
    for (std::size_t i = 0; i + 1 < laid.size(); ++i) {
        const bool single = laid[i]->Owner().Name() == "Single";
        singles += single;
        EXPECT_FLOAT_EQ(laid[i + 1]->LocalPosition() - laid[i]->LocalPosition(), single ? 13 : 8) << i;
    }
    // The last pattern has no follower to measure a gap to, so the total is summed apart from the
    // loop above, over all of them.
    for (Element* e : laid) total += e->Owner().Name() == "Single" ? 13 : 8;
    // Without one single drawn, the gaps of 13 would have gone untested.
    EXPECT_GT(singles, 0);
    EXPECT_GE(total, 160);
    EXPECT_LE(total, 200);
    EXPECT_FLOAT_EQ(laid.front()->LocalPosition(), ElementAnalysis::LAYOUT_START);
}

struct DemandCase {
    int pickupsPerPattern;
    int patternsPerWall;
};

class Demand : public GeneratorFixture, public ::testing::WithParamInterface<DemandCase> {};

// A piece 40 long leaves no room to fill: the level holds the material passes alone.
TEST_P(Demand, PickupPatternsGoInFrontOfTheirWallUntilTheyCoverItsSmallestTiers) {
    tool->groupPaths = {Road(40)};
    GroupElement* walls = Group("Walls", {});
    // The two walls ask for 1 and 2, so each pass has to bring 3 pickups.
    Wall(walls->Owner(), {1, 1, 2});
    Wall(walls->Owner(), {2, 2, 2}, 4);
    tool->colorPatterns = {walls};
    GroupElement* pickups = Group("Pickups", {});
    Pickups(pickups->Owner(), GetParam().pickupsPerPattern);
    tool->babyPatterns = {pickups};

    Level* level = tool->GenerateLevel(0.5f);
    ASSERT_NE(level, nullptr);
    std::vector<std::string> names = Names(LaidOut(*Piece(*level)));
    ASSERT_EQ(names.back(), "MegaKicker");
    names.pop_back();
    // A pass is its pickup patterns and then the wall pattern. With 2 pickups per pattern it is
    // Pickups, Pickups, Walls, so each third name is a wall and the number of names divides by 3.
    const std::size_t pass = static_cast<std::size_t>(GetParam().patternsPerWall) + 1;
    ASSERT_EQ(names.size() % pass, 0u);
    const std::size_t passes = names.size() / pass;
    EXPECT_GE(passes, 2u);
    EXPECT_LE(passes, 5u);
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], i % pass == pass - 1 ? "Walls" : "Pickups") << i;
}

// The number of patterns is the demand of 3 divided by the pickups in one, rounded up: 3, 2, 1 and
// 1.
INSTANTIATE_TEST_SUITE_P(Table, Demand,
                         ::testing::Values(DemandCase{1, 3}, DemandCase{2, 2}, DemandCase{3, 1}, DemandCase{5, 1}),
                         CaseIndex());

TEST_F(GeneratorFixture, AWallWithoutDemandGetsNoPickups) {
    tool->groupPaths = {Road(40)};
    GroupElement* walls = Group("Walls", {});
    // One lane at tier 0 makes the smallest tier 0, whatever the other lanes ask for.
    Wall(walls->Owner(), {0, 1, 1});
    tool->colorPatterns = {walls};
    GroupElement* pickups = Group("Pickups", {});
    Pickups(pickups->Owner(), 1);
    tool->babyPatterns = {pickups};
    Level* level = tool->GenerateLevel(0.5f);
    ASSERT_NE(level, nullptr);
    for (const std::string& name : Names(LaidOut(*Piece(*level)))) EXPECT_NE(name, "Pickups");
}

TEST_F(GeneratorFixture, PickupPatternsWithoutPickupsEndTheDrawWithAnError) {
    tool->groupPaths = {Road(40)};
    GroupElement* walls = Group("Walls", {});
    Wall(walls->Owner(), {1, 1, 1});
    tool->colorPatterns = {walls};
    // Its one member is a plain marker, so a draw adds no pickups and the demand of 1 is never
    // met.
    tool->babyPatterns = {Group("Empty", {2})};
    LogCapture log;
    Level* level = tool->GenerateLevel(0.5f);
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(log.ContainsText("no pickup pattern covers"));
    const std::vector<std::string> names = Names(LaidOut(*Piece(*level)));
    const auto passes = std::count(names.begin(), names.end(), "Walls");
    EXPECT_GE(passes, 2);
    // The draw for each wall gives up after MAX_RESCUE_DRAWS patterns. Those already drawn stay in
    // the level, and the wall still follows.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Empty"), passes * ElementAnalysis::MAX_RESCUE_DRAWS);
}

TEST_F(GeneratorFixture, TheLevelStartsWithItsPieceAndEndsItWithTheJumpPad) {
    Level* previous = tool->levelTemplate.Get();
    Object("Scenery", &previous->Owner());  // a child the template already has
    FillWith(Group("Fill", {0, 10}));
    Level* level = tool->GenerateLevel(0.3f);
    ASSERT_NE(level, nullptr);
    RoadCreator::GroupPath* piece = Piece(*level);
    // The piece has to go in ahead of the child the template brought along, not after it.
    EXPECT_EQ(&level->GetTransform().GetChild(0)->Owner(), &piece->Owner());
    ASSERT_EQ(level->LevelParts().size(), 1u);
    EXPECT_EQ(level->LevelParts()[0].Get(), piece);
    EXPECT_TRUE(piece->Initialized);

    std::vector<Element*> laid = LaidOut(*piece);
    Element* pad = laid.back();
    EXPECT_NE(dynamic_cast<Kicker*>(pad), nullptr);
    EXPECT_FLOAT_EQ(pad->LocalPosition(), 200 - 0.1f);
    // Elements stand where the piece puts them.
    for (Element* e : {laid.front(), pad})
        EXPECT_LT(math::Distance(e->GetTransform().Position(), piece->GetPointAtTime(e->Position() / 200)), 1e-4f);
    // The comparison above takes both points from the same run and could agree on a wrong place;
    // this fixed z can't.
    EXPECT_NEAR(laid.front()->GetTransform().Position().z, 19.95f, 1e-4f);
}

TEST_F(GeneratorFixture, WithoutALevelOrRoadTemplateNothingIsBuilt) {
    tool->groupPaths.clear();
    LogCapture log;
    EXPECT_EQ(tool->GenerateLevel(0.5f), nullptr);
    EXPECT_TRUE(log.ContainsText("road template"));
    std::vector<Level*> levels;
    world.FindAll(levels);
    // The failed build may leave no level behind in the world.
    EXPECT_TRUE(levels.empty());
}

TEST_F(GeneratorFixture, EmptyFillListsStopTheFill) {
    LogCapture log;
    Level* level = tool->GenerateLevel(0.5f);
    ASSERT_NE(level, nullptr);
    // A draw from an empty list adds nothing to the total, so the fill has to stop by itself
    // instead of waiting for the total to reach 160. The level is still finished and returned.
    EXPECT_TRUE(log.ContainsText("empty"));
    EXPECT_EQ(LaidOut(*Piece(*level)).size(), 1u);  // the jump pad alone
}

}  // namespace
}  // namespace gentest
