// Once a window run shows its banner, an ad with its countdown and a toast, a frame of the
// stand-ins allocates nothing.
#include "PlatformFixture.h"

#include "engine/render/Screen.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t n, std::size_t align = 0) {
    if (counting) ++allocations;
    void* p = align ? std::aligned_alloc(align, (n + align - 1) / align * align) : std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return Allocate(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return Allocate(n, static_cast<std::size_t>(a)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using namespace engine;

TEST_F(PlatformTest, SteadyWindowFramesAllocateNothing) {
    platform::SetRunMode(platform::RunMode::Window);
    Screen::SetSize(800, 600);
    ads::Settings s;
    s.sdkKey = "test-key";
    s.fill.initSeconds = 0.1f;
    s.fill.loadSeconds = 0.1f;
    s.fill.adSeconds = 30;
    auto& sdk = ads::AdSdk::Instance();
    sdk.Configure(s);
    sdk.SetSdkKey(s.sdkKey);
    sdk.Initialize();
    Run(0.15f);
    sdk.CreateBanner(ads::Format::Banner, "0123456789abcdef", ads::BannerPosition::BottomCenter);
    sdk.ShowBanner(ads::Format::Banner, "0123456789abcdef");
    sdk.Load(ads::Format::Rewarded, "0123456789abcdef");
    Run(0.15f);
    sdk.Show(ads::Format::Rewarded, "0123456789abcdef");
    native::Toasts::Enqueue("No AD available", native::Toasts::kLengthLong);
    Run(1.5f);  // every countdown digit's glyph has been laid out once

    allocations = 0;
    counting = true;
    Run(1.5f);
    counting = false;
    EXPECT_EQ(allocations, 0);
    ASSERT_TRUE(sdk.Showing());
    EXPECT_FALSE(world_->GetSystem<platform::PlatformSystem>().Overlay().Empty());
}

}  // namespace
