/*
 * Keeps full-screen ads loaded ahead of time and shows them and the banners on request. OnStart
 * subscribes the handlers and then starts the SDK, whose initialized event begins the first loads.
 * From then on each full-screen format renews itself: a closed ad or a failed display loads the
 * next one, and a failed load is retried after a growing delay. One table drives the three
 * full-screen formats through the same code. The first instance stays in charge, and OnDestroy
 * removes its subscriptions.
 */
#include "services/AdsMediator.h"

#include "engine/audio/Audio.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/Analytics.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace services {

using engine::ads::AdInfo;
using engine::ads::AdSdk;
using engine::ads::ErrorCode;
using engine::ads::Format;

namespace {
// Each row holds the SDK format, the name for log lines and a pointer to the member that counts
// failed loads. Handlers copy their row and apply that pointer to the mediator, so each format
// backs off on its own.
const AdsMediator::FullScreen kKinds[] = {
    {Format::Interstitial, "Interstitial", &AdsMediator::interstitialRetryAttempt},
    {Format::Rewarded, "Rewarded ad", &AdsMediator::rewardedRetryAttempt},
    {Format::RewardedInterstitial, "Rewarded interstitial ad", &AdsMediator::rewardedInterstitialRetryAttempt},
};

using ErrorLines = std::array<std::string, engine::ads::kErrorCodeCount>;

// "<name> failed to <what> with error code: <code>" for every error code.
ErrorLines LinesPerError(std::string_view name, std::string_view what) {
    // Indexed by the numeric error code, so a handler picks its line without formatting. This
    // needs the codes to run from 0 without gaps.
    ErrorLines lines;
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i] = fmt::format("{} failed to {} with error code: {}", name, what,
                               engine::ads::ErrorCodeName(static_cast<ErrorCode>(i)));
    return lines;
}

// Stops or resumes scaled time and sound together. Resuming sets both to 1, whatever they were
// before.
void SetGameRunning(bool running) {
    engine::Time::SetScale(running ? 1.f : 0.f);
    engine::Audio::SetMasterVolume(running ? 1.f : 0.f);
}
}  // namespace

// Doubles with each failure and stops growing at six: 1 failure gives 2, 3 give 8, and 6 or more
// give 64.
float AdsMediator::RetryDelay(int failures) { return std::pow(2.f, static_cast<float>(std::min(6, failures))); }

const std::string& AdsMediator::Unit(Format format) { return AdSdk::Instance().GetSettings().adUnits.Of(format); }

void AdsMediator::OnStart() {
    // A second mediator removes its own object and returns before subscribing, so events are not
    // handled twice.
    if (instance && instance.Get() != this) {
        Owner().GetWorld().Destroy(&Owner());
        return;
    }
    instance = this;
    // Keeps the owner across scene changes, along with the handlers that point to this component.
    Owner().GetWorld().MarkPersistent(Owner());

    AdSdk& sdk = AdSdk::Instance();
    // Subscribed before Initialize is called, so the event cannot be missed even if it comes at
    // once.
    Subscribe(sdk.initialized, [this] { OnSdkInitialized(); });
    // Handlers and their log lines are made here, before play; initialisation only starts loads.
    for (const FullScreen& kind : kKinds) {
        InitializeFullScreen(kind);
        sdk.PrepareUnit(kind.format, Unit(kind.format));
    }
    SubscribeBannerAds();
    Owner().GetWorld().GetSystem<engine::tween::TweenSystem>();  // retries are tweens
    // The key has to be set before Initialize, which uses it.
    sdk.SetSdkKey(sdk.GetSettings().sdkKey);
    sdk.Initialize();
    ShowBanner();
    engine::analytics::Analytics::Initialize();
}

// The handlers capture this, so they are removed before the component goes away.
void AdsMediator::OnDestroy() {
    for (auto& unsubscribe : unsubscribe_) unsubscribe();
    unsubscribe_.clear();
    // A rejected duplicate passes here too and must not clear the reference to the mediator in
    // charge.
    if (instance.Get() == this) instance.Reset();
}

void AdsMediator::OnSdkInitialized() {
    engine::log::Info("Ad SDK initialized");
    // Loads begin here because units cannot be requested before the SDK is initialized.
    for (const FullScreen& kind : kKinds) Load(kind.format);
    InitializeBannerAds();
}

void AdsMediator::Load(Format format) { AdSdk::Instance().Load(format, Unit(format)); }

void AdsMediator::RetryLater(const FullScreen& kind) {
    // The callback holds a Ref and checks it, so a retry that comes due after the mediator is gone
    // does nothing. Real time lets the wait go on while a rewarded ad has the time scale at 0.
    engine::tween::DelayedCall(RetryDelay(this->*kind.retries),
                               [self = engine::Ref<AdsMediator>(this), format = kind.format] {
                                   if (self) self->Load(format);
                               })
        .SetRealTime()
        .SetTarget(this);
}

// Wires up the load, show and reload cycle of one format. The row is captured by value, so the
// handlers do not depend on the caller's reference.
void AdsMediator::InitializeFullScreen(const FullScreen& kind) {
    engine::ads::FormatEvents& events = AdSdk::Instance().Events(kind.format);
    const std::string name = kind.name;
    // Lines written while a level runs are made here, once.
    const ErrorLines loadFailed = LinesPerError(name, "load");
    const ErrorLines displayFailed = LinesPerError(name, "display");
    Subscribe(events.loaded, [this, kind, line = name + " loaded"](const AdInfo&) {
        engine::log::Info(line);
        // A successful load ends the back-off; the next failure waits 2 again.
        this->*kind.retries = 0;
    });
    Subscribe(events.loadFailed, [this, kind, loadFailed](std::string_view, ErrorCode code) {
        // Counted before RetryLater works out the delay, so the first failure waits 2 and not 1.
        this->*kind.retries += 1;
        engine::log::Warning(loadFailed[static_cast<std::size_t>(code)]);
        RetryLater(kind);
    });
    Subscribe(events.displayFailed, [this, kind, displayFailed](const AdInfo&, ErrorCode code) {
        engine::log::Warning(displayFailed[static_cast<std::size_t>(code)]);
        // Loads a replacement at once and leaves the failure count alone, since that count is for
        // failed loads.
        Load(kind.format);
    });
    Subscribe(events.hidden, [this, kind, line = name + " dismissed"](const AdInfo&) {
        engine::log::Info(line);
        // Covers an ad closed without a reward, which would otherwise leave the game stopped.
        // After a reward the game is already running and this changes nothing.
        if (kind.format == Format::Rewarded) SetGameRunning(true);
        Load(kind.format);
    });
    Subscribe(events.revenuePaid, [line = name + " revenue paid"](const AdInfo&) { engine::log::Info(line); });
    if (kind.format != Format::Interstitial)
        Subscribe(events.clicked, [line = name + " clicked"](const AdInfo&) { engine::log::Info(line); });
    // Of the three formats only this one stops the game. It resumes on the reward or on closing,
    // whichever comes first.
    if (kind.format == Format::Rewarded) {
        Subscribe(events.displayed, [](const AdInfo&) { SetGameRunning(false); });
        Subscribe(events.rewardReceived, [](const AdInfo&, const engine::ads::Reward&) { SetGameRunning(true); });
    }
}

// A banner load failure is only logged; no retry is scheduled here, unlike for the full-screen
// formats.
void AdsMediator::SubscribeBannerAds() {
    engine::ads::FormatEvents& events = AdSdk::Instance().Events(Format::Banner);
    Subscribe(events.loaded, [](const AdInfo&) {});
    Subscribe(events.loadFailed, [loadFailed = LinesPerError("Banner ad", "load")](std::string_view, ErrorCode code) {
        engine::log::Warning(loadFailed[static_cast<std::size_t>(code)]);
    });
    Subscribe(events.clicked, [](const AdInfo&) { engine::log::Info("Banner ad clicked"); });
    Subscribe(events.revenuePaid, [](const AdInfo&) {});
}

// Called from OnSdkInitialized, so the banner is created only once the SDK is up.
void AdsMediator::InitializeBannerAds() {
    AdSdk& sdk = AdSdk::Instance();
    sdk.CreateBanner(Format::Banner, Unit(Format::Banner), engine::ads::BannerPosition::BottomCenter);
    sdk.SetBannerBackgroundColor(Format::Banner, Unit(Format::Banner), engine::Color(0, 0, 0, 1));
}

// Handlers and view are set up in one call here, and the error line is formatted when a failure
// happens.
void AdsMediator::InitializeMRecAds() {
    AdSdk& sdk = AdSdk::Instance();
    engine::ads::FormatEvents& events = sdk.Events(Format::MRec);
    Subscribe(events.loadFailed, [](std::string_view, ErrorCode code) {
        engine::log::Warning("MRec ad failed to load with error code: {}", engine::ads::ErrorCodeName(code));
    });
    Subscribe(events.clicked, [](const AdInfo&) { engine::log::Info("MRec ad clicked"); });
    sdk.CreateBanner(Format::MRec, Unit(Format::MRec), engine::ads::BannerPosition::Centered);
}

// Does nothing when no ad is ready. The next one is loaded by the hidden handler, not here.
void AdsMediator::ShowInterstitial() {
    AdSdk& sdk = AdSdk::Instance();
    if (sdk.IsReady(Format::Interstitial, Unit(Format::Interstitial)))
        sdk.Show(Format::Interstitial, Unit(Format::Interstitial));
}

// Does not report whether an ad was shown, so a caller granting a reward checks
// isRewardedAdAvailable first, as AskForRewardedAd does.
void AdsMediator::ShowRewardedAd() {
    AdSdk& sdk = AdSdk::Instance();
    if (sdk.IsReady(Format::Rewarded, Unit(Format::Rewarded))) sdk.Show(Format::Rewarded, Unit(Format::Rewarded));
}

void AdsMediator::ShowRewardedInterstitialAd() {
    AdSdk& sdk = AdSdk::Instance();
    if (sdk.IsReady(Format::RewardedInterstitial, Unit(Format::RewardedInterstitial)))
        sdk.Show(Format::RewardedInterstitial, Unit(Format::RewardedInterstitial));
}

bool AdsMediator::isRewardedAdAvailable() const {
    return AdSdk::Instance().IsReady(Format::Rewarded, Unit(Format::Rewarded));
}

void AdsMediator::ShowBanner() { AdSdk::Instance().ShowBanner(Format::Banner, Unit(Format::Banner)); }
void AdsMediator::HideBanner() { AdSdk::Instance().HideBanner(Format::Banner, Unit(Format::Banner)); }

void AdsMediator::ToggleBannerVisibility() {
    if (!isBannerShowing) ShowBanner();
    else HideBanner();
    isBannerShowing = !isBannerShowing;
}

// Works on the view that InitializeMRecAds creates; the flag, not the SDK, decides which way to
// switch.
void AdsMediator::ToggleMRecVisibility() {
    AdSdk& sdk = AdSdk::Instance();
    if (!isMRecShowing) sdk.ShowBanner(Format::MRec, Unit(Format::MRec));
    else sdk.HideBanner(Format::MRec, Unit(Format::MRec));
    isMRecShowing = !isMRecShowing;
}

}  // namespace services
