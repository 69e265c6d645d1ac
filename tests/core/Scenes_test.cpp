/*
 * Checks when requests to load and unload scenes take effect and what happens to the objects in
 * them. The fixture gives the world a scene source that builds scenes in memory, and notes each
 * load the world reports. LoadScene and UnloadScene only queue a request, so a test must run a
 * frame before it looks at the result.
 */
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

struct Loader : Component {
    TWINRUN_COMPONENT("Test.Loader")
public:
    void OnFrame() override {
        // Asks from inside a frame, which the tests can't do themselves; the frame count limits it
        // to one request.
        if (Time::FrameCount() == 2) Owner().GetWorld().LoadScene("Home", LoadMode::Additive);
    }
};

// A scene source that builds one object named after the scene.
class ScenesTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.SetSceneSource({[](std::string_view name) { return name != "Missing"; },
                              [](World& w, Scene& s) {
                                  // No scene is passed, yet the root lands in the scene being
                                  // built and not in the active one, which the test of runtime
                                  // objects relies on for "HomeRoot".
                                  w.CreateObject(s.Name() + "Root");
                                  return true;
                              }});
        world.sceneLoaded.Subscribe([this](Scene& s, LoadMode m) {
            loaded.push_back(s.Name() + (m == LoadMode::Single ? ":single" : ":additive"));
        });
    }
    void Frame() { world.Frame(1 / 60.f); }
    std::vector<std::string> SceneNames() {
        std::vector<std::string> names;
        for (Scene* s : world.LoadedScenes()) names.push_back(s->Name());
        return names;
    }
    World world;
    std::vector<std::string> loaded;
};

TEST_F(ScenesTest, LoadCompletesAtTheEndOfALaterFrame) {
    world.LoadScene("Game", LoadMode::Single);
    EXPECT_EQ(world.FindObject("GameRoot"), nullptr);
    Frame();
    EXPECT_NE(world.FindObject("GameRoot"), nullptr);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Game:single"}));
    EXPECT_EQ(world.ActiveScene()->Name(), "Game");
}

// The request is made in the second frame. It is still open when that frame ends and is completed
// at the end of the third.
TEST_F(ScenesTest, RequestDuringAFrameCompletesAtTheEndOfTheNextFrame) {
    world.CreateObject("L")->AddComponent<Loader>();
    Frame();
    Frame();  // request made here
    EXPECT_EQ(world.FindObject("HomeRoot"), nullptr);
    Frame();
    EXPECT_NE(world.FindObject("HomeRoot"), nullptr);
}

TEST_F(ScenesTest, SingleLoadReplacesScenesButKeepsPersistentObjects) {
    world.LoadScene("Game", LoadMode::Single);
    Frame();
    world.LoadScene("Home", LoadMode::Additive);
    Frame();
    SceneObject* keeper = world.CreateObject("Keeper");
    world.MarkPersistent(*keeper);
    // Taken before the reload, because the new scene has an object of the same name; only the
    // reference can tell that the old one is gone.
    Ref<SceneObject> keeperRef(keeper), gameRoot(world.FindObject("GameRoot"));
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"Game", "Home"}));

    world.LoadScene("Game", LoadMode::Single);
    Frame();
    // Both earlier scenes are gone, and the scene that replaced them is a fresh copy, even though
    // its name was loaded already. The kept object adds no entry of its own to this list.
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"Game"}));
    EXPECT_TRUE(keeperRef);
    EXPECT_FALSE(gameRoot);  // the old copy went with its scene
    EXPECT_NE(world.FindObject("GameRoot"), nullptr);
    EXPECT_EQ(world.FindObject("HomeRoot"), nullptr);
}

TEST_F(ScenesTest, UnloadByNameRemovesOneCopyAtATime) {
    world.LoadScene("Game", LoadMode::Single);
    world.LoadScene("Home", LoadMode::Additive);
    world.LoadScene("Home", LoadMode::Additive);
    // One frame completes all three requests, in the order they were made, and the same scene may
    // be loaded twice.
    Frame();
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"Game", "Home", "Home"}));
    world.UnloadScene("Home");
    Frame();
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"Game", "Home"}));
}

TEST_F(ScenesTest, MissingSceneIsReportedAndNothingChanges) {
    LogCapture log;
    world.LoadScene("Game", LoadMode::Single);
    Frame();
    // A single load normally clears out the other scenes. A name the source doesn't know must
    // leave "Game" untouched.
    world.LoadScene("Missing", LoadMode::Single);
    world.UnloadScene("Nowhere");
    Frame();
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"Game"}));
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "Scene 'Missing' couldn't be loaded because it is not among the game's scenes"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Scene 'Nowhere' is not loaded; nothing to unload"));
}

TEST_F(ScenesTest, RuntimeObjectsGoIntoTheActiveScene) {
    world.LoadScene("Game", LoadMode::Single);
    world.LoadScene("Home", LoadMode::Additive);
    Frame();
    SceneObject* o = world.CreateObject("New");
    // "Game" came by a single load and is the active scene; the additive load of "Home" doesn't
    // take that over.
    EXPECT_EQ(o->GetScene()->Name(), "Game");
    // With a parent given, the parent's scene decides and not the active one.
    SceneObject* child = world.CreateObject("Child", &world.FindObject("HomeRoot")->GetTransform());
    EXPECT_EQ(child->GetScene()->Name(), "Home");
}

}  // namespace
