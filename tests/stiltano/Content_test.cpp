/*
 * Builds the game's content from its resource paths and checks that the parts inside are present
 * and wired together. Level, element and skin tests share one path: BuildClean loads and
 * instantiates a template while watching the log, All gathers the components below its root, and
 * the object is usually destroyed before the next is built. The last test instead starts at the
 * boot scene and follows the links between loader, runner, camera and HUD, then sends a press and
 * a release through them.
 */
#include "Fixture.h"

#include "screens/Hud.h"
#include "screens/Register.h"
#include "stiltano/Formula.h"
#include "tools/Register.h"
#include "track/Road.h"

#include "engine/assets/Instantiate.h"
#include "engine/ui/Text.h"

#include <map>

namespace sttest {
namespace {

struct ContentTest : StiltFixture {
    ContentTest() {
        tools::RegisterComponents();
        screens::RegisterComponents();
    }
    // Builds a template; no line of the log may be an error.
    SceneObject* BuildClean(std::string_view path) {
        // A failed load is reported with EXPECT and a null return, because gtest's ASSERT macros
        // only work in functions returning void. Callers therefore assert on the result before
        // using it.
        const assets::Prefab* prefab = assets::Resources::LoadPrefab(path);
        EXPECT_NE(prefab, nullptr) << path;
        if (!prefab) return nullptr;
        // The capture opens after the load and before Instantiate, so the lines checked are those
        // logged while the object is being built.
        LogCapture log;
        SceneObject* built = assets::Instantiate(*prefab);
        for (const LogLine& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << path << ": " << line.text;
        return built;
    }
    // The pointers still belong to the tree under root, so a result must not be used once that
    // root is destroyed.
    template <class T>
    std::vector<T*> All(SceneObject& root) {
        std::vector<T*> found;
        root.GetComponentsInChildren(found, true);
        return found;
    }
};

TEST_F(ContentTest, EveryLevelIsARoadOfSolidPartsWithLabelledGatesAndOneFinish) {
    // Totals run over all 15 levels: a single level may lack a kind, as long as some other level
    // has it.
    std::map<std::string, int> kinds;
    for (int n = 1; n <= 15; ++n) {
        const std::string path = "StiltLevels/Level" + std::to_string(n);
        SceneObject* level = BuildClean(path);
        // An ASSERT leaves the whole test, so one level that fails to build also ends the check of
        // those after it.
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(All<RoadCreatorST::Road>(*level).size(), 1u) << path;
        EXPECT_GE(All<RoadCreatorST::SolidRoad>(*level).size(), 2u) << path;
        EXPECT_EQ(All<FinishLine>(*level).size(), 1u) << path;
        const auto gates = All<Stiltano::FormulaGate>(*level);
        EXPECT_GE(gates.size(), 4u) << path;  // the first row and the last row before the finish
        for (Stiltano::FormulaGate* gate : gates) {
            // Asserted first because the lines below dereference all three.
            ASSERT_TRUE(gate->calculationTextMesh && gate->red && gate->blue) << gate->Owner().Name();
            // The text stored in the template must equal the label made from the formula, so
            // changing a gate's calculation alone fails here.
            EXPECT_EQ(gate->calculationTextMesh->Text(), Stiltano::formula::Label(gate->calculation))
                << gate->Owner().Name();
            EXPECT_EQ(gate->red->ActiveSelf(), Stiltano::formula::IsShrinking(gate->calculation))
                << gate->Owner().Name();
            // Together with the check above, exactly one colour shows: red for a shrinking
            // formula, blue otherwise.
            EXPECT_NE(gate->blue->ActiveSelf(), gate->red->ActiveSelf());
        }
        // Every formula of the level evaluates.
        std::vector<std::string> formulas;
        for (auto* g : gates) formulas.push_back(g->calculation);
        for (auto* b : All<Stiltano::Bomb>(*level)) formulas.push_back(b->calculation);
        for (auto* c : All<Stiltano::Cutter>(*level)) formulas.push_back(c->calculation);
        for (auto* b : All<Stiltano::Barrier>(*level)) formulas.push_back(b->calculation);
        // A scaler carries two formulas, one for height and one for weight, and both join the
        // list.
        for (auto* s : All<Stiltano::Scaler>(*level))
            formulas.insert(formulas.end(), {s->calculationTall, s->calculationWeight});
        for (const std::string& f : formulas) {
            std::string error;
            // Only success counts here; the resulting value is dropped. Each formula starts from
            // the same 0.5, and the error text explains a failure.
            EXPECT_TRUE(Stiltano::formula::Apply(0.5f, f, true, &error)) << path << ": " << error;
        }
        // The ground is on the gameplay layer, every trigger on the items' layer: the two never meet.
        int grounds = 0;
        // Grounds are recognised by the exact object name, so a renamed one skips the layer check;
        // the minimum of two after the loop notices when too few are left.
        for (Collider* c : All<Collider>(*level)) {
            if (c->Owner().Name() == "Ground") {
                ++grounds;
                EXPECT_EQ(c->Owner().Layer(), framework::GameConstanst::Gameplay) << path;
            }
            if (c->IsTrigger()) {
                EXPECT_EQ(c->Owner().Layer(), Stiltano::PhysicsLayers::kItemLayer) << path << ": " << c->Owner().Name();
            }
        }
        EXPECT_GE(grounds, 2) << path;
        for (auto* gem : All<Gem>(*level)) EXPECT_TRUE(gem->model && gem->fx && gem->col) << gem->Owner().Name();
        for (auto* cutter : All<Stiltano::Cutter>(*level))
            EXPECT_TRUE(cutter->fx && cutter->col) << cutter->Owner().Name();
        for (auto* barrier : All<Stiltano::Barrier>(*level))
            EXPECT_TRUE(barrier->rb && barrier->col && barrier->leftDirection && barrier->rightDirection);
        // Indexing creates the entry even when 0 is added. A kind found in no level thus stays in
        // the map with count 0 and fails the final loop, rather than going unnoticed.
        kinds["TallGate"] += static_cast<int>(All<Stiltano::TallGate>(*level).size());
        kinds["WeightGate"] += static_cast<int>(All<Stiltano::WeightGate>(*level).size());
        kinds["Scaler"] += static_cast<int>(All<Stiltano::Scaler>(*level).size());
        kinds["Bomb"] += static_cast<int>(All<Stiltano::Bomb>(*level).size());
        kinds["Cutter"] += static_cast<int>(All<Stiltano::Cutter>(*level).size());
        kinds["Barrier"] += static_cast<int>(All<Stiltano::Barrier>(*level).size());
        kinds["Kicker"] += static_cast<int>(All<Stiltano::Kicker>(*level).size());
        kinds["Spin"] += static_cast<int>(All<Stiltano::Spin>(*level).size());
        kinds["Patrol"] += static_cast<int>(All<Stiltano::Patrol>(*level).size());
        kinds["Gem"] += static_cast<int>(All<Gem>(*level).size());
        // Every pointer gathered from this level ends its use here, and a frame runs before the
        // next level is built.
        world.Destroy(level);
        Frame();
    }
    for (const auto& [kind, count] : kinds) EXPECT_GT(count, 0) << kind;
    // Must equal the number of keys filled above: tallying an eleventh kind means raising this to
    // 11.
    EXPECT_EQ(kinds.size(), 10u);
}

TEST_F(ContentTest, EveryElementTemplateBuildsWithItsReferences) {
    // These are template names, not component types: the level tally counts Spin and Patrol, while
    // the templates are called Spinner and PatrolBomb.
    for (const char* name : {"TallGate", "WeightGate", "Scaler", "Bomb", "Cutter", "Barrier", "Gem", "Kicker",
                             "Spinner", "PatrolBomb", "FinishLine"}) {
        SceneObject* element = BuildClean(std::string("StiltElements/") + name);
        ASSERT_NE(element, nullptr) << name;
        world.Destroy(element);
    }
    // Built anew, since the loop destroyed its own copy after asserting that this template builds.
    SceneObject* finish = BuildClean("StiltElements/FinishLine");
    auto* line = finish->GetComponent<FinishLine>();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->jumpPoint && line->kickPoint && line->boss && line->minDistance && line->maxDistance);
    EXPECT_EQ(line->fx.size(), 2u);
    EXPECT_EQ(line->boss->Controller(), "Animators/Boss");
}

TEST_F(ContentTest, EverySkinOfTheCatalogueIsABodyWithAPreview) {
    framework::ShopData catalogue;
    ASSERT_TRUE(assets::Resources::LoadData("ShopData", catalogue));
    // An empty list would let the loop below pass without checking a single skin.
    ASSERT_GE(catalogue.skinList.size(), 3u);
    for (const std::string& id : catalogue.skinList) {
        // One id serves as template name, object name and preview key, so all three must be
        // renamed together.
        SceneObject* skin = BuildClean("Skins/" + id);
        ASSERT_NE(skin, nullptr) << id;
        EXPECT_EQ(skin->Name(), id);
        auto* player = skin->GetComponent<Player>();
        ASSERT_NE(player, nullptr) << id;
        EXPECT_TRUE(player->Animator() && player->splineController && player->Head()) << id;
        EXPECT_TRUE(player->Head()->IsKinematic());
        // Without this, a body with no meshes would pass the loop that follows.
        ASSERT_FALSE(player->skinnedMeshes.empty());
        for (auto& mesh : player->skinnedMeshes) EXPECT_TRUE(mesh) << id;
        // No frame has run since the build, so the starting height and weight must already show on
        // the spline and the blend shape.
        EXPECT_NEAR(player->splineController->tall, 0.04f, 1e-6f);         // height 0.2
        EXPECT_NEAR(player->GetBone()->GetBlendShapeWeight(0), 4, 1e-6f);  // weight 0.2
        EXPECT_NE(Stiltano::ShopManager::Instance()->GetSkinPreview(id), nullptr) << id;
        world.Destroy(skin);
    }
}

TEST_F(ContentTest, TheBootSceneLoadsTheGameplaySceneWithItsRunnerCameraAndHud) {
    world.LoadScene("BootSTR", LoadMode::Single);
    // The boot scene has six frames to bring up the gameplay scene and be gone itself.
    Frames(6);
    ASSERT_TRUE(SceneOpen("Gameplay"));
    EXPECT_FALSE(SceneOpen("BootSTR"));
    EXPECT_TRUE(Stiltano::GameManager::Initialized);
    Stiltano::Gameplay* gameplay = Stiltano::Gameplay::Instance();
    ASSERT_NE(gameplay, nullptr);
    EXPECT_GE(gameplay->levels.size(), 3u);
    ASSERT_NE(gameplay->PlayerLoader(), nullptr);
    // The loader sits on a child of the runner: tag, layer, controller and camera target are
    // checked on the parent, while the animated body is reached through the loader.
    SceneObject& runnerObject = gameplay->PlayerLoader()->GetTransform().Parent()->Owner();
    EXPECT_TRUE(runnerObject.CompareTag("Player"));
    EXPECT_EQ(runnerObject.Layer(), Stiltano::GameConst::Data().playerLayer);
    // The runner, broken barriers and cut pieces stand on the ground; the items pass through it.
    const Stiltano::GameConst& layers = Stiltano::GameConst::Data();
    for (int layer : {layers.playerLayer, layers.brokenLayer, layers.ragdollLayer})
        EXPECT_TRUE(Physics::GetLayerCollision(layer, framework::GameConstanst::Gameplay)) << layer;
    EXPECT_FALSE(Physics::GetLayerCollision(Stiltano::PhysicsLayers::kItemLayer, framework::GameConstanst::Gameplay));
    ASSERT_NE(runnerObject.GetComponent<PlayerController>(), nullptr);
    ASSERT_NE(CameraController::Instance(), nullptr);
    // Compares identity, so a camera following the loader or the body instead of the runner's root
    // fails.
    EXPECT_EQ(CameraController::Instance()->target.Get(), &runnerObject);
    auto* hud = world.FindFirst<Stiltano::LevelText>();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->levelText->GetText(), "Level 1");
    EXPECT_FALSE(Physics::GetLayerCollision(9, 12));
    EXPECT_FALSE(Physics::GetLayerCollision(9, 13));

    // The runner's notifications drive its body's animations.
    Player* runnerBody = gameplay->PlayerLoader()->Player.Get();
    ASSERT_NE(runnerBody, nullptr);
    // The test subscribes nothing itself, so the scene must already connect input to the body. One
    // frame after the press the state has to be "run", and one frame after the release "idle".
    Press({270, 300});
    Frame();
    EXPECT_EQ(runnerBody->Animator()->CurrentState(), "run");
    Release();
    Frame();
    EXPECT_EQ(runnerBody->Animator()->CurrentState(), "idle");
}

}  // namespace
}  // namespace sttest
