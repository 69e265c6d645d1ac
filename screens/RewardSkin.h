#pragma once
// The screen of a full skin-progress bar: shows the skin in progress, grants it for a rewarded ad
// or lets it go, then starts the next skin's progress and a fresh run.
#include "screens/Screen.h"

#include "framework/Constants.h"
#include "framework/Utils.h"

#include "engine/assets/Instantiate.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Text.h"

#include <string>

namespace screens {

template <class S>
class RewardSkin : public Screen<S> {
    TWINRUN_COMPONENT(S::kRewardSkinType, Screen<S>)
    using Svc = Services<S>;

public:
    engine::Ref<engine::ui::Text> globalGemText;
    engine::Ref<engine::SceneObject> skinWraper;
    std::string skinInProgress;

    void Reflect(engine::Reflector& r) override {
        r.Field("globalGemText", globalGemText);
        r.Field("skinWraper", skinWraper);
        r.Handler("OnClaimClick", [this] { OnClaimClick(); });
        r.Handler("OnSkipClick", [this] { OnSkipClick(); });
    }

    void OnActivate() override {
        Svc::template Listen<&RewardSkin::OnCoinChange>(framework::GameEvent::OnCoinChange, this);
        ShowBalance();
        auto* shop = Svc::Shop::Instance();
        auto* profile = Svc::Profile::Instance();
        if (!shop || !profile) return;
        skinInProgress = shop->SkinInProgress(profile->UnlockSkinIndex());
        ShowModel(*shop);
    }

    void OnDeactivate() override {
        Svc::template StopListening<&RewardSkin::OnCoinChange>(framework::GameEvent::OnCoinChange, this);
    }

    void OnCoinChange(framework::GameEvent, engine::Component*, const void*) { ShowBalance(); }

    // Grants and equips the skin for a rewarded ad (with three keys in the blob game).
    void OnClaimClick() {
        if (closing_ || !AskForRewardedAd<S>()) return;
        if constexpr (S::kRewardsGiveKeys) Svc::AddKeys(3);
        if (auto* shop = Svc::Shop::Instance(); shop && !skinInProgress.empty()) shop->Unlock(skinInProgress, true);
        Close();
    }

    void OnSkipClick() {
        if (closing_) return;
        ShowInterstitial();
        Close();
    }

    // A fresh run, and the next skin's progress from zero; claimed or not, this skin is done.
    void Close() {
        if (closing_) return;
        closing_ = true;
        Svc::ReloadScene(S::kGameplayScene);
        Svc::CloseScene(S::kRewardSkinScene);
        if (auto* profile = Svc::Profile::Instance()) profile->CreateNewSkinProgress();
    }

private:
    void ShowBalance() { SetNumber(globalGemText.Get(), Svc::Coins()); }

    void ShowModel(typename Svc::Shop& shop) {
        engine::SceneObject* wraper = skinWraper.Get();
        if (!wraper || skinInProgress.empty()) return;
        const engine::assets::Prefab* model = shop.GetSkinModel(skinInProgress);
        if (!model) return;
        engine::SceneObject* copy = engine::assets::Instantiate(*model, &wraper->GetTransform());
        if (!copy) return;
        S::DressPreview(*copy);
        framework::SetLayerRecursively(copy, framework::GameConstanst::UILayer);
    }

    bool closing_ = false;
};

}  // namespace screens
