#pragma once
// The ad-mediation stand-in: ad units that load with a latency and fill by a seeded draw, shows
// that run for a set time, and the events a mediation client subscribes to.
//
//   auto& sdk = ads::AdSdk::Instance();
//   sdk.initialized.Subscribe([&] { sdk.Load(ads::Format::Rewarded, unit); });
//   sdk.SetSdkKey(sdk.GetSettings().sdkKey);
//   sdk.Initialize();
//   sdk.Events(ads::Format::Rewarded).loaded.Subscribe([](const ads::AdInfo& ad) { ... });
//   if (sdk.IsReady(ads::Format::Rewarded, unit)) sdk.Show(ads::Format::Rewarded, unit);
//
// Every outcome is raised from Update (once a frame, on real time), never inside the call that
// asked for it, and never earlier than the next Update. The behaviour comes from
// content/settings/ads.json (see FillSettings); draws come from the stand-in's own random stream,
// seeded by the settings and the run's seed, so a run is reproducible and engine::Random untouched.
//
// Shows: a ready ad is consumed by Show. "displayed" and "revenue paid" follow; after the ad's
// duration a rewarded (or rewarded interstitial) ad that ran to the end raises "reward received";
// a headless run then hides it, a window run waits for Close(). Closing early forfeits the reward.
// Showing an ad that is not ready only logs a warning.
#include "engine/core/Event.h"
#include "engine/core/Reflect.h"
#include "engine/math/Math.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::ads {

enum class Format : std::uint8_t { Interstitial, Rewarded, RewardedInterstitial, Banner, MRec };
inline constexpr int kFormatCount = 5;
std::string_view FormatName(Format format);
bool IsFullScreen(Format format);
bool IsRewarded(Format format);

enum class ErrorCode : std::uint8_t {
    NoFill,            // the draw found no ad
    InvalidAdUnitId,   // empty, or an unfilled template ("ENTER_..._HERE")
    NetworkError,      // the settings say the network is down
    NotInitialized,    // asked before initialisation completed
    AdAlreadyShowing,  // another full-screen ad is on screen
    DisplayFailed,     // the display draw failed
};
inline constexpr std::size_t kErrorCodeCount = 6;
std::string_view ErrorCodeName(ErrorCode code);

enum class BannerPosition : std::uint8_t {
    TopLeft,
    TopCenter,
    TopRight,
    Centered,
    CenterLeft,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight
};

struct AdInfo {
    Format format = Format::Interstitial;
    std::string_view adUnitId;
    std::string_view networkName;
    double revenue = 0;  // per impression, in dollars
};

struct Reward {
    std::string_view label;
    int amount = 0;
};

// The stand-in's behaviour, from the "fill" object of ads.json.
struct FillSettings {
    float initSeconds = 0.5f;        // until initialisation completes
    float loadSeconds = 1;           // until a load reports loaded or failed
    float fillRate = 1;              // chance that a load fills, 0..1
    float displayFailRate = 0;       // chance that a show fails to display, 0..1
    float adSeconds = 5;             // how long a full-screen ad runs
    bool rewardOnCompletion = true;  // whether a rewarded ad that runs to the end rewards
    bool networkAvailable = true;    // false: every load fails with NetworkError
    int seed = 1;
    float revenue = 0.002f;
    int rewardAmount = 1;
    std::string rewardLabel = "reward";

    void Reflect(Reflector& r);
};

// Ad unit identifiers of the build, by format ("interstitial", "rewarded", ...).
struct AdUnits {
    std::string banner, interstitial, rewarded, rewardedInterstitial, mrec;
    void Reflect(Reflector& r);
    const std::string& Of(Format format) const;
};

struct Settings {
    std::string sdkKey;  // $TWINRUN_ADS_SDK_KEY overrides it
    AdUnits adUnits;
    FillSettings fill;
    void Reflect(Reflector& r);
};

// content/settings/ads.json read over the defaults (faults logged), then the environment override.
Settings LoadSettings();
Settings LoadSettings(const std::filesystem::path& file);

struct FormatEvents {
    Event<const AdInfo&> loaded;
    Event<std::string_view /*adUnitId*/, ErrorCode> loadFailed;
    Event<const AdInfo&, ErrorCode> displayFailed;
    Event<const AdInfo&> displayed;
    Event<const AdInfo&> clicked;
    Event<const AdInfo&> hidden;
    Event<const AdInfo&, const Reward&> rewardReceived;
    Event<const AdInfo&> revenuePaid;
};

// The full-screen ad on screen, for the overlay that draws it.
struct ShowingAd {
    Format format;
    std::string_view adUnitId;
    float secondsLeft;  // countdown; 0 once the ad has run to the end
    bool finished;
};

// A banner or medium rectangle as created, for whoever draws it.
struct BannerView {
    Format format = Format::Banner;
    std::string_view adUnitId;
    BannerPosition position = BannerPosition::BottomCenter;
    Color background{0, 0, 0, 1};
    bool created = false;
    bool loaded = false;
    bool visible = false;  // asked to show; drawn when also created and loaded
};

// Where the overlay's parts go on a screen of width × height pixels (origin bottom-left).
struct OverlayLayout {
    Rect closeButton;
    Rect countdown;
};
OverlayLayout LayoutOverlay(int width, int height);
// A banner's height in pixels on a screen `width` pixels wide at `dpi`: 50 density-independent
// units (160 dpi) on screens up to 720 units wide, 90 on wider ones.
float BannerHeight(float width, float dpi);
// Banners span the bottom (or top) of the screen; medium rectangles sit in their cell.
Rect BannerRect(const BannerView& banner, int width, int height, float dpi);
Rect BannerRect(const BannerView& banner, int width, int height);  // at Screen::Dpi()

class AdSdk {
public:
    static AdSdk& Instance();
    // Back to a fresh SDK: not initialised, no units, no subscribers, settings unread.
    static void Reset();

    // Uses these settings instead of reading ads.json on first use.
    void Configure(Settings settings);
    const Settings& GetSettings();

    void SetSdkKey(std::string key);
    // Completes initSeconds later (onComplete, then the initialized event). Without an SDK key
    // it logs an error and never completes.
    void Initialize(std::function<void()> onComplete = {});
    bool IsInitialized() const { return initialized_; }
    Event<> initialized;

    FormatEvents& Events(Format format) { return events_[static_cast<int>(format)]; }

    // Makes the unit's record now, so a later load allocates nothing.
    void PrepareUnit(Format format, std::string_view adUnitId) { UnitFor(format, adUnitId); }
    void Load(Format format, std::string_view adUnitId);
    bool IsReady(Format format, std::string_view adUnitId) const;
    void Show(Format format, std::string_view adUnitId);

    // Banners and medium rectangles: created at a position (which starts their load), coloured,
    // shown and hidden. Showing before creating is remembered until the view is created.
    void CreateBanner(Format format, std::string_view adUnitId, BannerPosition position);
    void SetBannerBackgroundColor(Format format, std::string_view adUnitId, Color color);
    void ShowBanner(Format format, std::string_view adUnitId);
    void HideBanner(Format format, std::string_view adUnitId);
    const BannerView* FindBanner(Format format, std::string_view adUnitId) const;
    // The height of the band at the bottom of a width × height screen that banners asked to show
    // keep for themselves (from the request on, so screens don't jump when the banner fills).
    float ReservedBottom(int width, int height) const;
    template <class Fn>
    void ForEachBanner(Fn&& fn) const {
        for (const auto& [key, unit] : units_)
            if (!IsFullScreen(unit.format)) fn(unit.banner);
    }

    // The overlay: the full-screen ad on screen, if any; Close dismisses it, Click clicks it.
    std::optional<ShowingAd> Showing() const;
    void Close();
    void Click();
    // A pointer press on a screen of that size: on the close control closes, elsewhere clicks.
    // False when no ad is on screen.
    bool PressAt(Vec2 position, int width, int height);

    // Shows since the SDK was reset or the counts cleared: full-screen ads displayed, banners and
    // medium rectangles turned visible.
    int ShowCount(Format format) const { return shows_[static_cast<std::size_t>(format)]; }
    void ClearShowCounts() { shows_.fill(0); }

    // Advances the stand-in by real seconds and raises what became due.
    void Update(float realDelta);
    double Now() const { return now_; }

private:
    enum class UnitState : std::uint8_t { Idle, Loading, Loaded };
    struct Unit {
        Format format = Format::Interstitial;
        std::string id;
        UnitState state = UnitState::Idle;
        BannerView banner;
    };
    enum class Action : std::uint8_t {
        InitDone,
        Loaded,
        LoadFailed,
        Displayed,
        DisplayFailed,
        Finished,
        Hidden,
        Clicked
    };
    struct Pending {
        double due;
        std::uint64_t order;
        Action action;
        Unit* unit;
        ErrorCode code;
        std::uint64_t serial;  // the show a Finished belongs to
    };
    struct ShowState {
        Unit* unit = nullptr;
        bool displayed = false;
        bool finished = false;
        bool closing = false;
        double endsAt = 0;
        std::uint64_t serial = 0;
    };

    AdSdk();
    Unit& UnitFor(Format format, std::string_view adUnitId);
    const Unit* FindUnit(Format format, std::string_view adUnitId) const;
    void StartLoad(Unit& unit);
    void Schedule(double delay, Action action, Unit* unit, ErrorCode code = ErrorCode::NoFill,
                  std::uint64_t serial = 0);
    bool TakeDue(std::uint64_t before, Pending& out);
    void Fire(const Pending& p);
    void FinishShow(Unit& unit);
    void HideShow();
    AdInfo InfoOf(const Unit& unit) const;
    double Draw();
    void Seed();

    std::optional<Settings> settings_;
    std::string sdkKey_;
    bool initialized_ = false;
    bool initializing_ = false;
    std::function<void()> onInitialized_;
    FormatEvents events_[kFormatCount];
    struct UnitKeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            if (a.first != b.first) return a.first < b.first;
            return std::string_view(a.second) < std::string_view(b.second);
        }
    };
    std::map<std::pair<Format, std::string>, Unit, UnitKeyLess> units_;
    std::vector<Pending> pending_;
    std::uint64_t nextOrder_ = 0;
    ShowState show_;
    std::uint64_t showSerial_ = 0;
    double now_ = 0;
    std::mt19937 random_;
    std::array<int, kFormatCount> shows_{};
};

}  // namespace engine::ads
