// Screens on a running level allocate nothing from frame to frame.
#include "Fixture.h"

#include "engine/assets/SceneSource.h"

#include "support/CountingNew.h"

namespace sctest {
namespace {

struct SteadyFrameTest : ScreensFixture {
    SteadyFrameTest() { assets::InstallSceneSource(*world); }
};

TEST_F(SteadyFrameTest, TheHomeResultAndShopScreensAllocateNothingPerFrame) {
    TheProfile().SetCoins(2000);
    TheProfile().SetSkinProgress(0.5f);
    for (const char* name : {"HomeJM", "ResultJM", "ShopJM"}) world->LoadScene(name, LoadMode::Additive);
    Frames(30);  // scenes built, first layouts and glyphs made; the result's bar is filling
    const long long before = CountingNew::Allocations();
    Frames(20);
    EXPECT_EQ(CountingNew::Allocations() - before, 0);
    EXPECT_NE(world->FindFirst<ResultScene>(), nullptr);
}

}  // namespace
}  // namespace sctest
