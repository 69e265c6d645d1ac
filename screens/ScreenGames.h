#pragma once
// What differs between the blob game's and the stilt game's screens: registered names, scenes,
// texts, sounds and the few rules that differ. Each screen class takes one of these records.
#include "framework/Games.h"

#include <string_view>

namespace engine {
class SceneObject;
}

namespace screens {

struct BlobScreens {
    using Game = framework::BlobGame;
    using SceneID = framework::BlobScene;

    static constexpr SceneID kGameplayScene = SceneID::GameplayJM;
    static constexpr SceneID kResultScene = SceneID::ResultJM;
    static constexpr SceneID kRewardSkinScene = SceneID::RewardSkinJM;
    static constexpr SceneID kChestRoomScene = SceneID::ChestRoomJM;
    static constexpr SceneID kShopScene = SceneID::ShopJM;

    static constexpr bool kHasChestRoom = true;
    // Rewarded five-fold collects and claimed reward skins also give three keys.
    static constexpr bool kRewardsGiveKeys = true;
    // Without a ready rewarded ad, rewarded buttons show an interstitial instead (else nothing).
    static constexpr bool kInterstitialWithoutRewardedAd = false;
    static constexpr float kGemButtonScale = 1.5f;
    // The result screen raises the level of a won run and reports the progression itself.
    static constexpr bool kResultCountsLevel = false;
    // A tap on a locked shop tile buys it (else: grants it free to a player who could afford it).
    static constexpr bool kLockedTileTapBuys = true;
    // The shop button re-checks its badge on every coin change.
    static constexpr bool kShopButtonWatchesCoins = false;

    static constexpr std::string_view kResultWinSound = "DM-CGS-15";
    static constexpr std::string_view kResultLoseSound = "DM-CGS-15";

    // Registered component names.
    static constexpr std::string_view kResultSceneType = "ResultScene";
    static constexpr std::string_view kRewardSkinType = "RewardSkin";
    static constexpr std::string_view kCollectAnimationType = "CollectAnimation";
    static constexpr std::string_view kLevelBarType = "LevelBar";
    static constexpr std::string_view kGlobalCoinType = "GlobalCoin";
    static constexpr std::string_view kAntiDoubleClickType = "AntiDoubleClick";
    static constexpr std::string_view kBillboardObjectType = "BillboardObject";
    static constexpr std::string_view kControlTutorialType = "ControlTutorial";
    static constexpr std::string_view kRateType = "Rate";
    static constexpr std::string_view kShopSceneType = "Jellomo.ShopScene";
    static constexpr std::string_view kShopItemViewType = "ShopItemView";
    static constexpr std::string_view kShopButtonType = "ShopButton";

    // The run that just ended: whether it was won and the gems it earned. Without a gameplay
    // controller the run counts as won and earned nothing (the screen shows a sample).
    static bool HasRun();
    static bool Won();
    static int EarnedGem();
    // Readies a skin's copy for a preview: the blob's bubble stays hidden, as on a fresh body.
    static void DressPreview(engine::SceneObject& copy);
};

struct StiltScreens {
    using Game = framework::StiltGame;
    using SceneID = framework::StiltScene;

    static constexpr SceneID kGameplayScene = SceneID::Gameplay;
    static constexpr SceneID kResultScene = SceneID::Result;
    static constexpr SceneID kRewardSkinScene = SceneID::RewardSkin;
    static constexpr SceneID kChestRoomScene = SceneID::ChestRoom;
    static constexpr SceneID kShopScene = SceneID::Shop;

    static constexpr bool kHasChestRoom = false;
    static constexpr bool kRewardsGiveKeys = false;
    static constexpr bool kInterstitialWithoutRewardedAd = true;
    static constexpr float kGemButtonScale = 1;
    static constexpr bool kResultCountsLevel = true;
    static constexpr bool kLockedTileTapBuys = false;
    static constexpr bool kShopButtonWatchesCoins = true;

    static constexpr std::string_view kResultWinSound = "win";
    static constexpr std::string_view kResultLoseSound = "lose";

    static constexpr std::string_view kResultSceneType = "Stiltano.ResultScene";
    static constexpr std::string_view kRewardSkinType = "Stiltano.RewardSkin";
    static constexpr std::string_view kCollectAnimationType = "Stiltano.CollectAnimation";
    static constexpr std::string_view kLevelBarType = "Stiltano.LevelBar";
    static constexpr std::string_view kGlobalCoinType = "Stiltano.GlobalCoin";
    static constexpr std::string_view kAntiDoubleClickType = "Stiltano.AntiDoubleClick";
    static constexpr std::string_view kBillboardObjectType = "Stiltano.BillboardObject";
    static constexpr std::string_view kControlTutorialType = "Stiltano.ControlTutorial";
    static constexpr std::string_view kRateType = "Stiltano.Rate";
    static constexpr std::string_view kShopSceneType = "Stiltano.ShopScene";
    static constexpr std::string_view kShopItemViewType = "Stiltano.ShopItemView";
    static constexpr std::string_view kShopButtonType = "Stiltano.ShopButton";

    static bool HasRun();
    static bool Won();
    static int EarnedGem();
    static void DressPreview(engine::SceneObject&) {}
};

}  // namespace screens
