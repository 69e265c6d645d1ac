/*
 * Loads the prefabs of the game's level elements by name, instantiates them and compares what was
 * authored with what the element code reads. One test walks a table of names and checks the type,
 * the log and the collider settings; the others cast to a concrete element and look at its lanes,
 * models or text. Hits are made by handing a body part placed at a lane's x straight to OnHit,
 * after Init and without a physics step.
 */
#include "elements_fixture.h"

#include "jellomo/elements/BonusCoinElement.h"
#include "jellomo/elements/GateElement.h"
#include "jellomo/elements/Obstacles.h"

#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace jmtest {
namespace {

using Jellomo::GameConstanst;

struct PrefabTest : ElementsFixture {
    SceneObject* Load(std::string_view kind) {
        // The bare kind is both the asset's name in the folder and, behind "Jellomo.", the type
        // name expected of its element.
        const assets::Prefab* prefab = assets::Resources::LoadPrefab("Elements/" + std::string(kind));
        if (!prefab) return nullptr;
        return assets::Instantiate(*prefab);
    }
    static bool Quiet(const LogCapture& capture) {
        // A capture without lines counts as quiet; a single line of another level than Info is
        // enough to fail it.
        for (const LogLine& line : capture.Lines())
            if (line.level != LogLevel::Info) return false;
        return true;
    }
};

TEST_F(PrefabTest, EveryKindLoadsCleanlyWithTriggersOnTheElementLayers) {
    struct Kind {
        const char* name;
        bool obstacle;
    };
    const Kind kinds[] = {
        {"CoinElement", false},     {"KeyElement", false},    {"BonusCoinElement", false}, {"GateElement", false},
        {"BlobElement", false},     {"SpeedUp", false},       {"Kicker", false},           {"Springs", false},
        {"MegaKicker", false},      {"SimpleObstacle", true}, {"BlockObstacle", true},     {"PatrolObstacle", true},
        {"SpinObstacle", true},     {"BreakObstacle", true},  {"BoxObstacle", true},       {"CubeObstacle", true},
        {"MaterialObstacle", true},
    };
    for (const Kind& kind : kinds) {
        // Made before Load and anew for each kind, so it covers loading, instantiating and Init,
        // and one kind's messages aren't blamed on the next.
        LogCapture capture;
        SceneObject* root = Load(kind.name);
        ASSERT_NE(root, nullptr) << kind.name;
        auto* element = root->GetComponent<Jellomo::Element>();
        ASSERT_NE(element, nullptr) << kind.name;
        EXPECT_EQ(element->TypeName(), "Jellomo." + std::string(kind.name));
        element->Init();
        EXPECT_TRUE(Quiet(capture)) << kind.name << ": " << (capture.Lines().empty() ? "" : capture.Lines()[0].text);

        std::vector<Collider*> colliders;
        root->GetComponentsInChildren(colliders, true);
        EXPECT_FALSE(colliders.empty()) << kind.name;
        for (Collider* c : colliders) {
            EXPECT_TRUE(c->IsTrigger()) << kind.name << " " << c->Owner().Name();
            EXPECT_EQ(c->Owner().Layer(), kind.obstacle ? GameConstanst::Obstacle : GameConstanst::Element)
                << kind.name << " " << c->Owner().Name();
            if (kind.obstacle) {
                EXPECT_EQ(c->Owner().Tag(), GameConstanst::ObstacleTag) << kind.name;
            }
            // Walking up from a collider has to end at the root's element, so a contact with a
            // child part can be traced to the element it belongs to.
            EXPECT_EQ(c->Owner().GetComponentInParent<Jellomo::Element>(), element) << kind.name;
        }
    }
}

TEST_F(PrefabTest, LaneObstaclesAreLaidOutOnTheirLanes) {
    auto* cubes = Load("CubeObstacle")->GetComponent<Jellomo::CubeObstacle>();
    cubes->Init();
    const std::vector<int> start = cubes->values;
    for (int lane = 0; lane < 3; ++lane) {
        // Lanes lie 2 apart around x 0, so lanes 0, 1 and 2 are hit at x -2, 0 and 2. Comparing
        // with the copy taken before the first hit also shows that hits on earlier lanes left this
        // one alone.
        cubes->OnHit(*PartAt(BlobType::LegLeft, {2.f * static_cast<float>(lane - 1), 0.5f, 0}));
        EXPECT_EQ(cubes->values[lane], start[lane] - 1) << "lane " << lane;
    }

    auto* boxes = Load("BoxObstacle")->GetComponent<Jellomo::BoxObstacle>();
    boxes->Init();
    for (int lane = 0; lane < 3; ++lane) {
        const int before = boxes->columns[lane]->Height();
        boxes->OnHit(*PartAt(BlobType::LegLeft, {2.f * static_cast<float>(lane - 1), 0.5f, 0}));
        EXPECT_EQ(boxes->columns[lane]->Height(), before - 1) << "lane " << lane;
    }

    auto* wall = Load("MaterialObstacle")->GetComponent<Jellomo::MaterialObstacle>();
    wall->Init();
    for (int lane = 0; lane < 3; ++lane) {
        const int tier = wall->values[lane];
        ASSERT_TRUE(tier >= 0 && tier <= 2);
        const Transform& block = wall->blockMaterials[lane]->GetTransform();
        // The tier picks the child to show: tier 1 leaves child 1 active and switches the others
        // off.
        for (int j = 0; j < block.ChildCount(); ++j) EXPECT_EQ(block.GetChild(j)->Owner().ActiveSelf(), j == tier);
    }
    // x 2 lies on lane 2, so that lane's block goes and its neighbour stays.
    wall->OnHit(*PartAt(BlobType::Body, {2, 0.5f, 0}));
    EXPECT_FALSE(wall->blockMaterials[2]->ActiveSelf());
    EXPECT_TRUE(wall->blockMaterials[1]->ActiveSelf());
}

TEST_F(PrefabTest, GateAndBalloonCarryTheirModelsAndText) {
    auto* gate = Load("GateElement")->GetComponent<Jellomo::GateElement>();
    gate->Init();
    ASSERT_TRUE(gate->blobModel && gate->maceModel && gate->render);
    EXPECT_NE(gate->blobModel->ActiveSelf(), gate->maceModel->ActiveSelf());
    EXPECT_EQ(gate->hitCollider.Get(), gate->Owner().GetComponent<Collider>());

    auto* balloon = Load("BonusCoinElement")->GetComponent<Jellomo::BonusCoinElement>();
    // Init hasn't run on the balloon, so these references must be in place right after
    // instantiation.
    ASSERT_TRUE(balloon->textMesh && balloon->balloonRender && balloon->textRender && balloon->earnCoinFx &&
                balloon->model);
    EXPECT_EQ(balloon->balloonRender->MaterialCount(), 2);
    EXPECT_FALSE(balloon->textMesh->Text().empty());
    balloon->SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(balloon->balloonRender->Materials()[1]->Alpha(), 0.5f);
}

}  // namespace
}  // namespace jmtest
