#pragma once
// The one ad component both games use: keeps an interstitial, a rewarded and a rewarded-
// interstitial ad loaded with capped retries, shows a bottom banner, and freezes the game while
// a rewarded ad is on screen.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/platform/Ads.h"

#include <string>
#include <vector>

namespace services {

class AdsMediator : public engine::Component {
    TWINRUN_COMPONENT("AdsMediator")
public:
    static inline engine::Ref<AdsMediator> instance;

    bool isBannerShowing = false;
    bool isMRecShowing = false;
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    int rewardedInterstitialRetryAttempt = 0;

    // Seconds before the next load after the given number of failures in a row: 2, 4 ... 64.
    static float RetryDelay(int failures);

    // One full-screen format: its log name and its retry counter.
    struct FullScreen {
        engine::ads::Format format;
        const char* name;  // "Interstitial", "Rewarded ad", "Rewarded interstitial ad"
        int AdsMediator::*retries;
    };

    void OnStart() override;
    void OnDestroy() override;

    void ShowInterstitial();
    void ShowRewardedAd();
    void ShowRewardedInterstitialAd();
    bool isRewardedAdAvailable() const;
    void ShowBanner();
    void HideBanner();
    void ToggleBannerVisibility();
    void ToggleMRecVisibility();
    void InitializeMRecAds();

private:
    void OnSdkInitialized();
    void InitializeFullScreen(const FullScreen& kind);
    void SubscribeBannerAds();
    void InitializeBannerAds();
    void Load(engine::ads::Format format);
    void RetryLater(const FullScreen& kind);
    static const std::string& Unit(engine::ads::Format format);
    // Subscribes fn to event until this manager is destroyed.
    template <class E, class F>
    void Subscribe(E& event, F&& fn) {
        const auto token = event.Subscribe(std::forward<F>(fn));
        unsubscribe_.push_back([&event, token] { event.Unsubscribe(token); });
    }

    std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace services
