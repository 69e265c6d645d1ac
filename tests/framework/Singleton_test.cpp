#include "framework/Jellomo.h"
#include "framework/Stiltano.h"

#include <gtest/gtest.h>

using namespace engine;

namespace Jellomo {
class SoundProbe : public SingletonJM<SoundProbe> {
    TWINRUN_COMPONENT("Jellomo.SoundManager")
};
}  // namespace Jellomo

namespace {

struct SingletonTest : ::testing::Test {
    SingletonTest() {
        framework::ResetSingletons();
        world.SetSceneSource({[](std::string_view) { return true; }, [](World&, Scene&) { return true; }});
    }
    ~SingletonTest() override { framework::ResetSingletons(); }
    void Frame() { world.Frame(1 / 60.f); }
    World world;
};

TEST_F(SingletonTest, FirstInstanceCreatesANamedObjectThatSurvivesSceneLoads) {
    auto* sound = Jellomo::SoundProbe::Instance();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->Owner().Name(), "Jellomo.SoundManager (SingletonJM)");
    EXPECT_EQ(Jellomo::SoundProbe::Instance(), sound);
    world.LoadScene("Next", LoadMode::Single);
    Frame();
    EXPECT_EQ(Jellomo::SoundProbe::Instance(), sound);
}

TEST_F(SingletonTest, AdoptsAnInstancePlacedInAScene) {
    world.LoadScene("Level", LoadMode::Single);
    Frame();
    auto* placed = world.CreateObject("Placed")->AddComponent<Jellomo::EventManager>();
    EXPECT_EQ(Jellomo::EventManager::Instance(), placed);
    EXPECT_FALSE(placed->Owner().GetScene()->IsPersistent());
}

TEST_F(SingletonTest, AfterDestructionInstanceWarnsAndReturnsNullEveryCall) {
    auto* bus = Jellomo::EventManager::Instance();
    world.Destroy(&bus->Owner());
    Frame();
    LogCapture log;
    EXPECT_EQ(Jellomo::EventManager::Instance(), nullptr);
    EXPECT_EQ(Jellomo::EventManager::Instance(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        "[SingletonJM] Instance 'Jellomo.EventManager' already destroyed. Returning null."), 2);
}

TEST_F(SingletonTest, QuitNoticeShutsDownAndTheStiltGameWarnsInItsOwnWords) {
    ASSERT_NE(Stiltano::EventManager::Instance(), nullptr);
    world.Quit();
    LogCapture log;
    EXPECT_EQ(Stiltano::EventManager::Instance(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "[Singleton] Instance 'Stiltano.EventManager' already destroyed. Returning null."));
}

TEST_F(SingletonTest, DestroyingEitherOfTwoPlacedInstancesShutsDown) {
    world.CreateObject("A")->AddComponent<Jellomo::EventManager>();
    auto* second = world.CreateObject("B")->AddComponent<Jellomo::EventManager>();
    ASSERT_NE(Jellomo::EventManager::Instance(), second);
    world.Destroy(&second->Owner());
    Frame();
    LogCapture log;
    EXPECT_EQ(Jellomo::EventManager::Instance(), nullptr);
}

TEST_F(SingletonTest, GameManagerSetsTheFrameRateAndSurvives) {
    auto* gm = world.CreateObject("Boot")->AddComponent<GameManager>();
    EXPECT_EQ(Time::TargetFrameRate(), 60);
    EXPECT_TRUE(gm->Owner().GetScene()->IsPersistent());
    EXPECT_TRUE(GameManager::Initialized);
}

}  // namespace
