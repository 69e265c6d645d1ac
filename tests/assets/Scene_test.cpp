/*
 * Loads scenes written as JSON into a world and checks what comes of them. The fixture puts a
 * prefab and two scene files in a content folder; a test asks for a load by name, runs Frame(),
 * and only then finds the objects. Good scenes are checked for root order, references and load
 * modes, bad ones for the exact errors they log.
 */
#include "Fixtures.h"

#include "engine/assets/SceneSource.h"

#include <gmock/gmock.h>

using namespace engine;
using namespace engine::assets;
using namespace fixture;
using ::testing::ElementsAre;

namespace {

class SceneTest : public AssetsTest {
protected:
    SceneTest() {
        InstallSceneSource(world);
        folder.Resource("Road", R"({"name": "Road", "components": [{"type": "Test.Link", "other": "End"}],
                                    "children": [{"name": "End"}]})");
        folder.Scene("Main", R"([
          {"name": "Player", "components": [{"type": "Test.Probe", "target": "Camera", "targets": ["Track/End", "Player"]}]},
          {"name": "Camera"},
          {"prefab": "Road", "name": "Track", "position": [0, 0, 10]}
        ])");
        folder.Scene("Extra", R"([{"name": "Extra"}])");
    }
    void Frame() { world.Frame(1.f / 60); }

    // An unknown scene gives the same empty list as a scene without roots, so a test that must
    // tell them apart asks FindScene as well.
    std::vector<std::string> RootNames(std::string_view scene) const {
        std::vector<std::string> names;
        if (Scene* s = world.FindScene(scene))
            for (SceneObject* o : s->Roots()) names.push_back(o->Name());
        return names;
    }
};

TEST_F(SceneTest, LoadsAtTheEndOfTheFrameWithReferencesResolved) {
    world.LoadScene("Main", LoadMode::Single);
    EXPECT_EQ(world.FindScene("Main"), nullptr);
    EXPECT_EQ(world.FindObject("Player"), nullptr);
    Frame();
    EXPECT_THAT(RootNames("Main"), ElementsAre("Player", "Camera", "Track"));
    EXPECT_EQ(world.ActiveScene(), world.FindScene("Main"));

    SceneObject* player = world.FindObject("Player");
    SceneObject* track = world.FindObject("Track");
    ASSERT_TRUE(player && track);
    auto* p = player->GetComponent<Probe>();
    EXPECT_EQ(p->target.Get(), world.FindObject("Camera"));
    // Camera stands after Player in the file, so references can only be resolved once the scene's
    // objects exist, yet before Player's components are created.
    EXPECT_EQ(p->targetAtCreate, world.FindObject("Camera"));
    ASSERT_EQ(p->targets.size(), 2u);
    // Paths start at the scene's roots and use the name given in the scene: the prefab "Road" is
    // placed as "Track", so its child is "Track/End".
    EXPECT_EQ(p->targets[0].Get(), world.FindObject("End"));
    EXPECT_EQ(p->targets[1].Get(), player);
    EXPECT_EQ(track->GetComponent<Link>()->other.Get(), world.FindObject("End"));
    EXPECT_EQ(track->GetTransform().LocalPosition(), Vec3(0, 0, 10));
    EXPECT_TRUE(logged.Lines().empty());
}

TEST_F(SceneTest, AdditiveAddsSingleReplacesAndPersistentObjectsSurvive) {
    world.LoadScene("Main", LoadMode::Single);
    Frame();
    world.LoadScene("Extra", LoadMode::Additive);
    Frame();
    EXPECT_THAT(RootNames("Main"), ElementsAre("Player", "Camera", "Track"));
    EXPECT_THAT(RootNames("Extra"), ElementsAre("Extra"));

    SceneObject* camera = world.FindObject("Camera");
    world.MarkPersistent(*camera);
    SceneObject* oldPlayer = world.FindObject("Player");
    Ref<SceneObject> oldRef(oldPlayer);
    // Extra is already loaded, and the single load replaces that copy too: one root named Extra
    // remains, not two.
    world.LoadScene("Extra", LoadMode::Single);
    Frame();
    EXPECT_EQ(world.FindScene("Main"), nullptr);
    EXPECT_THAT(RootNames("Extra"), ElementsAre("Extra"));
    // The Ref notices that its object is gone; the raw oldPlayer pointer must not be followed any
    // more.
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(world.FindObject("Camera"), camera);
    EXPECT_EQ(world.FindObject("Player"), nullptr);
}

TEST_F(SceneTest, MissingSceneIsRefusedAndMalformedSceneStaysEmpty) {
    world.LoadScene("Nowhere", LoadMode::Additive);
    EXPECT_FALSE(world.HasPendingSceneChanges());
    EXPECT_THAT(Errors(logged),
                ElementsAre("Scene 'Nowhere' couldn't be loaded because it is not among the game's scenes"));

    const std::string broken = folder.Scene("Broken", "[\n  {\"name\": \"A\"},\n  {\"name\": \"B\",\n]");
    const std::string notList = folder.Scene("NotList", R"({"name": "A"})");
    logged.Clear();
    world.LoadScene("Broken", LoadMode::Additive);
    world.LoadScene("NotList", LoadMode::Additive);
    Frame();
    EXPECT_THAT(
        Errors(logged),
        ElementsAre(
            broken +
                ": line 4, column 1: syntax error while parsing object key - unexpected ']'; expected string literal",
            "Scene 'Broken' couldn't be built", notList + ": a scene file is a list of objects, not object",
            "Scene 'NotList' couldn't be built"));
    // A scene that can't be built still exists, but without objects: even A, which was well
    // formed, is left out.
    ASSERT_NE(world.FindScene("Broken"), nullptr);
    EXPECT_TRUE(world.FindScene("Broken")->Roots().empty());
    EXPECT_EQ(world.FindObject("A"), nullptr);
}

TEST_F(SceneTest, SceneNamesLeavingTheSceneFolderAreNotScenes) {
    // The text is a valid empty scene, so the refusal comes from the name.
    folder.Resource("Road2", R"([])");
    world.LoadScene("../resources/Road2", LoadMode::Additive);
    EXPECT_FALSE(world.HasPendingSceneChanges());
}

}  // namespace
