/*
 * Tests toasts sent through the native bridge, layer changes down an object tree, and the random
 * and vector helpers. Toast() needs an activity; with one it sets up the utility plugin if that
 * isn't ready and posts the message, which appears once the UI thread tasks run. The bridge and
 * the plugin fields are static, so the fixture puts them back to a known state.
 */
#include "framework/Jellomo.h"
#include "framework/Stiltano.h"

#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct UtilsTest : ::testing::Test {
    UtilsTest() {
        native::ResetBridge();
        // These statics outlive a test. A leftover true would make Toast() skip the setup that the
        // next test expects to see.
        kelvaneJM::Utils::PluginReady = false;
        kelvaneJM::Utils::activity = {};
    }
    ~UtilsTest() override { native::ResetBridge(); }
    // The utility plugin as the device has it: constructible, with SetActivity.
    static int DefinePlugin() {
        // Static because the method below captures nothing and is called after this function has
        // returned.
        static int setActivityCalls;
        setActivityCalls = 0;
        native::ClassDefinition plugin;
        plugin.name = std::string(framework::kUtilityPluginClass);
        // Returning true makes construction succeed; a definition without this callback can't be
        // built.
        plugin.construct = [](native::Instance&, native::Args) { return true; };
        plugin.methods["SetActivity"] = [](native::Instance&, native::Args) -> std::optional<native::Value> {
            ++setActivityCalls;
            return native::Value{};
        };
        native::DefineClass(std::move(plugin));
        return 0;
    }
    World world;
};

TEST_F(UtilsTest, ToastWithoutAnActivityDoesNothing) {
    DefinePlugin();
    kelvaneJM::Utils::Toast("Need more key");
    // Runs whatever was posted, so the empty list means that no toast was queued, not that one is
    // still waiting.
    native::RunUiThreadTasks();
    EXPECT_TRUE(native::Toasts::Shown().empty());
}

TEST_F(UtilsTest, ToastShowsOnTheActivityAndSetsThePluginUpOnce) {
    DefinePlugin();
    native::InstallDesktopActivity();
    kelvaneJM::Utils::Toast("Thank for rating!");
    EXPECT_TRUE(kelvaneJM::Utils::PluginReady);
    // Kept for comparison: an equal handle after the second toast shows that the plugin was not
    // built again.
    const native::Object pluginAfterFirst = kelvaneJM::Utils::plugin;
    kelvaneJM::Utils::Toast("Need more key");
    EXPECT_EQ(kelvaneJM::Utils::plugin, pluginAfterFirst);
    // Both messages are still queued here and appear in the order they were sent.
    native::RunUiThreadTasks();
    EXPECT_EQ(native::Toasts::Shown(), (std::vector<std::string>{"Thank for rating!", "Need more key"}));
}

TEST_F(UtilsTest, APluginThatCannotBeBuiltIsTriedAgainWhileToastsStillShow) {
    native::InstallDesktopActivity();
    native::ClassDefinition broken;  // known but not constructible
    broken.name = std::string(framework::kUtilityPluginClass);
    native::DefineClass(std::move(broken));
    LogCapture log;
    // The failed setup leaves PluginReady false, so the next toast tries again. The message itself
    // doesn't depend on the plugin.
    Stiltano::Utils::Toast("No AD available");
    EXPECT_FALSE(Stiltano::Utils::PluginReady);
    // Defines the same class name again; the working definition takes the place of the broken one.
    DefinePlugin();
    Stiltano::Utils::Toast("No AD available");
    EXPECT_TRUE(Stiltano::Utils::PluginReady);
    native::RunUiThreadTasks();
    EXPECT_EQ(native::Toasts::Shown().size(), 2u);
}

TEST_F(UtilsTest, SetLayerRecursivelyReachesEveryDescendant) {
    // A null root is accepted and changes nothing.
    kelvaneJM::Utils::SetLayerRecursively(nullptr, 5);
    SceneObject* a = world.CreateObject("A");
    SceneObject* b = world.CreateObject("B", &a->GetTransform());
    SceneObject* c = world.CreateObject("C", &b->GetTransform());
    // An inactive object must be reached too, here two levels below the root.
    c->SetActive(false);
    kelvaneJM::Utils::SetLayerRecursively(a, 5);
    EXPECT_EQ(a->Layer(), 5);
    EXPECT_EQ(b->Layer(), 5);
    EXPECT_EQ(c->Layer(), 5);
}

TEST_F(UtilsTest, RandomDrawsStayInTheirShapes) {
    Random::Seed(9);
    const std::array<Vec2, 3> tri{Vec2(0, 0), Vec2(4, 0), Vec2(0, 2)};
    bool minus = false, plus = false;
    for (int i = 0; i < 500; ++i) {
        const Vec2 p = kelvaneJM::Utils::RandomWithinTriangle(tri);
        EXPECT_GE(p.x, -1e-5f);
        EXPECT_GE(p.y, -1e-5f);
        // The slanted side runs from (4, 0) to (0, 2), where x/4 + y/2 is 1: the midpoint (2, 1)
        // gives 0.5 + 0.5. The small margins allow for float rounding.
        EXPECT_LE(p.x / 4 + p.y / 2, 1 + 1e-5f);
        const int s = kelvaneJM::Utils::RandomSign();
        ASSERT_TRUE(s == -1 || s == 1);
        minus |= s == -1;
        plus |= s == 1;
    }
    EXPECT_TRUE(minus && plus);
    // Drops the middle component, so (1, 2, 3) becomes (1, 3).
    EXPECT_EQ(kelvaneJM::Utils::Vector3XZ({1, 2, 3}), Vec2(1, 3));
}

}  // namespace
