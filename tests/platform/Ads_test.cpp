/*
 * Drives the ad SDK singleton through initialisation, loads, shows and banners, and checks the
 * events it raises, its state and its log. A test writes settings with Configure, starts the SDK
 * with Initialize, subscribes a Recorder to one format, then alternates SDK calls with Run,
 * because outcomes arrive as frames advance. A Recorder created after a load leaves that load's
 * events out of its lines. Waits are picked around the quick defaults: 0.2 s to initialise, 0.5 s
 * to load and 2 s of ad, in frames of 0.05 s. A second configuration within one test needs
 * AdSdk::Reset first.
 */
#include "PlatformFixture.h"

#include "engine/core/Log.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::ads;

namespace {

// Accepted as an ad unit id in these tests, unlike the ENTER_... template ids, which fail with
// InvalidAdUnitId.
constexpr std::string_view kUnit = "0123456789abcdef";

// Everything the SDK raises for one format, as text in order.
struct Recorder {
    std::vector<std::string> lines;
    // The handlers capture this, so a Recorder must not be copied or moved and must outlive the
    // events raised while they are subscribed.
    explicit Recorder(Format format) {
        FormatEvents& e = AdSdk::Instance().Events(format);
        e.loaded.Subscribe([this](const AdInfo& a) { Add("loaded", a.adUnitId); });
        e.loadFailed.Subscribe(
            [this](std::string_view id, ErrorCode c) { Add("load failed " + std::string(ErrorCodeName(c)), id); });
        e.displayFailed.Subscribe([this](const AdInfo& a, ErrorCode c) {
            Add("display failed " + std::string(ErrorCodeName(c)), a.adUnitId);
        });
        e.displayed.Subscribe([this](const AdInfo& a) { Add("displayed", a.adUnitId); });
        e.clicked.Subscribe([this](const AdInfo& a) { Add("clicked", a.adUnitId); });
        e.hidden.Subscribe([this](const AdInfo& a) { Add("hidden", a.adUnitId); });
        e.rewardReceived.Subscribe([this](const AdInfo& a, const Reward& r) {
            Add("reward " + std::string(r.label) + " " + std::to_string(r.amount), a.adUnitId);
        });
        e.revenuePaid.Subscribe([this](const AdInfo& a) { Add("revenue", a.adUnitId); });
    }
    // The id goes last, after a space: a reward of 5 gems gives "reward gems 5 0123456789abcdef".
    void Add(std::string what, std::string_view id) { lines.push_back(what + " " + std::string(id)); }
};

class AdsTest : public PlatformTest {
protected:
    // Settings with the given "fill" members over quick defaults, read from a file like the game's.
    void Configure(const std::string& fill, const std::string& sdkKey = "test-key") {
        const auto file =
            WriteSettings("ads", R"({"sdkKey": ")" + sdkKey +
                                     R"(", "fill": {"initSeconds": 0.2, "loadSeconds": 0.5, "adSeconds": 2)" +
                                     (fill.empty() ? "" : ", " + fill) + "}}");
        AdSdk::Instance().Configure(LoadSettings(file));
    }
    // Needs Configure first, as the key is taken from the SDK's settings. Five frames of 0.05 s
    // make 0.25 s, just past the 0.2 s latency.
    void Initialize() {
        AdSdk& sdk = AdSdk::Instance();
        sdk.SetSdkKey(sdk.GetSettings().sdkKey);
        sdk.Initialize();
        Run(0.25f);
        ASSERT_TRUE(sdk.IsInitialized());
    }
    AdSdk& Sdk() { return AdSdk::Instance(); }
};

TEST_F(AdsTest, InitialisationCompletesAfterItsLatency) {
    Configure("");
    int completions = 0;
    Sdk().initialized.Subscribe([&] { ++completions; });
    Sdk().SetSdkKey("test-key");
    Sdk().Initialize([&] { ++completions; });
    Run(0.1f);
    EXPECT_FALSE(Sdk().IsInitialized());
    Run(0.15f);
    EXPECT_TRUE(Sdk().IsInitialized());
    // One completion comes from the subscribed event and one from the callback given to
    // Initialize.
    EXPECT_EQ(completions, 2);
}

TEST_F(AdsTest, WithoutAnSdkKeyInitialisationNeverCompletes) {
    Configure("", "");
    LogCapture log;
    Sdk().SetSdkKey(Sdk().GetSettings().sdkKey);
    Sdk().Initialize();
    // Ten times the configured latency, so a slow start cannot pass for one that does not happen.
    Run(2);
    EXPECT_FALSE(Sdk().IsInitialized());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Ads: no SDK key was set; the SDK does not initialise"));
}

TEST_F(AdsTest, FullFillLoadsAfterTheLatency) {
    Configure(R"("fillRate": 1)");
    Initialize();
    Recorder events(Format::Interstitial);
    Sdk().Load(Format::Interstitial, kUnit);
    EXPECT_TRUE(events.lines.empty());  // outcomes never come inside the call
    Run(0.4f);
    EXPECT_FALSE(Sdk().IsReady(Format::Interstitial, kUnit));
    // Brings the total to 0.55 s, one frame past the 0.5 s latency; at 0.4 s the ad was still
    // loading.
    Run(0.15f);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"loaded 0123456789abcdef"}));
    EXPECT_TRUE(Sdk().IsReady(Format::Interstitial, kUnit));
    // Readiness is kept per format: the same id loaded as an interstitial is not a rewarded ad.
    EXPECT_FALSE(Sdk().IsReady(Format::Rewarded, kUnit));
}

TEST_F(AdsTest, LoadFailuresCarryTheirErrorCode) {
    struct Case {
        const char* fill;
        bool initialise;
        std::string unit;
        const char* expected;
    };
    const Case cases[] = {
        {R"("fillRate": 0)", true, std::string(kUnit), "load failed NoFill"},
        {R"("networkAvailable": false)", true, std::string(kUnit), "load failed NetworkError"},
        {"", true, "ENTER_REWARD_INTER_AD_UNIT_ID_HERE", "load failed InvalidAdUnitId"},
        {"", true, "ENTER_MREC_AD_UNIT_ID_HERE", "load failed InvalidAdUnitId"},
        {"", true, "", "load failed InvalidAdUnitId"},
        {"", false, std::string(kUnit), "load failed NotInitialized"},
    };
    for (const auto& c : cases) {
        // Drops the state of the case before. Without it the NotInitialized case would run on an
        // SDK that an earlier case had already started.
        AdSdk::Reset();
        Configure(c.fill);
        if (c.initialise) Initialize();
        Recorder events(Format::Rewarded);
        Sdk().Load(Format::Rewarded, c.unit);
        Run(0.6f);
        EXPECT_EQ(events.lines, (std::vector<std::string>{std::string(c.expected) + " " + c.unit}))
            << c.fill << " " << c.unit;
        EXPECT_FALSE(Sdk().IsReady(Format::Rewarded, c.unit));
    }
}

TEST_F(AdsTest, AFailedLoadCanBeRetriedAndThenFills) {
    // Both seeds are fixed (the fixture sets the run seed to 0), so the number of failures before
    // the first fill is the same on each run.
    Configure(R"("fillRate": 0.5, "seed": 3)");
    Initialize();
    Recorder events(Format::Rewarded);
    int failures = 0;
    Sdk().Events(Format::Rewarded).loadFailed.Subscribe([&](std::string_view, ErrorCode) { ++failures; });
    // Each attempt waits out the load latency before the next. The limit of 40 only keeps the loop
    // finite should no attempt fill.
    for (int attempt = 0; attempt < 40 && !Sdk().IsReady(Format::Rewarded, kUnit); ++attempt) {
        Sdk().Load(Format::Rewarded, kUnit);
        Run(0.55f);
    }
    EXPECT_TRUE(Sdk().IsReady(Format::Rewarded, kUnit));
    EXPECT_EQ(events.lines.back(), "loaded 0123456789abcdef");
    // One line per failed attempt plus the final "loaded" shows that each attempt was answered
    // exactly once.
    EXPECT_EQ(static_cast<int>(events.lines.size()), failures + 1);
}

TEST_F(AdsTest, AnotherLoadWhileOneIsUnderWayIsAnsweredOnce) {
    Configure("");
    Initialize();
    Recorder events(Format::Interstitial);
    Sdk().Load(Format::Interstitial, kUnit);
    Run(0.2f);
    Sdk().Load(Format::Interstitial, kUnit);
    // Ends 1.2 s after the first call. An outcome of its own for the second call would be due at
    // about 0.7 s and would show up as a second line.
    Run(1);
    EXPECT_EQ(events.lines.size(), 1u);
}

TEST_F(AdsTest, RewardedShowRunsDisplayedRewardHiddenOnRealTime) {
    Configure(R"("rewardAmount": 5, "rewardLabel": "gems")");
    Initialize();
    Sdk().Load(Format::Rewarded, kUnit);
    Run(0.55f);
    Recorder events(Format::Rewarded);
    world_->GetClock().timeScale = 0;  // a paused game does not stop the ad
    Sdk().Show(Format::Rewarded, kUnit);
    // The ad is used up inside the Show call, before the displayed event is raised.
    EXPECT_FALSE(Sdk().IsReady(Format::Rewarded, kUnit));
    Run(0.05f);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"displayed 0123456789abcdef", "revenue 0123456789abcdef"}));
    ASSERT_TRUE(Sdk().Showing());
    EXPECT_EQ(Sdk().Showing()->format, Format::Rewarded);
    // The frame that raises displayed takes nothing off the ad's two seconds, so the 1.9 s that
    // follow leave 0.1 s.
    EXPECT_NEAR(Sdk().Showing()->secondsLeft, 2, 1e-3);
    Run(1.9f);
    EXPECT_EQ(events.lines.size(), 2u);
    EXPECT_NEAR(Sdk().Showing()->secondsLeft, 0.1f, 1e-3);
    // Passes the end of the ad. In headless mode it then hides by itself, with the reward raised
    // before hidden.
    Run(0.15f);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"displayed 0123456789abcdef", "revenue 0123456789abcdef",
                                                      "reward gems 5 0123456789abcdef", "hidden 0123456789abcdef"}));
    EXPECT_FALSE(Sdk().Showing());
}

TEST_F(AdsTest, InterstitialsAndUnrewardingSettingsGiveNoReward) {
    for (const char* fill : {"", R"("rewardOnCompletion": false)"}) {
        AdSdk::Reset();
        Configure(fill);
        Initialize();
        // Settings text selects Rewarded, so that case loses its reward through rewardOnCompletion
        // alone; the other case runs an interstitial under the defaults.
        const Format format = *fill ? Format::Rewarded : Format::Interstitial;
        Sdk().Load(format, kUnit);
        Run(0.55f);
        Recorder events(format);
        Sdk().Show(format, kUnit);
        Run(2.2f);
        EXPECT_EQ(events.lines, (std::vector<std::string>{"displayed 0123456789abcdef", "revenue 0123456789abcdef",
                                                          "hidden 0123456789abcdef"}))
            << fill;
    }
}

TEST_F(AdsTest, ShowingWhatIsNotReadyOnlyWarns) {
    Configure("");
    Initialize();
    Recorder events(Format::Rewarded);
    LogCapture log;
    Sdk().Show(Format::Rewarded, kUnit);
    Run(0.5f);
    // No display failed event either: a show without a ready ad leaves its trace in the log only.
    EXPECT_TRUE(events.lines.empty());
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "Ads: the Rewarded ad unit 0123456789abcdef is not ready; nothing is shown"));
    EXPECT_FALSE(Sdk().Showing());
}

TEST_F(AdsTest, DisplayFailuresUseUpTheAd) {
    // A second full-screen ad while one shows, and a display draw that fails.
    Configure("");
    Initialize();
    Sdk().Load(Format::Interstitial, kUnit);
    Sdk().Load(Format::Rewarded, kUnit);
    Run(0.55f);
    // Listens to rewarded events only, so the interstitial's own displayed and revenue do not
    // appear in the lines.
    Recorder events(Format::Rewarded);
    Sdk().Show(Format::Interstitial, kUnit);
    Run(0.05f);
    // The interstitial has nearly all of its two seconds left here, so the rewarded ad collides
    // with it and is spent without being seen.
    Sdk().Show(Format::Rewarded, kUnit);
    Run(0.05f);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"display failed AdAlreadyShowing 0123456789abcdef"}));
    EXPECT_FALSE(Sdk().IsReady(Format::Rewarded, kUnit));

    // The interstitial is still on screen; the reset clears it so that the second failure can come
    // from the display draw alone.
    AdSdk::Reset();
    Configure(R"("displayFailRate": 1)");
    Initialize();
    Sdk().Load(Format::Rewarded, kUnit);
    Run(0.55f);
    Recorder failing(Format::Rewarded);
    Sdk().Show(Format::Rewarded, kUnit);
    Run(0.05f);
    EXPECT_EQ(failing.lines, (std::vector<std::string>{"display failed DisplayFailed 0123456789abcdef"}));
    EXPECT_FALSE(Sdk().Showing());
}

TEST_F(AdsTest, WindowAdsWaitForCloseAndEarlyCloseForfeitsTheReward) {
    // In window mode an ad that has run its time stays up until it is closed; the fixture's
    // headless mode would have hidden it by now.
    platform::SetRunMode(platform::RunMode::Window);
    Configure("");
    Initialize();
    Sdk().Load(Format::Rewarded, kUnit);
    Run(0.55f);
    Recorder events(Format::Rewarded);
    Sdk().Show(Format::Rewarded, kUnit);
    Run(3);
    ASSERT_TRUE(Sdk().Showing());
    EXPECT_TRUE(Sdk().Showing()->finished);
    // The first word is the Recorder's, the second is the default reward label, followed by the
    // default amount of 1.
    EXPECT_EQ(events.lines.back(), "reward reward 1 0123456789abcdef");
    // Pressing the close control (top right) of an 800×600 screen.
    const Rect close = LayoutOverlay(800, 600).closeButton;
    // Screen y grows upwards from the bottom edge, so a control near the top of a 600 high screen
    // has a large y.
    EXPECT_GT(close.x, 700);
    EXPECT_GT(close.y, 500);
    EXPECT_TRUE(Sdk().PressAt({close.x + close.width / 2, close.y + close.height / 2}, 800, 600));
    Run(0.05f);
    EXPECT_EQ(events.lines.back(), "hidden 0123456789abcdef");
    EXPECT_FALSE(Sdk().Showing());

    Sdk().Load(Format::Rewarded, kUnit);
    Run(0.55f);
    events.lines.clear();
    Sdk().Show(Format::Rewarded, kUnit);
    Run(0.5f);
    EXPECT_TRUE(Sdk().PressAt({400, 300}, 800, 600));  // the ad itself: a click
    // Closed about half a second into a two second ad. The long run afterwards shows that the
    // reward does not arrive late.
    Sdk().Close();
    Run(3);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"displayed 0123456789abcdef", "revenue 0123456789abcdef",
                                                      "clicked 0123456789abcdef", "hidden 0123456789abcdef"}));
}

// Needs neither SDK nor fixture, since BannerRect works from the view and the screen alone. Pixels
// are divided by dpi / 160 to get density units: 1080 pixels at 480 dpi are 360 units, so the
// banner is 50 units or 150 pixels high, while at 160 dpi they are 1080 units and it is 90.
TEST(BannerSize, FiftyDensityUnitsHighAcrossTheBottomNinetyOnWideScreens) {
    struct Case {
        int width, height;
        float dpi;
        Rect rect;
    };
    const Case cases[] = {
        {540, 960, 160, {0, 0, 540, 50}},     {360, 780, 160, {0, 0, 360, 50}},
        {1080, 1920, 480, {0, 0, 1080, 150}},  // density 3: 360 units wide
        {1080, 1920, 160, {0, 0, 1080, 90}},  {960, 540, 160, {0, 0, 960, 90}},
        {1600, 2560, 160, {0, 0, 1600, 90}},
    };
    BannerView banner;
    banner.position = BannerPosition::BottomCenter;
    for (const Case& c : cases)
        EXPECT_EQ(BannerRect(banner, c.width, c.height, c.dpi), c.rect)
            << c.width << "x" << c.height << " at " << c.dpi;
    banner.position = BannerPosition::TopCenter;
    // With y measured from the bottom, the top banner starts at 960 - 50 = 910.
    EXPECT_EQ(BannerRect(banner, 540, 960, 160), (Rect{0, 910, 540, 50}));
}

TEST_F(AdsTest, ABannerAskedToShowKeepsTheBottomBandFromTheRequestOn) {
    Configure("");
    EXPECT_EQ(Sdk().ReservedBottom(540, 960), 0);
    Sdk().ShowBanner(Format::Banner, kUnit);  // before the SDK is ready
    // The band is held before any banner is created or loaded, so the layout need not jump when
    // the ad arrives.
    EXPECT_EQ(Sdk().ReservedBottom(540, 960), 50);
    Sdk().HideBanner(Format::Banner, kUnit);
    EXPECT_EQ(Sdk().ReservedBottom(540, 960), 0);
    Sdk().ShowBanner(Format::MRec, kUnit);  // a centred rectangle keeps no band
    EXPECT_EQ(Sdk().ReservedBottom(540, 960), 0);
}

TEST_F(AdsTest, BannersAreCreatedColouredShownAndHidden) {
    Configure("");
    Recorder events(Format::Banner);
    // Asked to show before the SDK is ready and the banner exists; remembered.
    Sdk().ShowBanner(Format::Banner, kUnit);
    Initialize();
    // Creating the banner starts its load; no Load call is needed for the loaded event below.
    Sdk().CreateBanner(Format::Banner, kUnit, BannerPosition::BottomCenter);
    Sdk().SetBannerBackgroundColor(Format::Banner, kUnit, Color(0, 0, 0, 1));
    Run(0.55f);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"loaded 0123456789abcdef", "revenue 0123456789abcdef"}));
    const BannerView* banner = Sdk().FindBanner(Format::Banner, kUnit);
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->created && banner->loaded && banner->visible);
    EXPECT_EQ(banner->background, Color(0, 0, 0, 1));
    const Rect r = BannerRect(*banner, 800, 600);
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.x + r.width / 2, 400);
    EXPECT_TRUE(Sdk().PressAt({400, r.height / 2}, 800, 600));
    Run(0.05f);
    EXPECT_EQ(events.lines.back(), "clicked 0123456789abcdef");
    Sdk().HideBanner(Format::Banner, kUnit);
    // Read through the pointer found earlier: hiding changes the banner's record in place and does
    // not remove it.
    EXPECT_FALSE(banner->visible);
    // The same point that was a click a moment ago is no longer taken by the ad.
    EXPECT_FALSE(Sdk().PressAt({400, r.height / 2}, 800, 600));
    // Medium rectangles with a template id never fill.
    Recorder mrec(Format::MRec);
    Sdk().CreateBanner(Format::MRec, "ENTER_MREC_AD_UNIT_ID_HERE", BannerPosition::Centered);
    // A single frame is enough: the id is refused without waiting for the 0.5 s load latency.
    Run(0.05f);
    EXPECT_EQ(mrec.lines, (std::vector<std::string>{"load failed InvalidAdUnitId ENTER_MREC_AD_UNIT_ID_HERE"}));
}

class AdsDeterminism : public AdsTest {
protected:
    // Returns one character per load, '+' for a fill and '-' for a failure, over 20 loads. Each
    // call resets the SDK and sets both seeds, so no draws carry over from an earlier call.
    std::string Pattern(std::uint32_t runSeed, int settingsSeed) {
        AdSdk::Reset();
        platform::SetRunSeed(runSeed);
        Configure(R"("fillRate": 0.5, "seed": )" + std::to_string(settingsSeed));
        Initialize();
        std::string pattern;
        Sdk().Events(Format::Interstitial).loaded.Subscribe([&](const AdInfo&) { pattern += '+'; });
        Sdk().Events(Format::Interstitial).loadFailed.Subscribe([&](std::string_view, ErrorCode) { pattern += '-'; });
        for (int i = 0; i < 20; ++i) {
            Sdk().Load(Format::Interstitial, kUnit);
            Run(0.55f);
            if (Sdk().IsReady(Format::Interstitial, kUnit)) {
                // Uses up the filled ad so that the next round has to load again. It takes one
                // frame to display and 2 s to play, 2.05 s in all, which the 2.1 s wait covers
                // before that load.
                Sdk().Show(Format::Interstitial, kUnit);
                Run(2.1f);
            }
        }
        return pattern;
    }
};

TEST_F(AdsDeterminism, TheSameSeedsGiveTheSameFills) {
    const std::string first = Pattern(42, 7);
    EXPECT_EQ(first.size(), 20u);
    EXPECT_EQ(Pattern(42, 7), first);
    // Changing either seed alone changes the pattern, so both must feed the draws.
    EXPECT_NE(Pattern(43, 7), first);
    EXPECT_NE(Pattern(42, 8), first);
    // Both outcomes must occur; otherwise equal patterns would say little about the draws.
    EXPECT_NE(first.find('+'), std::string::npos);
    EXPECT_NE(first.find('-'), std::string::npos);
}

TEST_F(AdsTest, SettingsFaultsAreReportedAndLeaveDefaults) {
    LogCapture log;
    const auto broken = WriteSettings("ads", "{\n  \"fill\": {\"fillRate\": 0.5,}\n}");
    const Settings a = LoadSettings(broken);
    // A syntax fault discards the whole file: the 0.5 stands before the stray comma and still is
    // not used.
    EXPECT_FLOAT_EQ(a.fill.fillRate, 1);
    ASSERT_FALSE(log.Lines().empty());
    // rfind with position 0 tests for a prefix, so the message must begin with the file's path and
    // the line of the fault.
    EXPECT_EQ(log.Lines()[0].text.rfind(broken.string() + ": line 2", 0), 0u) << log.Lines()[0].text;

    log.Clear();
    // Here the syntax is sound and faults count per member: the two bad values read as their
    // defaults, while loadSeconds keeps its 2.
    const auto wrong = WriteSettings("ads", R"({"fill": {"fillRate": 1.5, "adSeconds": "long", "loadSeconds": 2}})");
    const Settings b = LoadSettings(wrong);
    EXPECT_FLOAT_EQ(b.fill.fillRate, 1);
    EXPECT_FLOAT_EQ(b.fill.adSeconds, 5);
    EXPECT_FLOAT_EQ(b.fill.loadSeconds, 2);
    EXPECT_TRUE(log.ContainsText("fill.adSeconds"));
    EXPECT_TRUE(log.ContainsText("fill.fillRate: 1.5 lies outside 0..1"));
}

TEST_F(AdsTest, EnvironmentOverridesTheSdkKeyUnlessEmpty) {
    const auto file = WriteSettings("ads", R"({"sdkKey": "from-file"})");
    ::setenv("TWINRUN_ADS_SDK_KEY", "", 1);
    EXPECT_EQ(LoadSettings(file).sdkKey, "from-file");
    ::setenv("TWINRUN_ADS_SDK_KEY", "from-environment", 1);
    const Settings s = LoadSettings(file);
    ::unsetenv("TWINRUN_ADS_SDK_KEY");
    // The variable is removed before this check, so a failure here cannot leave it set for later
    // tests.
    EXPECT_EQ(s.sdkKey, "from-environment");
}

TEST_F(AdsTest, TheGamesSettingsFileReadsCleanly) {
    // The fixture points the content root at an empty temporary folder; the game's own file lies
    // under the root that was set before.
    content::SetRoot(previousRoot_);
    LogCapture log;
    const Settings s = LoadSettings();
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(s.sdkKey.size(), 86u);
    EXPECT_EQ(s.adUnits.Of(Format::RewardedInterstitial), "ENTER_REWARD_INTER_AD_UNIT_ID_HERE");
    EXPECT_EQ(s.adUnits.Of(Format::Rewarded).size(), 16u);
    content::SetRoot(root_);
}

}  // namespace
