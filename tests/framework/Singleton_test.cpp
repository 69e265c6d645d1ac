/*
 * Exercises singletons that come into being on demand: the first Instance() call puts the
 * component on a persistent object named after its type, later calls hand back the same pointer,
 * and once an instance is destroyed or the world quits the answer is a warning and null. That
 * state is reached without naming a world, so the fixture resets it on both sides of each test.
 * Other tests re-enter creation from OnCreate, adopt components already placed in a scene, and
 * check what a game manager does on being added.
 */
#include "framework/Jellomo.h"
#include "framework/Stiltano.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace engine;

namespace Jellomo {
// The object is named from the string given here and not from the C++ class: the first test
// expects "Jellomo.SoundManager (SingletonJM)" from a class called SoundProbe.
class SoundProbe : public SingletonJM<SoundProbe> {
    TWINRUN_COMPONENT("Jellomo.SoundManager", SingletonJM<SoundProbe>)
};

// Singletons whose creation asks for themselves, or for each other.
class SelfAsking : public SingletonJM<SelfAsking> {
    TWINRUN_COMPONENT("Jellomo.SelfAsking", SingletonJM<SelfAsking>)
public:
    // Holds what the nested Instance() call returned, so the test can compare it with the pointer
    // the outer call returns; null would mean the nested request got nothing.
    SelfAsking* seen = nullptr;
    void OnCreate() override { seen = Instance(); }
};
class Egg;
class Chicken : public SingletonJM<Chicken> {
    TWINRUN_COMPONENT("Jellomo.Chicken", SingletonJM<Chicken>)
public:
    Egg* egg = nullptr;
    // Defined below Egg, because Egg::Instance() needs the complete type and only a forward
    // declaration is known here.
    void OnCreate() override;
};
class Egg : public SingletonJM<Egg> {
    TWINRUN_COMPONENT("Jellomo.Egg", SingletonJM<Egg>)
public:
    Chicken* chicken = nullptr;
    // Runs while Chicken::OnCreate is still on the stack: Chicken::Instance, Chicken::OnCreate,
    // Egg::Instance, Egg::OnCreate, then Chicken::Instance again. That last call has to return the
    // half-created chicken, or the two would go on creating each other without end.
    void OnCreate() override { chicken = Chicken::Instance(); }
};
void Chicken::OnCreate() { egg = Egg::Instance(); }
}  // namespace Jellomo

namespace {

struct SingletonTest : ::testing::Test {
    SingletonTest() {
        framework::ResetSingletons();
        // Both callbacks say yes to any scene and build nothing, so a test can load "Next" or
        // "Level" without scene data.
        world.SetSceneSource({[](std::string_view) { return true; }, [](World&, Scene&) { return true; }});
    }
    // A destructor body runs before the members are destroyed, so this reset happens while the
    // world still exists; the constructor's reset covers whatever the world's own teardown leaves
    // behind.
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
    // Runs a frame after the load request, so the pointer is compared once the scene change has
    // had its turn.
    Frame();
    EXPECT_EQ(Jellomo::SoundProbe::Instance(), sound);
}

// Uses EXPECT because gtest's ASSERT macros return without a value and don't compile in a function
// that returns a string. A null instance yields an empty name, so the table comparison fails
// instead of dereferencing null.
template <class T>
std::string CreatedName() {
    T* instance = T::Instance();
    EXPECT_TRUE(instance && instance->Owner().GetScene()->IsPersistent());
    return instance ? instance->Owner().Name() : std::string();
}

TEST_F(SingletonTest, EveryServiceIsCreatedOnAnObjectNamedAfterItsFullTypeName) {
    // Braced initialisers are evaluated in order, so all the services are created here, side by
    // side in one world. Services with the same short name, such as the two CoolPool types, must
    // stay separate; the prefix and the suffix in brackets tell them apart.
    const std::pair<std::string, std::string> cases[] = {
        {CreatedName<Profile>(), "Profile (SingletonJM)"},
        {CreatedName<Jellomo::UserSettings>(), "Jellomo.UserSettings (SingletonJM)"},
        {CreatedName<Jellomo::EventManager>(), "Jellomo.EventManager (SingletonJM)"},
        {CreatedName<Jellomo::SceneMasterJM>(), "Jellomo.SceneMasterJM (SingletonJM)"},
        {CreatedName<Jellomo::CoolPool>(), "Jellomo.CoolPool (SingletonJM)"},
        {CreatedName<Jellomo::SoundManager>(), "Jellomo.SoundManager (SingletonJM)"},
        {CreatedName<Jellomo::AssetManager>(), "Jellomo.AssetManager (SingletonJM)"},
        {CreatedName<Jellomo::ShopManager>(), "Jellomo.ShopManager (SingletonJM)"},
        {CreatedName<Jellomo::DontDestroy>(), "Jellomo.DontDestroy (SingletonJM)"},
        {CreatedName<Stiltano::Profile>(), "Stiltano.Profile (Singleton)"},
        {CreatedName<Stiltano::UserSettings>(), "Stiltano.UserSettings (Singleton)"},
        {CreatedName<Stiltano::EventManager>(), "Stiltano.EventManager (Singleton)"},
        {CreatedName<Stiltano::SceneMaster>(), "Stiltano.SceneMaster (Singleton)"},
        {CreatedName<Stiltano::CoolPool>(), "Stiltano.CoolPool (Singleton)"},
        {CreatedName<Stiltano::SoundManager>(), "Stiltano.SoundManager (Singleton)"},
        {CreatedName<Stiltano::AssetManager>(), "Stiltano.AssetManager (Singleton)"},
        {CreatedName<Stiltano::ShopManager>(), "Stiltano.ShopManager (Singleton)"},
        {CreatedName<Stiltano::DontDestroy>(), "Stiltano.DontDestroy (Singleton)"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(name, expected);
}

TEST_F(SingletonTest, CreationThatAsksForItselfGetsTheInstanceBeingCreated) {
    Jellomo::SelfAsking* self = Jellomo::SelfAsking::Instance();
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->seen, self);
    Jellomo::Chicken* chicken = Jellomo::Chicken::Instance();
    ASSERT_NE(chicken->egg, nullptr);
    EXPECT_EQ(chicken->egg->chicken, chicken);
    EXPECT_EQ(Jellomo::Egg::Instance(), chicken->egg);
    std::vector<Jellomo::Chicken*> chickens;
    world.FindAll(chickens, true);
    // A single chicken in the world shows that the egg's nested request did not create a second
    // one.
    EXPECT_EQ(chickens.size(), 1u);
}

TEST_F(SingletonTest, AdoptsAnInstancePlacedInAScene) {
    world.LoadScene("Level", LoadMode::Single);
    Frame();
    // Created after "Level" has been loaded and before anyone calls Instance(), so there is a
    // component to find and no reason to create one.
    auto* placed = world.CreateObject("Placed")->AddComponent<Jellomo::EventManager>();
    EXPECT_EQ(Jellomo::EventManager::Instance(), placed);
    // Adoption leaves the object in its own scene; only instances made on demand are expected in
    // the persistent one.
    EXPECT_FALSE(placed->Owner().GetScene()->IsPersistent());
}

TEST_F(SingletonTest, AfterDestructionInstanceWarnsAndReturnsNullEveryCall) {
    auto* bus = Jellomo::EventManager::Instance();
    world.Destroy(&bus->Owner());
    Frame();
    // Starts capturing after the destruction, so the count of 2 below comes from the two
    // Instance() calls alone: one warning for each call, not one for the type.
    LogCapture log;
    EXPECT_EQ(Jellomo::EventManager::Instance(), nullptr);
    EXPECT_EQ(Jellomo::EventManager::Instance(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        "[SingletonJM] Instance 'Jellomo.EventManager' already destroyed. Returning null."),
              2);
}

TEST_F(SingletonTest, QuitNoticeShutsDownAndTheStiltGameWarnsInItsOwnWords) {
    ASSERT_NE(Stiltano::EventManager::Instance(), nullptr);
    // No frame follows, so the quit must take effect on singletons within this call.
    world.Quit();
    LogCapture log;
    EXPECT_EQ(Stiltano::EventManager::Instance(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "[Singleton] Instance 'Stiltano.EventManager' already destroyed. Returning null."));
}

TEST_F(SingletonTest, DestroyingEitherOfTwoPlacedInstancesShutsDown) {
    world.CreateObject("A")->AddComponent<Jellomo::EventManager>();
    auto* second = world.CreateObject("B")->AddComponent<Jellomo::EventManager>();
    // Establishes that the instance in use is not the second one. Destroying the second still
    // makes Instance() return null, although the component on "A" was left alone: losing any
    // instance shuts the whole type down.
    ASSERT_NE(Jellomo::EventManager::Instance(), second);
    world.Destroy(&second->Owner());
    Frame();
    LogCapture log;
    EXPECT_EQ(Jellomo::EventManager::Instance(), nullptr);
}

TEST_F(SingletonTest, GameManagerSetsTheFrameRateAndSurvives) {
    auto* gm = world.CreateObject("Boot")->AddComponent<GameManager>();
    // No frame has run since AddComponent, so the frame rate, the move to the persistent scene and
    // the Initialized flag are all set while the component is being added.
    EXPECT_EQ(Time::TargetFrameRate(), 60);
    EXPECT_TRUE(gm->Owner().GetScene()->IsPersistent());
    EXPECT_TRUE(GameManager::Initialized);
}

}  // namespace
