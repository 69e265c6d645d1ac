#pragma once
// The ad SDK stand-in as tests set it up: a test key, short fill timings and, for the ad manager,
// the content's ad units.
#include "engine/platform/Ads.h"

namespace testads {

// Initialisation and loads each take fillSeconds; a full-screen ad runs adSeconds.
inline engine::ads::Settings Settings(float fillSeconds, float adSeconds, float fillRate = 1) {
    engine::ads::Settings s;
    s.sdkKey = "test-key";
    s.fill.initSeconds = fillSeconds;
    s.fill.loadSeconds = fillSeconds;
    s.fill.fillRate = fillRate;
    s.fill.adSeconds = adSeconds;
    return s;
}

// As Settings, with an id for every ad unit (the last two as placeholders, unused).
inline engine::ads::Settings WithUnits(engine::ads::Settings s) {
    s.adUnits.interstitial = "00000000000000a1";
    s.adUnits.rewarded = "00000000000000b2";
    s.adUnits.banner = "00000000000000c3";
    s.adUnits.rewardedInterstitial = "ENTER_REWARD_INTER_AD_UNIT_ID_HERE";
    s.adUnits.mrec = "ENTER_MREC_AD_UNIT_ID_HERE";
    return s;
}

// Configures the SDK with settings, gives it their key and starts its initialisation.
inline engine::ads::AdSdk& Start(const engine::ads::Settings& settings) {
    auto& sdk = engine::ads::AdSdk::Instance();
    sdk.Configure(settings);
    sdk.SetSdkKey(settings.sdkKey);
    sdk.Initialize();
    return sdk;
}

}  // namespace testads
