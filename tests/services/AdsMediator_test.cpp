/*
 * Runs the ads manager in a real world, frame by frame, against the ad SDK with test settings. A
 * test first configures the SDK with a fill rate, then starts the manager, then lets frames pass
 * so that loads, retries and shows can happen. What the manager did is read from its counters, the
 * log, and the game's time scale and volume. The SDK, the singletons, the time scale and the
 * volume are shared by the whole process, so state left behind by one test would reach the next.
 */
#include "services/Ads.h"
#include "services/Register.h"

#include "framework/Register.h"

#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Native.h"
#include "engine/platform/Platform.h"
#include "engine/tween/Tween.h"

#include "support/CountingMalloc.h"
#include "support/TestAds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace engine;
using services::AdsMediator;

namespace {

// Resets the shared state both before and after a test. The time scale is not among the things put
// back here, so a test that changes it has to restore it.
struct AdsMediatorTest : ::testing::Test {
    AdsMediatorTest() {
        framework::ResetSingletons();
        ads::AdSdk::Reset();
        native::ResetBridge();
        analytics::Analytics::Reset();
        // The process id keeps test processes running side by side from writing to the same file.
        analytics::Analytics::SetEventsFile(std::filesystem::temp_directory_path() /
                                            ("twinrun-ads-" + std::to_string(getpid()) + ".jsonl"));
        // A manager that finds another one in place destroys itself, so a leftover reference must
        // not survive into the next test.
        AdsMediator::instance.Reset();
        platform::EnsureTicking();
    }
    ~AdsMediatorTest() override {
        worldOwner.reset();  // managers unsubscribe from the SDK before it is reset
        ads::AdSdk::Reset();
        // A rewarded ad mutes the game; a test that ends during one would otherwise leave later
        // tests silent.
        Audio::SetMasterVolume(1);
        framework::ResetSingletons();
    }
    // A rate of 1 lets loads succeed and 0 makes them fail with no fill.
    void Configure(float fillRate) {
        ads::AdSdk::Instance().Configure(testads::WithUnits(testads::Settings(0.1f, 1, fillRate)));
    }
    AdsMediator* Start() {
        auto* m = world.CreateObject("Ads")->AddComponent<AdsMediator>();
        Frames(2);
        return m;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(1 / 60.f);
    }
    // The cast drops any fraction of a frame, and the extra frame makes sure the full time has
    // passed: 0.5 s runs 31 frames.
    void Seconds(float s) { Frames(static_cast<int>(s * 60) + 1); }
    // Held by pointer so that the destructor can end the world before it resets the SDK. It must
    // stay declared above the reference, since members are initialised in order.
    std::unique_ptr<World> worldOwner = std::make_unique<World>();
    World& world = *worldOwner;
};

TEST(AdsRetryTest, DelaysDoubleUpToSixtyFourSeconds) {
    struct Case {
        int failures;
        float seconds;
    };
    // The delay is 2 to the power of the failures: 6 of them reach 64 s, and 7 and 20 check that
    // it grows no further.
    for (Case c : {Case{1, 2}, {2, 4}, {3, 8}, {4, 16}, {5, 32}, {6, 64}, {7, 64}, {20, 64}})
        EXPECT_FLOAT_EQ(AdsMediator::RetryDelay(c.failures), c.seconds) << c.failures;
}

TEST_F(AdsMediatorTest, LoadsAfterInitialisationAndTheTemplateUnitNeverFills) {
    Configure(1);
    LogCapture log;
    AdsMediator* m = Start();
    Seconds(0.5f);
    EXPECT_TRUE(m->isRewardedAdAvailable());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Interstitial loaded"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Rewarded ad loaded"));
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "Rewarded interstitial ad failed to load with error code: InvalidAdUnitId"));
    // Exactly one failure: the first retry comes only after 2 s and just half a second has passed.
    EXPECT_EQ(m->rewardedInterstitialRetryAttempt, 1);
    EXPECT_EQ(AdsMediator::instance.Get(), m);
    // A persistent scene keeps the manager alive when the game changes scenes.
    EXPECT_TRUE(m->Owner().GetScene()->IsPersistent());
    const ads::BannerView* banner = ads::AdSdk::Instance().FindBanner(ads::Format::Banner, "00000000000000c3");
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->created);
    EXPECT_TRUE(banner->visible);
    EXPECT_EQ(banner->position, ads::BannerPosition::BottomCenter);
    EXPECT_EQ(banner->background, Color(0, 0, 0, 1));
}

TEST_F(AdsMediatorTest, FailuresRetryWithGrowingDelays) {
    Configure(0);
    AdsMediator* m = Start();
    // The first failure falls in this half second, the second about 2 s later and the third 4 s
    // after that. The checks at about 2.5, 5.5 and 7 s lie on either side of those moments.
    Seconds(0.5f);
    EXPECT_EQ(m->interstitialRetryAttempt, 1);
    Seconds(2);  // the retry after 2 s fails again
    EXPECT_EQ(m->interstitialRetryAttempt, 2);
    Seconds(3);  // the next waits 4 s
    EXPECT_EQ(m->interstitialRetryAttempt, 2);
    Seconds(1.5f);
    EXPECT_EQ(m->interstitialRetryAttempt, 3);
}

TEST_F(AdsMediatorTest, RetriesRunOnRealTimeAndASuccessStartsTheCountAgain) {
    Configure(0);
    Time::SetScale(0);  // a frozen game doesn't hold the retries back
    AdsMediator* m = Start();
    Seconds(0.5f);
    EXPECT_EQ(m->interstitialRetryAttempt, 1);
    Seconds(2);
    EXPECT_EQ(m->interstitialRetryAttempt, 2);
    // Changes a copy of the current settings, so that only the fill rate differs when they are
    // applied again.
    ads::Settings settings = ads::AdSdk::Instance().GetSettings();
    settings.fill.fillRate = 1;
    ads::AdSdk::Instance().Configure(settings);
    Seconds(4.2f);  // the retry after 4 s fills
    EXPECT_TRUE(ads::AdSdk::Instance().IsReady(ads::Format::Interstitial, "00000000000000a1"));
    // Back at zero, so the next failure would wait 2 s again and not 8.
    EXPECT_EQ(m->interstitialRetryAttempt, 0);
    Time::SetScale(1);
}

TEST_F(AdsMediatorTest, AnAdThatFailsToDisplayIsLoadedAgainAtOnce) {
    Configure(1);
    AdsMediator* m = Start();
    Seconds(0.5f);
    // Takes up the screen, which is what makes the interstitial below fail to display.
    m->ShowRewardedAd();  // on screen for a second
    LogCapture log;
    m->ShowInterstitial();
    // Far shorter than the smallest retry delay of 2 s, so an ad that is ready by now was not
    // loaded by a delayed retry.
    Seconds(0.3f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Interstitial failed to display with error code: AdAlreadyShowing"));
    EXPECT_TRUE(ads::AdSdk::Instance().IsReady(ads::Format::Interstitial, "00000000000000a1"));
}

TEST_F(AdsMediatorTest, TheGameResumesOnTheRewardOrWhenTheAdIsClosedEarly) {
    // The destructor restores the mode even when a failed ASSERT leaves the test early. In
    // headless mode the ad would hide by itself and could not be closed early.
    struct WindowMode {  // the ad waits for its close button
        WindowMode() { platform::SetRunMode(platform::RunMode::Window); }
        ~WindowMode() { platform::SetRunMode(platform::RunMode::Headless); }
    } window;
    Configure(1);
    AdsMediator* m = Start();
    Seconds(0.5f);
    m->ShowRewardedAd();
    Seconds(0.2f);
    ASSERT_EQ(Time::Scale(), 0.f);
    LogCapture log;
    ads::AdSdk::Instance().Close();  // no reward
    Frames(2);
    EXPECT_EQ(Time::Scale(), 1.f);
    EXPECT_EQ(Audio::MasterVolume(), 1.f);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Rewarded ad dismissed"));

    // Leaves time for the next rewarded ad to load before it is shown.
    Seconds(0.5f);
    m->ShowRewardedAd();
    Seconds(1.5f);  // run to the end: rewarded, still on screen
    // The ad is still up, so the game must have resumed because of the reward and not because the
    // ad was hidden.
    ASSERT_TRUE(ads::AdSdk::Instance().Showing().has_value());
    EXPECT_EQ(Time::Scale(), 1.f);
    EXPECT_EQ(Audio::MasterVolume(), 1.f);
    ads::AdSdk::Instance().Close();
}

TEST_F(AdsMediatorTest, TheBannerToggleFollowsItsOwnFlag) {
    Configure(1);
    AdsMediator* m = Start();
    Seconds(0.5f);
    const ads::BannerView* banner = ads::AdSdk::Instance().FindBanner(ads::Format::Banner, "00000000000000c3");
    ASSERT_NE(banner, nullptr);
    // Hidden first, so that the toggle's show is a change that can be seen.
    m->HideBanner();
    m->ToggleBannerVisibility();  // the flag starts false: show
    EXPECT_TRUE(banner->visible);
    EXPECT_TRUE(m->isBannerShowing);
    m->ToggleBannerVisibility();
    EXPECT_FALSE(banner->visible);
    EXPECT_FALSE(m->isBannerShowing);
}

TEST_F(AdsMediatorTest, EachSdkEventIsLoggedInItsOwnWords) {
    Configure(1);
    Start();
    using ads::Format;
    enum Kind { Loaded, Hidden, Revenue, Clicked, LoadFailed };
    struct Case {
        Format format;
        Kind kind;
        const char* line;
    };
    const Case cases[] = {
        {Format::Interstitial, Loaded, "Interstitial loaded"},
        {Format::Interstitial, Hidden, "Interstitial dismissed"},
        {Format::Interstitial, Revenue, "Interstitial revenue paid"},
        {Format::Rewarded, Loaded, "Rewarded ad loaded"},
        {Format::Rewarded, Hidden, "Rewarded ad dismissed"},
        {Format::Rewarded, Revenue, "Rewarded ad revenue paid"},
        {Format::Rewarded, Clicked, "Rewarded ad clicked"},
        {Format::RewardedInterstitial, Loaded, "Rewarded interstitial ad loaded"},
        {Format::RewardedInterstitial, Hidden, "Rewarded interstitial ad dismissed"},
        {Format::RewardedInterstitial, Revenue, "Rewarded interstitial ad revenue paid"},
        {Format::RewardedInterstitial, Clicked, "Rewarded interstitial ad clicked"},
        {Format::Rewarded, LoadFailed, "Rewarded ad failed to load with error code: NoFill"},
        {Format::Banner, Clicked, "Banner ad clicked"},
        {Format::Banner, LoadFailed, "Banner ad failed to load with error code: NoFill"},
    };
    for (const Case& c : cases) {
        // The events are raised on the SDK directly, so each case depends on the manager's
        // handlers alone and not on an ad really loading or showing.
        ads::FormatEvents& events = ads::AdSdk::Instance().Events(c.format);
        const ads::AdInfo info{c.format, "unit", "network", 0};
        // A new capture for each case, so a line logged for an earlier one can't satisfy this
        // check.
        LogCapture log;
        switch (c.kind) {
            case Loaded: events.loaded.Raise(info); break;
            case Hidden: events.hidden.Raise(info); break;
            case Revenue: events.revenuePaid.Raise(info); break;
            case Clicked: events.clicked.Raise(info); break;
            case LoadFailed: events.loadFailed.Raise("unit", ads::ErrorCode::NoFill); break;
        }
        // A failure is a warning; the rest only say what happened.
        EXPECT_TRUE(log.Contains(c.kind == LoadFailed ? LogLevel::Warning : LogLevel::Info, c.line)) << c.line;
    }
    LogCapture log;  // interstitial clicks aren't logged
    ads::AdSdk::Instance()
        .Events(Format::Interstitial)
        .clicked.Raise(ads::AdInfo{Format::Interstitial, "unit", "network", 0});
    EXPECT_FALSE(log.Contains(LogLevel::Info, "Interstitial clicked"));
}

TEST_F(AdsMediatorTest, InitialisationFailuresAndRetriesAllocateNothingOnceStarted) {
    if (!CountingMalloc::kCounting) GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
    Configure(0);
    AdsMediator* m = Start();
    // What a game has made before play: the log's printer, a tween record.
    log::Info("level loaded");
    // The first log line and the first tween may allocate once. Doing both before the count starts
    // keeps that out of the result.
    tween::DelayedCall(0, [] {});
    Frames(1);
    const long long before = CountingMalloc::Allocations();
    // Long enough for the failures at the start, after 2 s and after 4 more. The fourth would come
    // 8 s later, so the count stops at 3.
    Seconds(7.5f);  // initialisation, then failures retried after 2 and 4 s
    // Taken before the checks, so that anything they allocate is not counted.
    const long long made = CountingMalloc::Allocations() - before;
    EXPECT_EQ(m->interstitialRetryAttempt, 3);
    EXPECT_EQ(made, 0);
}

TEST_F(AdsMediatorTest, ARewardedAdFreezesAndSilencesTheGameUntilItIsHidden) {
    Configure(1);
    AdsMediator* m = Start();
    Seconds(0.5f);
    m->ShowRewardedAd();
    Seconds(0.2f);
    EXPECT_EQ(Time::Scale(), 0.f);
    EXPECT_EQ(Audio::MasterVolume(), 0.f);
    // With the 0.2 s before it this passes the one second show, and hiding the ad brings back both
    // time and sound.
    Seconds(1.5f);  // the headless show runs its second and hides
    EXPECT_EQ(Time::Scale(), 1.f);
    EXPECT_EQ(Audio::MasterVolume(), 1.f);
    Seconds(0.5f);
    EXPECT_TRUE(m->isRewardedAdAvailable());  // the next one was loaded
}

TEST_F(AdsMediatorTest, ASecondManagerDestroysItselfAndLeavesTheFirst) {
    Configure(1);
    AdsMediator* first = Start();
    // A Ref turns empty when its object is destroyed, where a plain pointer would dangle and could
    // not be tested.
    Ref<SceneObject> second(world.CreateObject("Again"));
    second->AddComponent<AdsMediator>();
    Frames(2);
    EXPECT_FALSE(second);
    EXPECT_EQ(AdsMediator::instance.Get(), first);
}

TEST_F(AdsMediatorTest, StiltFacadeForwardsInterstitialsAndOnlyToastsForRewards) {
    Configure(1);
    services::RegisterComponents();
    framework::RegisterComponents();
    auto* boot = world.CreateObject("Boot")->AddComponent<Stiltano::GameManager>();
    // No frame has run yet, so adding the component is enough to initialise the game manager.
    EXPECT_TRUE(Stiltano::GameManager::Initialized);
    (void)boot;
    Stiltano::Ads* ads = Stiltano::Ads::Instance();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->InterstitialIntervalTime(), 35);
    native::InstallDesktopActivity();
    bool called = false;
    ads->ShowRewardedAd([&](bool) { called = true; }, "skip");
    Frames(1);
    EXPECT_EQ(native::Toasts::Shown(), (std::vector<std::string>{"No AD available"}));
    // The callback isn't called at all, not even with false, so a caller can't rely on it to carry
    // on.
    EXPECT_FALSE(called);
    AdsMediator* m = Start();
    Seconds(0.5f);
    LogCapture log;
    ads->ShowInterstitial("result");
    Seconds(0.2f);
    // The interstitial that had loaded is no longer ready, which shows that the request went
    // through to the mediator and used it.
    EXPECT_FALSE(ads::AdSdk::Instance().IsReady(ads::Format::Interstitial, "00000000000000a1"));
    (void)m;
}

}  // namespace
