/*
 * Checks how a Gameplay component turns the saved level number into a copied level template, finds
 * the runner's loader, and clears the gem count for a new run. Build assembles the scene between
 * BeginConstruction and EndConstruction, and LevelCopy then looks among Gameplay's children for
 * what was laid out. The later tests go on to the loader, which chooses the skin and passes run,
 * idle and jump on to the animator. Profile, ShopManager and Gem::Earned are shared state, so
 * tests that depend on them set them before Build.
 */
#include "Fixture.h"

#include "track/Road.h"

namespace sttest {
namespace {

using Stiltano::Gameplay;

struct GameplayTest : StiltFixture {
    // The gameplay object with a runner below it; with a road laid out directly when asked.
    void Build(std::vector<std::string> levels, bool withRoad = false) {
        SceneObject* root = world.BeginConstruction("Gameplay");
        gameplay = root->AddComponent<Gameplay>();
        // The list has to be in place before EndConstruction: the tests look for the level copy
        // straight after Build, without running a frame.
        gameplay->levels = std::move(levels);
        runner = Child(*root, "Runner");
        runner->SetTag("Player");
        capsule = runner->AddComponent<CharacterController>();
        controller = runner->AddComponent<PlayerController>();
        SceneObject* loaderObject = Child(*runner, "Loader");
        loader = loaderObject->AddComponent<PlayerLoader>();
        body = MakeBody(*loaderObject);
        if (withRoad) Child(*root, "Road")->AddComponent<RoadCreatorST::Road>();
        world.EndConstruction(*root);
    }
    SceneObject* LevelCopy() const {
        // Only direct children are searched, by name prefix. A copy is named after the last part
        // of its template's path, so "StiltLevels/Level2" gives "Level2"; null means nothing was
        // laid out.
        for (Transform* child : gameplay->GetTransform().Children())
            if (child->Owner().Name().starts_with("Level")) return &child->Owner();
        return nullptr;
    }

    Gameplay* gameplay = nullptr;
    const std::vector<std::string> kLevels{"StiltLevels/Level1", "StiltLevels/Level2", "StiltLevels/Level3"};
};

TEST_F(GameplayTest, TheTemplateFollowsTheLevelNumberRoundTheList) {
    struct Case {
        int level, count, index;
    };
    // Levels count from 1, so the index is level - 1 wrapped into the list, also for negative
    // numbers: 6 of 5 gives 5 mod 5 = 0, and -4 of 3 gives -5, which wraps to 1. An empty list
    // gives -1.
    const Case cases[] = {{1, 5, 0}, {5, 5, 4}, {6, 5, 0}, {7, 5, 1}, {3, 1, 0}, {0, 3, 2}, {-4, 3, 1}, {1, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(Gameplay::TemplateIndex(c.level, c.count), c.index) << c.level << " of " << c.count;
}

TEST_F(GameplayTest, InitLaysOutTheLevelOfTheSavedNumberAndStartsTheRunAfresh) {
    // Level 5 with three templates gives (5 - 1) mod 3 = 1, the second entry, hence "Level2"
    // below. The 75 gems stand for an earlier run's count, which must not carry over.
    Stiltano::Profile::Instance()->SetLevel(5);
    Gem::Earned = 75;
    Build(kLevels);
    EXPECT_EQ(Gameplay::Instance(), gameplay);
    SceneObject* copy = LevelCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), "Level2");
    EXPECT_NE(copy->GetComponentInChildren<RoadCreatorST::Road>(), nullptr);
    EXPECT_EQ(gameplay->PlayerLoader(), loader);
    EXPECT_EQ(Gem::Earned, 0);
    // The copy exists as soon as Build returns, but the Main scene and the finish line are looked
    // for only after a few frames.
    Frames(3);
    EXPECT_TRUE(SceneOpen("Main"));
    EXPECT_NE(copy->GetComponentInChildren<FinishLine>(), nullptr);
    EXPECT_FALSE(FinishLine::Finished);

    world.Destroy(&gameplay->Owner());
    // Destruction is given a frame to take effect before the instance is expected to be gone.
    Frame();
    EXPECT_EQ(Gameplay::Instance(), nullptr);
}

// The runner comes with the level: Init finds its loader there, and the scene's camera, which can't
// name it, follows it from where it stands.
TEST_F(GameplayTest, TheRunnerUnderTheLevelLayoutIsFoundAndFollowed) {
    SceneObject* root = world.BeginConstruction("Gameplay");
    gameplay = root->AddComponent<Gameplay>();
    gameplay->levels = kLevels;
    SceneObject* cameraObject = Child(*root, "Main Camera");
    // The camera gets its place before construction ends, because its offset is measured from
    // there: camera position minus runner position. Its target is left unset, so the one checked
    // below was filled in during setup.
    cameraObject->GetTransform().SetPosition({0, 10, -8.5f});
    auto* camera = cameraObject->AddComponent<CameraController>();
    world.EndConstruction(*root);
    SceneObject* copy = LevelCopy();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(gameplay->PlayerLoader(), nullptr);
    EXPECT_TRUE(gameplay->PlayerLoader()->GetTransform().IsChildOf(copy->GetTransform()));
    auto* levelRunner = copy->GetComponentInChildren<PlayerController>();
    ASSERT_NE(levelRunner, nullptr);
    EXPECT_EQ(camera->target.Get(), &levelRunner->Owner());
    EXPECT_EQ(camera->offset, Vec3(0, 10, -8.5f) - levelRunner->GetTransform().Position());
}

TEST_F(GameplayTest, ARoadInTheSceneMeansNoTemplateIsCopied) {
    Build(kLevels, true);
    EXPECT_EQ(LevelCopy(), nullptr);
    EXPECT_EQ(gameplay->PlayerLoader(), loader);
}

TEST_F(GameplayTest, AnEmptyOrMissingLevelListIsReportedAndBuildsNothing) {
    {
        LogCapture log;
        Build({});
        EXPECT_TRUE(log.ContainsText("level list is empty"));
        EXPECT_EQ(LevelCopy(), nullptr);
        // The first Gameplay is removed, and a frame run, before the second is built, so that the
        // two never stand in the scene together.
        world.Destroy(&gameplay->Owner());
        Frame();
    }
    LogCapture log;
    Build({"StiltLevels/NoSuchLevel"});
    EXPECT_TRUE(log.ContainsText("StiltLevels/NoSuchLevel"));
    EXPECT_EQ(LevelCopy(), nullptr);
    EXPECT_EQ(Gem::Earned, 0);
}

TEST_F(GameplayTest, TheLoaderPutsOnTheEquippedSkinUnlessTheBodyAlreadyIsIt) {
    Build(kLevels);
    EXPECT_EQ(loader->Player.Get(), body);  // "Default" is equipped and the built-in body is "Default"
    EXPECT_TRUE(body->Owner().ActiveSelf());
    world.Destroy(&gameplay->Owner());
    Frame();

    // The skin is chosen before Build, since the loader has already put it on when Build returns.
    Stiltano::ShopManager::Instance()->SetCurrentSkin("Mint");
    Build(kLevels);
    EXPECT_FALSE(body->Owner().ActiveSelf());
    Player* skin = loader->Player.Get();
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(skin, body);
    EXPECT_EQ(skin->Owner().Name(), "Mint");
    // The skin hangs under the loader and shares the runner's own capsule, and FindBody must
    // return it rather than the hidden built-in body.
    EXPECT_EQ(skin->GetTransform().Parent(), &loader->GetTransform());
    EXPECT_EQ(skin->capsule.Get(), capsule);
    EXPECT_EQ(Stiltano::FindBody(*runner), skin);
    world.Destroy(&gameplay->Owner());
    Frame();

    // A stale skin id: the built-in body stays visible and in use, with one error (a road in the
    // scene: no level copy brings a runner of its own).
    Stiltano::ShopManager::Instance()->SetCurrentSkin("NoSuchSkin");
    LogCapture log;
    Build(kLevels, true);
    EXPECT_TRUE(body->Owner().ActiveSelf());
    EXPECT_EQ(loader->Player.Get(), body);
    EXPECT_EQ(Stiltano::FindBody(*runner), body);
    EXPECT_EQ(std::ranges::count(log.Lines(), LogLevel::Error, &LogLine::level), 1);
    EXPECT_TRUE(log.ContainsText("NoSuchSkin"));
}

TEST_F(GameplayTest, TheLoaderTurnsNotificationsIntoTriggersOnALivingBodyOnly) {
    Build(kLevels);
    Frame();
    loader->Run();
    EXPECT_EQ(AnimatorState(), "run");
    loader->Idle();
    EXPECT_EQ(AnimatorState(), "idle");
    loader->Jump();
    EXPECT_EQ(AnimatorState(), "jump");
    // A height of 0.1 is already dead, so Run is ignored and the state stays at "jump". The height
    // then goes back to 0.5 so that the zero weight alone blocks Idle.
    body->SetTall(0.1f);
    loader->Run();
    EXPECT_EQ(AnimatorState(), "jump");
    body->SetTall(0.5f);
    body->SetWeight(0);
    loader->Idle();
    EXPECT_EQ(AnimatorState(), "jump");
}

TEST_F(GameplayTest, ANotificationCallsTheHandlersItsSceneDataNames) {
    Build(kLevels);
    Stiltano::Notification notice;
    // A call names its handler as type and method. The first resolves; the second names a method
    // that isn't found, and the third a component that isn't there. Neither fault may stop the
    // good call or the plain listener.
    notice.calls.push_back({&loader->Owner(), "Stiltano.PlayerLoader.Run"});
    notice.calls.push_back({&loader->Owner(), "Stiltano.PlayerLoader.Fly"});
    notice.calls.push_back({runner, "Stiltano.Nothing.Run"});
    int heard = 0;
    notice.listeners.Subscribe([&] { ++heard; });
    LogCapture log;
    notice.Raise();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(AnimatorState(), "run");
    EXPECT_TRUE(log.ContainsText("Fly"));
    EXPECT_TRUE(log.ContainsText("Stiltano.Nothing.Run"));
    log.Clear();
    notice.Raise();  // faulty calls are reported once
    EXPECT_EQ(heard, 2);
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace sttest
