// The hand-made levels as the game builds them: chained parts, placed elements, scenery, and the
// shared finish line and bonus stretch.
#include "LevelsFixture.h"

#include "framework/Jellomo.h"
#include "jellomo/Blob.h"
#include "jellomo/elements/BonusCoinElement.h"
#include "jellomo/elements/GateElement.h"

#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"

#include <set>

namespace levelstest {
namespace {

// Builds hand-made levels from their real templates and checks the resulting object tree, without
// running a frame of play. One parameterised suite checks chaining, air lines, element placement
// and scenery on a freshly built level per case, so the cases share no state. The plain tests
// build their own levels to compare them with one another, or to look closely at the finish line
// and the bonus stretch. Most checks walk the list from Parts() and search below a part for
// components, then compare positions in world space or in the part's own space, where z runs along
// the part.
constexpr float kTolerance = 1e-3f;

// Every element kind the levels show, behaviour and all; the two placeholder kinds (Obstacle,
// Item) only report that they have no behaviour, so no level uses them.
const std::set<std::string> kElementKinds = {
    "Jellomo.SimpleObstacle", "Jellomo.BlockObstacle", "Jellomo.PatrolObstacle",   "Jellomo.SpinObstacle",
    "Jellomo.BreakObstacle",  "Jellomo.BoxObstacle",   "Jellomo.CubeObstacle",     "Jellomo.MaterialObstacle",
    "Jellomo.CoinElement",    "Jellomo.KeyElement",    "Jellomo.BonusCoinElement", "Jellomo.GateElement",
    "Jellomo.SpeedUp",        "Jellomo.Kicker",        "Jellomo.Springs",          "Jellomo.MegaKicker",
    "Jellomo.BlobElement",    "Jellomo.GroupElement",
};

// Compares by straight-line distance, so one bound covers all three axes together. A mismatch is
// not fatal: the calling loop goes on, and the text in what tells which part or element was off.
void ExpectNear(Vec3 a, Vec3 b, const std::string& what) {
    EXPECT_LT(math::Distance(a, b), kTolerance)
        << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// Inactive objects are included by default because scenery holders from the third part on and the
// bonus balloons are inactive in a freshly built level; a search for active objects alone would
// miss them.
template <class T>
std::vector<T*> Below(const LevelPart& part, bool includeInactive = true) {
    std::vector<T*> out;
    part.Owner().GetComponentsInChildren(out, includeInactive);
    return out;
}

// Counts by the layer of the element's own object, not by its type, so a new kind of obstacle is
// counted once it is on that layer. Inactive elements count too. Each comparison adds 0 or 1.
int ObstacleCount(const BuiltLevel& built) {
    std::vector<Jellomo::Element*> elements;
    built.level->Owner().GetComponentsInChildren(elements, true);
    int n = 0;
    for (const Jellomo::Element* e : elements) n += e->Owner().Layer() == Jellomo::GameConstanst::Obstacle;
    return n;
}

class EveryLevel : public ::testing::TestWithParam<int> {
protected:
    // Built anew for each test case with the default seed of 1, so random draws made while
    // building start from the same state each time. The level pointer stays null if the template
    // can't be loaded or its root has no Level.
    BuiltLevel built{LevelResource(GetParam())};
};

TEST_P(EveryLevel, ChainsItsPartsEndToEndAndEndsWithTheFinishLine) {
    // Parts() dereferences the level pointer unchecked, so a failed build has to end the test
    // here.
    ASSERT_NE(built.level, nullptr);
    const std::vector<LevelPart*> parts = built.Parts();
    ASSERT_GE(parts.size(), 3u);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        LevelPart* part = parts[i];
        const std::string what = part->Owner().Name();
        EXPECT_GT(part->Length(), 0) << what;
        // The links must mirror the list order in both directions, with null at the two open ends:
        // of three parts, the first has no Backward and the last has no Next.
        EXPECT_EQ(part->Next.Get(), i + 1 < parts.size() ? parts[i + 1] : nullptr) << what;
        EXPECT_EQ(part->Backward.Get(), i > 0 ? parts[i - 1] : nullptr) << what;
        if (i == 0) continue;
        LevelPart* back = parts[i - 1];
        ExpectNear(part->GetTransform().Position(), back->EndPoint(), what + " starts where the part before ends");
        ExpectNear(part->GetTransform().Forward(), back->OutDirection(), what + " faces on");
        // The runner's path is continuous across the seam.
        ExpectNear(part->GetPointAtTime(0), back->GetPointAtTime(1),
                   what + " picks the runner up where the part before left it");
    }
    EXPECT_EQ(parts.front()->TypeName(), RoadCreator::GroupPath::kTypeName);
    EXPECT_EQ(parts.back()->TypeName(), Jellomo::FinishLine::kTypeName);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        EXPECT_NE(parts[i]->TypeName(), Jellomo::FinishLine::kTypeName) << "only the appended finish line";

    // The level's length leaves out the finish line but takes in the other parts, a bonus stretch
    // included. Parts of 90 and 60 before a finish line of 40 must give 150.
    float counted = 0;
    for (const LevelPart* part : parts)
        if (part->TypeName() != Jellomo::FinishLine::kTypeName) counted += part->Length();
    EXPECT_FLOAT_EQ(built.level->Length(), counted);
}

TEST_P(EveryLevel, AirLinesFlyBetweenRoadPieces) {
    const std::vector<LevelPart*> parts = built.Parts();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i]->TypeName() != Jellomo::AirLine::kTypeName) continue;
        // Has to be fatal: with i at 0 the unsigned i - 1 below would wrap round and index far
        // outside the list.
        ASSERT_TRUE(i > 0 && i + 1 < parts.size());
        EXPECT_EQ(parts[i - 1]->TypeName(), RoadCreator::GroupPath::kTypeName);
        EXPECT_EQ(parts[i + 1]->TypeName(), RoadCreator::GroupPath::kTypeName);
        // Pickups hang along the arc above the gap, within its ends.
        for (Jellomo::Element* e : Below<Jellomo::Element>(*parts[i])) {
            // Measured in the part's own space, so the bounds hold whichever way the chain has
            // turned by then.
            const Vec3 local = parts[i]->GetTransform().InverseTransformPoint(e->GetTransform().Position());
            EXPECT_GT(local.z, 0);
            EXPECT_LT(local.z, parts[i]->Length());
            EXPECT_GT(local.y, 0) << e->Owner().Name() << " hangs above the road's level";
        }
    }
}

TEST_P(EveryLevel, PlacesEveryRoadElementOnItsPiece) {
    for (LevelPart* part : built.Parts()) {
        auto* road = dynamic_cast<RoadCreator::GroupPath*>(part);
        if (!road) continue;
        EXPECT_TRUE(road->Initialized);
        EXPECT_GE(road->points.size(), 2u);
        // Passing false leaves inactive elements out, so a road must have at least one active
        // element.
        const auto elements = Below<Jellomo::Element>(*road, false);
        EXPECT_FALSE(elements.empty()) << road->Owner().Name();
        for (Jellomo::Element* e : elements) {
            const std::string what = road->Owner().Name() + "/" + e->Owner().Name();
            if (e->Group()) {
                EXPECT_EQ(e->GroupPath(), road) << what;
            }
            EXPECT_GE(e->Position(), 0) << what;
            EXPECT_LE(e->Position(), road->Length()) << what << " lies beyond the piece";
            // Position() is a distance along the piece while GetPointAtTime takes a fraction from
            // 0 to 1, hence the division: an element at 15 on a road of 90 is expected at 15 / 90,
            // about 0.167. The two bounds above keep that fraction in range.
            ExpectNear(e->GetTransform().Position(), road->GetPointAtTime(e->Position() / road->Length()), what);
        }
    }
}

TEST_P(EveryLevel, ShowsTheLevelThemeInEveryHolderAndOnlyNearTheStart) {
    const std::vector<LevelPart*> parts = built.Parts();
    const int theme = static_cast<int>(built.level->theme);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto holders = Below<EnvironmentPart>(*parts[i]);
        if (parts[i]->TypeName() == RoadCreator::GroupPath::kTypeName) {
            EXPECT_FALSE(holders.empty()) << parts[i]->Owner().Name() << " has scenery";
        }
        for (const EnvironmentPart* holder : holders) {
            // Fatal because the loop below indexes five themes. With theme 2 their active flags
            // must read false, false, true, false, false, yet the hidden ones must have content as
            // well.
            ASSERT_EQ(holder->themes.size(), 5u);
            for (int t = 0; t < 5; ++t) {
                ASSERT_TRUE(holder->themes[t]) << parts[i]->Owner().Name();
                EXPECT_EQ(holder->themes[t]->ActiveSelf(), t == theme);
                EXPECT_GT(holder->themes[t]->GetTransform().ChildCount(), 0);
            }
            // Looks at the holder's own flag: those on parts 0 and 1 start switched on, those
            // further along start switched off.
            EXPECT_EQ(holder->Owner().ActiveSelf(), i < 2);
        }
    }
}

// The end of Range is exclusive, so the + 1 brings in the last level.
INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(1, kLevelCount + 1),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

TEST(Levels, TogetherUseEveryElementKindCurvesAnAirLineAndABonusStretch) {
    std::set<std::string> kinds;
    std::set<std::string> parts;
    int curved = 0;
    for (int n = 1; n <= kLevelCount; ++n) {
        BuiltLevel built(LevelResource(n));
        ASSERT_NE(built.level, nullptr) << n;
        std::vector<Jellomo::Element*> elements;
        built.level->Owner().GetComponentsInChildren(elements, true);
        for (const Jellomo::Element* e : elements) kinds.insert(std::string(e->TypeName()));
        for (LevelPart* part : built.Parts()) {
            parts.insert(std::string(part->TypeName()));
            // A road counts as curved from three points up, whatever their positions, since two
            // points can only make a straight line.
            if (auto* road = dynamic_cast<RoadCreator::GroupPath*>(part)) curved += road->points.size() >= 3;
        }
    }
    // One-way check over all levels together: a single level may lack a kind, and a kind missing
    // from the list doesn't fail here.
    for (const std::string& kind : kElementKinds) EXPECT_TRUE(kinds.count(kind)) << kind << " is in no level";
    EXPECT_TRUE(parts.count(std::string(Jellomo::AirLine::kTypeName)));
    EXPECT_TRUE(parts.count(std::string(Jellomo::FinishLinePlus::kTypeName)));
    EXPECT_GE(curved, 5);
}

// Ties pass, so a level may match the one before it in length or obstacles but not fall below it.
// The lengths compared exclude the finish line.
TEST(Levels, GrowLongerAndHarderFromTheFirst) {
    float previousLength = 0;
    int previousObstacles = 0;
    for (int n = 1; n <= kLevelCount; ++n) {
        BuiltLevel built(LevelResource(n));
        ASSERT_NE(built.level, nullptr);
        EXPECT_GE(built.level->Length(), previousLength) << "Level" << n;
        EXPECT_GE(ObstacleCount(built), previousObstacles) << "Level" << n;
        previousLength = built.level->Length();
        previousObstacles = ObstacleCount(built);
    }
    BuiltLevel first(LevelResource(1));
    EXPECT_LE(ObstacleCount(first), 2);
    EXPECT_LE(first.level->Length(), 200);
}

TEST(FinishLine, HasTenGatesAndAWinTriggerTheRunnerTouches) {
    BuiltLevel built(LevelResource(1));
    auto* finish = dynamic_cast<Jellomo::FinishLine*>(built.Parts().back());
    ASSERT_NE(finish, nullptr);
    ASSERT_EQ(finish->Elements().size(), 10u);
    // These bounds also keep the index of the last gate in use, Amount() - 1, between 4 and 8,
    // inside the ten gates.
    EXPECT_GE(finish->Amount(), 5);
    EXPECT_LE(finish->Amount(), 9);
    for (std::size_t i = 0; i < finish->Elements().size(); ++i) {
        const Jellomo::GateElement* gate = finish->Elements()[i].Get();
        ASSERT_NE(gate, nullptr);
        const Vec3 local = finish->GetTransform().InverseTransformPoint(gate->GetTransform().Position());
        EXPECT_GT(local.z, 0);
        EXPECT_LT(local.z, finish->Length());
    }

    SceneObject* trigger = finish->winTrigger.Get();
    ASSERT_NE(trigger, nullptr);
    auto* win = trigger->GetComponent<Jellomo::WinTrigger>();
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->playerLayer, Jellomo::GameConstanst::Player);
    auto* box = trigger->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsTrigger());
    // Spans the whole corridor, wherever the runner steers, at the last gate in use.
    EXPECT_GE(box->Size().x, 4 * finish->Width);
    const Jellomo::GateElement* last = finish->Elements()[finish->Amount() - 1].Get();
    ExpectNear(trigger->GetTransform().Position(), last->GetTransform().Position(), "win trigger");
}

TEST(BonusStretch, ListsItsBalloonsWhichWaitHiddenUntilTheRunnerComes) {
    BuiltLevel built(LevelResource(kLevelCount));
    Jellomo::FinishLinePlus* stretch = nullptr;
    for (LevelPart* part : built.Parts())
        if (auto* p = dynamic_cast<Jellomo::FinishLinePlus*>(part)) stretch = p;
    ASSERT_NE(stretch, nullptr);
    // The search must include inactive objects, as the balloons are expected to be hidden. The
    // stretch's own list must then hold the same balloons in the order the search returns them, so
    // the sizes are matched before the two are compared by index.
    const auto balloons = Below<Jellomo::BonusCoinElement>(*stretch);
    ASSERT_GE(balloons.size(), 5u);
    ASSERT_EQ(stretch->bonusElements.size(), balloons.size());
    for (std::size_t i = 0; i < balloons.size(); ++i) {
        EXPECT_EQ(stretch->bonusElements[i].Get(), balloons[i]);
        EXPECT_FALSE(balloons[i]->Owner().ActiveSelf());
        const Vec3 local = stretch->GetTransform().InverseTransformPoint(balloons[i]->GetTransform().Position());
        EXPECT_LT(std::fabs(local.x), 2.8f) << "within the runner's reach";
        EXPECT_LT(local.z, stretch->Length());
    }
    EXPECT_EQ(stretch->Next->TypeName(), Jellomo::FinishLine::kTypeName);
}

}  // namespace
}  // namespace levelstest
