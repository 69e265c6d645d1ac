// The stored stilt levels: what `level generate --game stilt` makes of the authoring templates,
// byte for byte; what they hold; and whole runs of each, won by the bot and lost by a player who
// takes the worst of every row.
#include "LevelsFixture.h"

#include "stiltano/AutoPlay.h"
#include "stiltano/FinishLine.h"
#include "stiltano/Formula.h"
#include "stiltano/Gameplay.h"
#include "stiltano/Items.h"
#include "stiltano/PlayerController.h"
#include "stiltano/tools/GenerateLevels.h"
#include "stiltano/tools/LevelInspect.h"
#include "track/Road.h"

#include "engine/core/Content.h"
#include "engine/storage/Json.h"

#include "support/ScratchContent.h"

#include <fstream>
#include <sstream>

namespace levelstest {
namespace {

namespace fs = std::filesystem;

constexpr int kStiltLevels = 15;

std::string StiltLevel(int n) { return "StiltLevels/Level" + std::to_string(n); }

// Counts upwards from Level1 and stops at the first gap, so files 1, 2 and 4 give 2.
int StoredStiltLevels() {
    int n = 0;
    while (fs::exists(content::ResourceFile(StiltLevel(n + 1), "json"))) ++n;
    return n;
}

// A stilt level template built in a world of its own, its road built as a run builds it.
struct BuiltStiltLevel {
    explicit BuiltStiltLevel(int n) {
        RegisterAllComponents();
        app::ClearRunReports();
        twinrun::RegisterGames();
        const assets::Prefab* prefab = assets::Resources::LoadPrefab(StiltLevel(n));
        root = prefab ? assets::Instantiate(*prefab) : nullptr;
        road = root ? root->GetComponentInChildren<RoadCreatorST::Road>() : nullptr;
        if (road) road->Init();
    }
    template <class T>
    int Count() const {
        std::vector<T*> found;
        root->GetComponentsInChildren(found, true);
        return static_cast<int>(found.size());
    }
    World world;
    SceneObject* root = nullptr;
    RoadCreatorST::Road* road = nullptr;
};

TEST(StiltLevels, FifteenAreStoredEachWithItsRoadRunnerAndFinish) {
    // Because the count stops at a gap, this also proves that levels 1 to 15 are all present.
    ASSERT_GE(StoredStiltLevels(), kStiltLevels);
    for (int n = 1; n <= kStiltLevels; ++n) {
        SCOPED_TRACE(n);
        BuiltStiltLevel level(n);
        ASSERT_NE(level.road, nullptr);
        EXPECT_GE(level.road->RoadParts().size(), 3u);
        EXPECT_EQ(level.Count<Stiltano::PlayerController>(), 1);
        EXPECT_EQ(level.Count<Stiltano::PlayerLoader>(), 1);
        EXPECT_EQ(level.Count<Stiltano::FinishLine>(), 1);
    }
}

// Together the levels use every item kind; some road pieces curve; later levels are longer and
// hold more hazards.
TEST(StiltLevels, UseEveryItemKindCurvedRoadAndGrowHarder) {
    std::map<std::string, int> kinds;
    int curved = 0;
    std::vector<int> hazards;
    std::vector<float> lengths;
    for (int n = 1; n <= kStiltLevels; ++n) {
        BuiltStiltLevel level(n);
        ASSERT_NE(level.road, nullptr) << n;
        kinds["TallGate"] += level.Count<Stiltano::TallGate>();
        kinds["WeightGate"] += level.Count<Stiltano::WeightGate>();
        kinds["Scaler"] += level.Count<Stiltano::Scaler>();
        kinds["Bomb"] += level.Count<Stiltano::Bomb>();
        kinds["Cutter"] += level.Count<Stiltano::Cutter>();
        kinds["Barrier"] += level.Count<Stiltano::Barrier>();
        kinds["Gem"] += level.Count<Stiltano::Gem>();
        kinds["Kicker"] += level.Count<Stiltano::Kicker>();
        kinds["Spin"] += level.Count<Stiltano::Spin>();
        kinds["Patrol"] += level.Count<Stiltano::Patrol>();
        hazards.push_back(level.Count<Stiltano::Bomb>() + level.Count<Stiltano::Cutter>() +
                          level.Count<Stiltano::Barrier>());
        lengths.push_back(level.road->Length);
        for (RoadCreatorST::RoadPart* part : level.road->RoadParts()) {
            const auto* solid = dynamic_cast<RoadCreatorST::SolidRoad*>(part);
            ASSERT_NE(solid, nullptr);
            const auto& line = solid->Line().evenlySpacedPoints;
            bool bends = false;
            for (std::size_t i = 2; i < line.size(); ++i)
                bends |= glm::length(glm::cross(line[i] - line[i - 1], line[i - 1] - line[i - 2])) > 1e-4f;
            curved += bends;
        }
    }
    for (const auto& [kind, count] : kinds) EXPECT_GT(count, 0) << kind;
    EXPECT_GE(curved, 5);
    EXPECT_GT(lengths.back(), lengths.front() + 50);
    EXPECT_GT(hazards.back(), hazards.front());
    int earlyHazards = 0, lateHazards = 0;
    for (int i = 0; i < 5; ++i)
        earlyHazards += hazards[static_cast<std::size_t>(i)],
            lateHazards += hazards[static_cast<std::size_t>(kStiltLevels - 1 - i)];
    EXPECT_GT(lateHazards, earlyHazards);
}

// How far along the road an item's trigger reaches: its far edge, or for a part a Spin turns about
// the road's up axis, the pivot plus the part's farthest corner from it.
float Reach(const Collider& c) {
    const ColliderShape shape = c.Shape();
    const Vec3 centre = c.ShapePosition();
    const float half = shape.kind == ColliderShape::Kind::Box ? shape.halfExtents.z : shape.radius;
    for (const Transform* t = &c.GetTransform(); t; t = t->Parent()) {
        const auto* spin = t->Owner().GetComponent<Stiltano::Spin>();
        if (!spin || !spin->move || !c.GetTransform().IsChildOf(spin->move->GetTransform()) || spin->end.y == 0)
            continue;
        const Vec3 pivot = spin->move->GetTransform().Position();
        const float corner = shape.kind == ColliderShape::Kind::Box
                                 ? std::hypot(shape.halfExtents.x, shape.halfExtents.z)
                                 : shape.radius;
        return pivot.z + std::hypot(centre.x - pivot.x, centre.z - pivot.z) + corner;
    }
    return centre.z + half;
}

// The last 14 units before the finish line hold nothing that takes away, only the final gates (and
// gems): a runner a hazard kills has done dying before it meets them, let alone the finish.
TEST(StiltLevels, TheLastStretchBeforeTheFinishHoldsNothingThatTakesAway) {
    for (int n = 1; n <= kStiltLevels; ++n) {
        SCOPED_TRACE(n);
        BuiltStiltLevel level(n);
        const auto* finish = level.root->GetComponentInChildren<Stiltano::FinishLine>();
        ASSERT_NE(finish, nullptr);
        const float clearFrom = finish->GetTransform().Position().z - 14;
        std::vector<Collider*> colliders;
        level.root->GetTransform().Find("Items")->Owner().GetComponentsInChildren(colliders, true);
        int inStretch = 0;
        for (const Collider* c : colliders) {
            if (!c->IsTrigger()) continue;
            const SceneObject& o = c->Owner();
            const auto* gate = o.GetComponent<Stiltano::FormulaGate>();
            const bool harmful = o.GetComponent<Stiltano::Bomb>() || o.GetComponent<Stiltano::Cutter>() ||
                                 o.GetComponent<Stiltano::Barrier>() ||
                                 (gate && Stiltano::formula::IsShrinking(gate->calculation));
            if (harmful) {
                EXPECT_LE(Reach(*c), clearFrom) << o.Name();
            } else if (c->ShapePosition().z > clearFrom) {
                EXPECT_TRUE(gate || o.GetComponent<Stiltano::Gem>()) << o.Name() << " in the last stretch";
                inStretch += gate != nullptr;
            }
        }
        EXPECT_EQ(inStretch, 2);  // the final gate pair
    }
}

// A content folder of the test's own: the real templates linked in, an empty StiltLevels folder.
struct ScratchContent : ScratchContentFolder {
    ScratchContent() : ScratchContentFolder("stilt-generate") { LinkResourcesBut("StiltLevels"); }
};

TEST(StiltLevels, AreWhatTheGeneratorWritesByteForByte) {
    std::vector<std::string> stored;
    for (int n = 1; n <= kStiltLevels; ++n)
        stored.push_back(content::ReadText(content::ResourceFile(StiltLevel(n), "json")).value_or(""));
    ScratchContent scratch;
    std::ostringstream out, err;
    ASSERT_EQ(Stiltano::GenerateStiltLevels(1, kStiltLevels, 1, out, err), 0) << err.str();
    EXPECT_EQ(out.str().rfind("StiltLevels/Level1: difficulty 0.000, ", 0), 0u) << out.str();
    for (int n = 1; n <= kStiltLevels; ++n) {
        const auto written = content::ReadText(scratch.root / "resources" / (StiltLevel(n) + ".json"));
        ASSERT_TRUE(written) << n;
        EXPECT_TRUE(*written == stored[static_cast<std::size_t>(n - 1)])
            << "level " << n << " differs from what generate writes";
    }
    EXPECT_EQ(Stiltano::GenerateStiltLevels(0, 3, 1, out, err), 2);
    EXPECT_EQ(Stiltano::GenerateStiltLevels(15, 16, 1, out, err), 2);
}

TEST(StiltLevels, InspectDescribesRoadPartsAndElementsAsTheGameBuildsThem) {
    std::ostringstream out, err;
    ASSERT_EQ(Stiltano::InspectLevel(StiltLevel(1), out, err), 0) << err.str();
    const JsonNode json = JsonNode::parse(out.str());
    BuiltStiltLevel level(1);
    const auto& parts = json.at("parts");
    // Must stop the test on a mismatch, as the loop uses one index for both lists.
    ASSERT_EQ(parts.size(), level.road->RoadParts().size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto* solid = dynamic_cast<RoadCreatorST::SolidRoad*>(level.road->RoadParts()[i]);
        EXPECT_EQ(parts[i].at("name"), solid->Owner().Name());
        EXPECT_EQ(parts[i].at("evenlySpacedPoints").size(), solid->Line().evenlySpacedPoints.size());
        EXPECT_EQ(parts[i].at("length").get<float>(), solid->Length());
    }
    std::vector<Stiltano::TallGate*> gates;
    level.root->GetComponentsInChildren(gates, true);
    ASSERT_FALSE(gates.empty());
    // The count catches both a gate missing from the description, which would leave the loop
    // without a single check, and one listed twice.
    int matched = 0;
    for (const JsonNode& e : json.at("elements"))
        if (e.at("kind") == "Stiltano.TallGate" && e.at("name") == gates[0]->Owner().Name()) {
            EXPECT_EQ(e.at("formula"), gates[0]->calculation);
            ++matched;
        }
    EXPECT_EQ(matched, 1);
    EXPECT_TRUE(json.at("runner").is_object());

    // Fresh streams keep the earlier output out of the check that the error names the missing
    // level.
    std::ostringstream none, why;
    EXPECT_EQ(Stiltano::InspectLevel("StiltLevels/NoSuchLevel", none, why), 1);
    EXPECT_NE(why.str().find("NoSuchLevel"), std::string::npos);
}

// The fixture reuses BlobRun, whose Play starts whichever game the options name. No frame count is
// set here, so the run relies on the bot's game coming to an end.
struct StiltRun : ::testing::TestWithParam<int> {
    StiltRun() {
        run.options.game = "stilt";
        run.options.headless = true;
        run.options.autoplay = true;
        run.options.level = GetParam();
        run.options.prefsFile = prefs.path.string();
    }
    TempPrefs prefs;
    BlobRun run;
};

// The bot holds, drags and lifts the pointer only; it reaches the finish alive, the result screen
// counts the level as won, the program ends after the result, and the power bonus outweighs the
// gems picked up on the way.
TEST_P(StiltRun, IsWonByTheBot) {
    const app::ReportJson report = run.Play();
    const auto& stilt = report.at("stilt");
    EXPECT_TRUE(stilt.at("FinishLine.Finished").get<bool>()) << stilt.dump();
    EXPECT_TRUE(stilt.at("alive").get<bool>()) << stilt.dump();
    EXPECT_EQ(stilt.at("state"), "Win");
    EXPECT_EQ(std::ranges::count(report.at("scenes"), "Result"), 1) << report.at("scenes").dump();
    // A win moves the profile on by one from the level that was played.
    EXPECT_EQ(report.at("profile").at("level"), GetParam() + 1);
    // Staying under the autoplay limit shows that the program ended by itself and was not cut off.
    EXPECT_LT(report.at("frames").get<long long>(), app::kAutoplayFrames);
    // Earned gems already include this bonus, so subtracting it leaves the pickups. A power of 1.5
    // gives 150 + 10 = 160; with 200 earned, the pickups are 40 and the check holds.
    const int bonus = static_cast<int>(std::lround(stilt.at("Power").get<double>() * 100)) + 10;
    EXPECT_GT(bonus, stilt.at("Gem.Earned").get<int>() - bonus) << stilt.dump();
}

// The same bot taking the worst of every row dies before the finish.
TEST_P(StiltRun, IsLostByTakingTheWorstOfEveryRow) {
    run.onFrame = [](app::Session& s) {
        // Runs after every frame, so the flag is set as soon as the bot's object exists; setting
        // it again changes nothing. Before that the lookup gives null and the frame is skipped.
        if (auto* bot = s.GetWorld().FindObject("AutoPlay")) bot->GetComponent<Stiltano::AutoPlay>()->seekWorst = true;
    };
    const app::ReportJson report = run.Play();
    const auto& stilt = report.at("stilt");
    EXPECT_FALSE(stilt.at("alive").get<bool>()) << stilt.dump();
    EXPECT_FALSE(stilt.at("FinishLine.Finished").get<bool>());
    EXPECT_EQ(stilt.at("state"), "Lose");
    // A lost run leaves the profile on the level that was played.
    EXPECT_EQ(report.at("profile").at("level"), GetParam());
}

// The end of the range is exclusive, hence the + 1. Both tests above run for each of the 15
// levels, 30 runs in all.
INSTANTIATE_TEST_SUITE_P(Levels, StiltRun, ::testing::Range(1, kStiltLevels + 1),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace levelstest
