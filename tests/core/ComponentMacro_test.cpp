// A component may declare its hooks right after TWINRUN_COMPONENT, in the private part it leaves;
// this source compiling is half of the test.
#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Ticker : Component {
    TWINRUN_COMPONENT("Test.Ticker")
    void OnFrame() override { ++frames; }
    void OnFixedStep() override { ++steps; }

public:
    int frames = 0;
    int steps = 0;
};

TEST(ComponentMacro, HooksDeclaredRightAfterTheMacroAreListedAndCalled) {
    World world;
    auto* ticker = world.CreateObject("T")->AddComponent<Ticker>();
    EXPECT_EQ(ticker->Hooks(), unsigned{kFrameHook | kFixedStepHook});
    for (int i = 0; i < 3; ++i) world.Frame(0.05f);  // fixed steps come once it has started
    EXPECT_EQ(ticker->frames, 3);
    EXPECT_GE(ticker->steps, 2);
}

}  // namespace
