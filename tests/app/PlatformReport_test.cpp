// The headless report's "platform" block: sounds, haptics, toasts, addresses and ad shows of the run.
#include "AppTestSupport.h"
#include "support/TestAds.h"

#include "engine/audio/Audio.h"
#include "engine/audio/Clip.h"
#include "engine/core/World.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Native.h"
#include "engine/platform/OpenUrl.h"

#include <memory>

using namespace engine;
using namespace engine::app;
using apptest::RunTwinrun;

namespace {

// One unit id serves both the banner and the interstitial; the two are told apart by their format.
constexpr std::string_view kReportUnit = "0123456789abcdef";
// Globals because the scene source creates PlatformUser without arguments. The fixture owns the
// clips and sets these before a run.
const AudioClip* gBeep = nullptr;
const AudioClip* gPop = nullptr;

// Asks a little of every stand-in on its first frames.
struct PlatformUser : Component {
    TWINRUN_COMPONENT("Test.PlatformUser")
public:
    void OnStart() override {
        for (int i = 0; i < 6; ++i) Audio::Play(gBeep, 1);
        Audio::Play(gPop, 0.5f);
        Haptics::Success();
        Haptics::LightImpact();
        Haptics::LightImpact();
        native::Toasts::Enqueue("No AD available", 0);
        platform::OpenUrl("https://example.com/store");
        auto& sdk = ads::AdSdk::Instance();
        sdk.CreateBanner(ads::Format::Banner, kReportUnit, ads::BannerPosition::BottomCenter);
        sdk.ShowBanner(ads::Format::Banner, kReportUnit);
        sdk.ShowBanner(ads::Format::Banner, kReportUnit);  // already visible: one show
        // Loading takes time, so the show can't follow here; OnFrame asks for readiness until it
        // comes.
        sdk.Load(ads::Format::Interstitial, kReportUnit);
    }
    // There is a single Load, so the ad becomes ready and is shown once, however many frames
    // follow.
    void OnFrame() override {
        auto& sdk = ads::AdSdk::Instance();
        if (sdk.IsReady(ads::Format::Interstitial, kReportUnit)) sdk.Show(ads::Format::Interstitial, kReportUnit);
    }
};

class PlatformBlock : public apptest::TempPrefs {
protected:
    // Runs after the base class has made the scratch folder. The ad SDK is reset before it is
    // started, so no state of an earlier test remains.
    void SetUp() override {
        TempPrefs::SetUp();
        std::string error;
        beep_ = audio::Clips::FromText("Sounds/beep", R"({"frequency":"A4","duration":0.01})", &error);
        pop_ = audio::Clips::FromText("Sounds/pop", R"({"frequency":"C5","duration":0.01})", &error);
        ASSERT_TRUE(beep_ && pop_) << error;
        gBeep = beep_.get();
        gPop = pop_.get();
        ads::AdSdk::Reset();
        testads::Start(testads::Settings(0.02f, 0.1f));
    }
    // The played sounds, ads and toasts are global and outlive a run. They are cleared here while
    // the fixture's clips still exist, and the base class goes last.
    void TearDown() override {
        Audio::ClearPlayedLog();
        ads::AdSdk::Reset();
        native::Toasts::Reset();
        TempPrefs::TearDown();
    }
    // A game whose boot scene holds the given component type, or nothing.
    template <class T>
    static GameEntry Game() {
        return {"test", "TestBoot", [](World& world, const PlayOptions&, std::string*) {
                    world.SetSceneSource({[](std::string_view scene) { return scene == "TestBoot"; },
                                          [](World& w, Scene&) {
                                              // With T = void the branch is dropped at compile
                                              // time, as AddComponent<void> would make no sense;
                                              // the scene then loads empty.
                                              if constexpr (!std::is_void_v<T>)
                                                  w.CreateObject("user")->AddComponent<T>();
                                              return true;
                                          }});
                    return true;
                }};
    }
    ReportJson Play(int frames) {
        const auto r = RunTwinrun({"play", "--headless", "--prefs", prefs, "--frames", std::to_string(frames)});
        // An EXPECT, since ASSERT can't be used in a function that returns a value.
        EXPECT_EQ(r.code, 0) << r.err;
        return r.Report();
    }

    std::unique_ptr<AudioClip> beep_, pop_;
};

// The 7 sounds are 6 beeps and 1 pop, but "last" keeps only the newest five, so four beeps and the
// pop remain. The two ShowBanner calls count as one show. Haptics and ads list kinds that were
// never used with a 0.
TEST_F(PlatformBlock, CountsWhatTheRunAskedOfTheStandIns) {
    RegisterGame(Game<PlatformUser>());
    const ReportJson block = Play(30)["platform"];
    const ReportJson expected = ReportJson::parse(R"({
        "sounds": {"count": 7, "last": ["Sounds/beep", "Sounds/beep", "Sounds/beep", "Sounds/beep", "Sounds/pop"]},
        "haptics": {"selection": 0, "success": 1, "failure": 0, "light impact": 2},
        "toasts": ["No AD available"],
        "urls": ["https://example.com/store"],
        "ads": {"Interstitial": 1, "Rewarded": 0, "RewardedInterstitial": 0, "Banner": 1, "MRec": 0}
    })");
    EXPECT_EQ(block, expected) << block.dump();
}

// The second game takes the same name and asks for nothing. The block must be gone entirely, which
// shows both that the first run's counts don't carry over and that an empty block isn't written.
TEST_F(PlatformBlock, CountsStartAgainWithEachRunAndAQuietRunHasNoBlock) {
    RegisterGame(Game<PlatformUser>());
    Play(30);
    RegisterGame(Game<void>());
    const ReportJson report = Play(30);
    EXPECT_FALSE(report.contains("platform")) << report.dump();
}

}  // namespace
