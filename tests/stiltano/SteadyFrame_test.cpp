// A running stilt level allocates nothing from frame to frame.
#include "Fixture.h"

#include "support/CountingNew.h"
#include "tools/Register.h"

namespace sttest {
namespace {

struct SteadyFrameTest : StiltFixture {};

TEST_F(SteadyFrameTest, RunningDownTheRoadAllocatesNothing) {
    tools::RegisterComponents();
    world.LoadScene("Gameplay", LoadMode::Single);
    Frames(3);
    Press({270, 300});
    Frames(100);  // through the first gems; the road ahead is clear up to the barrier
    SceneObject* runnerObject = world.FindObject("Runner");
    ASSERT_NE(runnerObject, nullptr);
    const float z0 = runnerObject->GetTransform().Position().z;
    const long long before = CountingNew::Allocations();
    Frames(120);
    EXPECT_EQ(CountingNew::Allocations() - before, 0);
    EXPECT_GT(runnerObject->GetTransform().Position().z, z0 + 10);
    EXPECT_LT(runnerObject->GetTransform().Position().z, 50);
}

}  // namespace
}  // namespace sttest
