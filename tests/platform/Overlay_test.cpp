#include "PlatformFixture.h"
#include "support/TestAds.h"

#include "engine/input/Input.h"
#include "engine/render/Screen.h"

using namespace engine;

namespace {

constexpr std::string_view kOverlayUnit = "0123456789abcdef";

class OverlayTest : public PlatformTest {
protected:
    void SetUp() override {
        // The base goes first: it makes the world that Run steps, and it sets the headless mode
        // that the next line replaces.
        PlatformTest::SetUp();
        platform::SetRunMode(platform::RunMode::Window);
        Screen::SetSize(800, 600);
        testads::Start(testads::Settings(0.1f, 1));
        Run(0.15f);
    }
    const DrawList2D& Overlay() { return world_->GetSystem<platform::PlatformSystem>().Overlay(); }
    // The bounds of every vertex of the list.
    static Rect Bounds(const DrawList2D& list) {
        // The corners start inverted so that the first vertex replaces both. An empty list would
        // leave a width and height of about -2e9, so an empty overlay can't pass for a real
        // rectangle.
        Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        for (const auto& v : list.Vertices()) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
};

TEST_F(OverlayTest, AFullScreenAdCoversTheScreenAndThePointerClosesIt) {
    EXPECT_TRUE(Overlay().Empty());
    auto& sdk = ads::AdSdk::Instance();
    sdk.Load(ads::Format::Interstitial, kOverlayUnit);
    Run(0.15f);
    sdk.Show(ads::Format::Interstitial, kOverlayUnit);
    Run(0.1f);
    ASSERT_FALSE(Overlay().Empty());
    EXPECT_EQ(Bounds(Overlay()), (Rect{0, 0, 800, 600}));

    // The button is taken from the layout for the same 800 by 600 size, and the press lands in its
    // middle, so the test holds no button coordinates of its own.
    const Rect close = ads::LayoutOverlay(800, 600).closeButton;
    InputEvent down;
    down.kind = InputEvent::Kind::PointerDown;
    down.position = {close.x + close.width / 2, close.y + close.height / 2};
    // The press is only queued here; the two frames of Run(0.1f) deliver it.
    world_->GetSystem<InputSystem>().Enqueue(down);
    Run(0.1f);
    EXPECT_FALSE(sdk.Showing());
    EXPECT_TRUE(Overlay().Empty());
}

TEST_F(OverlayTest, ToastsAndBannersDrawNearTheBottom) {
    native::Toasts::Enqueue("Thank for rating!", 0);
    Run(0.05f);
    ASSERT_FALSE(Overlay().Empty());
    Rect toast = Bounds(Overlay());
    EXPECT_GT(toast.y, 0);
    // With y going up from the bottom, a top edge under 300 keeps the whole toast in the lower
    // half of the 600 high screen.
    EXPECT_LT(toast.y + toast.height, 300);
    EXPECT_NEAR(toast.x + toast.width / 2, 400, 1);
    Run(2.1f);
    EXPECT_TRUE(Overlay().Empty());

    auto& sdk = ads::AdSdk::Instance();
    sdk.CreateBanner(ads::Format::Banner, kOverlayUnit, ads::BannerPosition::BottomCenter);
    Run(0.15f);
    EXPECT_TRUE(Overlay().Empty());  // created and loaded, not shown yet
    sdk.ShowBanner(ads::Format::Banner, kOverlayUnit);
    Run(0.05f);
    // Exact equality also shows that the toast is gone, as any other vertices would widen the
    // bounds.
    EXPECT_EQ(Bounds(Overlay()), ads::BannerRect(*sdk.FindBanner(ads::Format::Banner, kOverlayUnit), 800, 600));
}

TEST_F(OverlayTest, WindowRunsHaveTheDesktopActivityHeadlessRunsNone) {
    EXPECT_TRUE(native::Class(native::kPlayerClass).GetStatic<native::Object>("currentActivity"));
    // The mode switch takes effect on the next lookup, with no frame run in between.
    platform::SetRunMode(platform::RunMode::Headless);
    EXPECT_FALSE(native::Class(native::kPlayerClass).GetStatic<native::Object>("currentActivity"));
}

TEST_F(OverlayTest, HeadlessRunsWithoutPicturesDrawNothing) {
    platform::SetRunMode(platform::RunMode::Headless);
    native::Toasts::Enqueue("No AD available", 0);
    Run(0.05f);
    EXPECT_TRUE(Overlay().Empty());
}

}  // namespace

#include "engine/gl/Capture.h"
#include "engine/gl/Context.h"
#include "engine/gl/RenderSystem.h"

namespace {

// The overlay as drawn into an off-screen GL context.
TEST_F(OverlayTest, TheAdOverlayIsDrawnWithTitleAndCloseControl) {
    std::string error;
    auto context = gl::OffscreenContext::Create(400, 300, error);
    if (!context) GTEST_SKIP() << "no off-screen GL context: " << error;
    // The screen has the size of the context, so layout coordinates are also pixel coordinates.
    Screen::SetSize(400, 300);
    world_->GetSystem<gl::RenderSystem>();
    auto& sdk = ads::AdSdk::Instance();
    sdk.Load(ads::Format::Rewarded, kOverlayUnit);
    Run(0.15f);
    sdk.Show(ads::Format::Rewarded, kOverlayUnit);
    Run(0.1f);
    const engine::Image shot = gl::ReadPixels();
    ASSERT_EQ(shot.width, 400);
    // Image rows count from the top: in a picture 300 high, y = 5 reads row 294.
    auto at = [&](int x, int y) { return shot.At(x, shot.height - 1 - y); };  // origin bottom-left
    const Rect close = ads::LayoutOverlay(400, 300).closeButton;
    const Color inCloseBox = at(static_cast<int>(close.x) + 2, static_cast<int>(close.y) + 2);
    EXPECT_NEAR(inCloseBox.r, 0.25f, 0.03f);
    EXPECT_NEAR(inCloseBox.b, 0.3f, 0.03f);
    // White title letters across the middle band, none in the dark corner.
    int white = 0;
    for (int y = 135; y < 180; ++y)
        for (int x = 0; x < 400; ++x) white += at(x, y).r > 0.8f && at(x, y).g > 0.8f;
    EXPECT_GT(white, 100);
    EXPECT_LT(at(5, 5).r, 0.15f);
    world_.reset();  // GL objects go while their context is current
}

TEST_F(OverlayTest, HeadlessPicturesShowTheBannerAcrossTheBottom) {
    std::string error;
    auto context = gl::OffscreenContext::Create(540, 960, error);
    if (!context) GTEST_SKIP() << "no off-screen GL context: " << error;
    platform::SetRunMode(platform::RunMode::Headless);
    Screen::SetSize(540, 960);
    world_->GetSystem<gl::RenderSystem>();
    auto& sdk = ads::AdSdk::Instance();
    sdk.CreateBanner(ads::Format::Banner, kOverlayUnit, ads::BannerPosition::BottomCenter);
    sdk.SetBannerBackgroundColor(ads::Format::Banner, kOverlayUnit, Color(0.2f, 0.6f, 0.2f, 1));
    sdk.ShowBanner(ads::Format::Banner, kOverlayUnit);
    // The banner was shown before any frame ran, so these four frames must cover its loading as
    // well as its drawing.
    Run(0.2f);
    const engine::Image shot = gl::ReadPixels();
    auto at = [&](int x, int y) { return shot.At(x, shot.height - 1 - y); };  // origin bottom-left
    // Samples near the left edge, the centre and the right edge of 540 pixels show that the banner
    // spans the full width.
    for (int x : {2, 270, 537}) {
        EXPECT_NEAR(at(x, 2).g, 0.6f, 0.03f) << x;
        EXPECT_NEAR(at(x, 47).g, 0.6f, 0.03f) << x;
        EXPECT_LT(at(x, 53).g, 0.1f) << x;  // 50 pixels high at 160 dpi
    }
    // The context is local to this test and would be gone before TearDown drops the world.
    world_.reset();
}

}  // namespace
