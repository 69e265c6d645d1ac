#pragma once
// The stilt game's thin ad front end, and the ad setting record both games carry.
#include "framework/Stiltano.h"
#include "services/AdsMediator.h"

#include <functional>
#include <string>
#include <vector>

namespace services {

// Unit identifiers of the ad network per platform; no code path reads them.
struct AdsSetting {
    std::string googleRewardUnitIdAndroid;
    std::string googleInterstitialUnitIdAndroid;
    std::string googleRewardUnitIdIphone;
    std::string googleInterstitialUnitIdIphone;
    bool debug = false;
    std::vector<std::string> testDeviceIds;
    void Reflect(engine::Reflector& r) {
        r.Field("googleRewardUnitIdAndroid", googleRewardUnitIdAndroid);
        r.Field("googleInterstitialUnitIdAndroid", googleInterstitialUnitIdAndroid);
        r.Field("googleRewardUnitIdIphone", googleRewardUnitIdIphone);
        r.Field("googleInterstitialUnitIdIphone", googleInterstitialUnitIdIphone);
        r.Field("debug", debug);
        r.Field("testDeviceIds", testDeviceIds);
    }
};

}  // namespace services

namespace Stiltano {

class Ads : public Singleton<Ads> {
    TWINRUN_COMPONENT("Stiltano.Ads", Stiltano::Singleton<Ads>)
public:
    static constexpr std::string_view AD_NETWORK_NAME = "AdMob Mediation";
    static inline bool Showing = false;
    static inline std::string UserCountryCode;
    inline static const std::vector<std::string> TEST_AD_COUNTRY_LIST{""};

    std::function<void(bool)> RewardCallback;
    services::AdsSetting adsSetting;
    bool initialized = false;

    void Init() {}
    void InternalInit() {}
    // Only tells the player; the callback is never called.
    void ShowRewardedAd(std::function<void(bool)> /*callback*/, std::string_view /*placementName*/) {
        Utils::Toast("No AD available");
    }
    void ShowInterstitial(std::string_view /*placement*/) {
        if (auto* mediator = services::AdsMediator::instance.Get()) mediator->ShowInterstitial();
    }

    float InterstitialTime() const { return interstitialTime; }
    void SetInterstitialTime(float t) { interstitialTime = t; }
    int InterstitialIntervalTime() const { return interstitialIntervalTime; }
    void SetInterstitialIntervalTime(int t) { interstitialIntervalTime = t; }

    void Reflect(engine::Reflector& r) override { r.Field("adsSetting", adsSetting); }

private:
    float interstitialTime = 0;
    int interstitialIntervalTime = 35;
};

}  // namespace Stiltano
