// Once a window run shows its banner, an ad with its countdown and a toast, a frame of the
// stand-ins allocates nothing.
#include "PlatformFixture.h"

#include "engine/render/Screen.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "support/CountingNew.h"
#include "support/TestAds.h"

namespace {

using namespace engine;

TEST_F(PlatformTest, SteadyWindowFramesAllocateNothing) {
    platform::SetRunMode(platform::RunMode::Window);
    Screen::SetSize(800, 600);
    auto& sdk = testads::Start(testads::Settings(0.1f, 30));
    Run(0.15f);
    sdk.CreateBanner(ads::Format::Banner, "0123456789abcdef", ads::BannerPosition::BottomCenter);
    sdk.ShowBanner(ads::Format::Banner, "0123456789abcdef");
    sdk.Load(ads::Format::Rewarded, "0123456789abcdef");
    Run(0.15f);
    sdk.Show(ads::Format::Rewarded, "0123456789abcdef");
    native::Toasts::Enqueue("No AD available", native::Toasts::kLengthLong);
    Run(1.5f);  // every countdown digit's glyph has been laid out once

    const long long before = CountingNew::Allocations();
    Run(1.5f);
    EXPECT_EQ(CountingNew::Allocations() - before, 0);
    ASSERT_TRUE(sdk.Showing());
    EXPECT_FALSE(world_->GetSystem<platform::PlatformSystem>().Overlay().Empty());
}

}  // namespace
