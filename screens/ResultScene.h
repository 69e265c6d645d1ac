#pragma once
// The screen that opens when a run ends: the gems earned, the balance and the progress towards
// the next reward skin; collect, collect five-fold for a rewarded ad, replay, or skip the level
// for a rewarded ad. Closing leads to the reward skin, the chest room or a fresh run.
//
// Once the player has chosen a way out (collect, five-fold collect, replay or skip), the other
// buttons do nothing: the scene changes it asks for complete only on a later frame.
#include "screens/CollectAnimation.h"
#include "screens/Screen.h"

#include "framework/Amounts.h"
#include "framework/Constants.h"

#include "engine/core/Reflect.h"
#include "engine/math/Math.h"
#include "engine/platform/Analytics.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace screens {

// One opening's step of skin progress, capped at a full bar.
inline float AdvanceSkinProgress(float progress) { return std::min(progress + 1.f / 6.f, 1.f); }
// The counter during a five-fold collect: from the balance towards balance + amount at step p.
// Counted in floats, shown within the int range.
inline int CountUp(int balance, int amount, float p) {
    const float from = static_cast<float>(balance);
    return engine::math::CeilToInt(engine::math::LerpUnclamped(from, from + static_cast<float>(amount), p));
}

template <class S>
class ResultScene : public Screen<S> {
    TWINRUN_COMPONENT(S::kResultSceneType, Screen<S>)
    using Svc = Services<S>;

public:
    static constexpr int X_GEM = 5;
    static constexpr float PROGRESS_TIME = 1.5f;
    static constexpr float COLLECT_DELAY = 0.5f;
    static constexpr float COLLECT_MOVE_SPEED = 10;

    engine::Ref<engine::ui::Text> gemText;
    engine::Ref<engine::ui::Text> globalGemText;
    engine::Ref<engine::ui::Text> xGemText;
    engine::Ref<engine::SceneObject> winGroup;
    engine::Ref<engine::SceneObject> loseGroup;
    engine::Ref<engine::ui::Button> gemButton;
    engine::Ref<engine::ui::Button> xGemButton;
    engine::Ref<engine::ui::Text> percentText;
    engine::Ref<engine::SceneObject> gemFX;
    engine::Ref<CollectAnimation<S>> collectAnimation;
    engine::Ref<engine::ui::Image> fillSkin;

    bool Won() const { return won_; }
    int EarnedGem() const { return earnedGem_; }
    bool Leaving() const { return leaving_; }

    void Reflect(engine::Reflector& r) override {
        r.Field("gemText", gemText);
        r.Field("globalGemText", globalGemText);
        r.Field("xGemText", xGemText);
        r.Field("winGroup", winGroup);
        r.Field("loseGroup", loseGroup);
        r.Field("gemButton", gemButton);
        r.Field("xGemButton", xGemButton);
        r.Field("percentText", percentText);
        r.Field("gemFX", gemFX);
        r.Field("collectAnimation", collectAnimation);
        r.Field("fillSkin", fillSkin);
        r.Handler("OnCloseClicked", [this] { OnCloseClicked(); });
        r.Handler("OnXGemClicked", [this] { OnXGemClicked(); });
        r.Handler("OnReplayClicked", [this] { OnReplayClicked(); });
        r.Handler("OnSkipLevelClicked", [this] { OnSkipLevelClicked(); });
    }

    void OnActivate() override {
        Svc::template Listen<&ResultScene::OnCoinChange>(framework::GameEvent::OnCoinChange, this);
        ShowBalance();
        ShowRun();
        PopGemButton();
        ShowSkinPicture();
        AnimateSkinProgress();
        SetActive(gemFX.Get(), false);
        Svc::PlaySFX(won_ ? S::kResultWinSound : S::kResultLoseSound);
        if constexpr (S::kResultCountsLevel) CountLevel();
    }

    void OnDeactivate() override {
        Svc::template StopListening<&ResultScene::OnCoinChange>(framework::GameEvent::OnCoinChange, this);
    }

    void OnCoinChange(framework::GameEvent, engine::Component*, const void*) { ShowBalance(); }

    // Plain collect: the earned gems, after a short pause on real time.
    void OnCloseClicked() {
        if (!BeginLeaving()) return;
        SetActive(gemFX.Get(), true);
        SetButtonsInteractable(false);
        engine::tween::DelayedCall(COLLECT_DELAY,
                                   [this] {
                                       ShowInterstitial();
                                       Svc::AddCoins(earnedGem_);
                                       Close();
                                   })
            .SetRealTime()
            .SetTarget(&this->Owner());
    }

    // Five-fold collect for a rewarded ad: the gems fly to the counter, which counts up.
    void OnXGemClicked() {
        if (leaving_ || !AskForRewardedAd<S>()) return;
        BeginLeaving();
        if constexpr (S::kRewardsGiveKeys) Svc::AddKeys(3);
        SetButtonsInteractable(false);
        const int amount = xGem_;
        auto credit = [this, amount] {
            Svc::AddCoins(amount);
            Close();
        };
        CollectAnimation<S>* animation = collectAnimation.Get();
        if (!animation) {
            credit();
            return;
        }
        const int balance = Svc::Coins();
        animation->Collect(
            credit, [this, balance, amount](float p) { SetNumber(globalGemText.Get(), CountUp(balance, amount, p)); },
            COLLECT_MOVE_SPEED);
    }

    void OnReplayClicked() {
        if (!BeginLeaving()) return;
        SetButtonsInteractable(false);
        ShowInterstitial();
        Svc::AddCoins(earnedGem_);
        Svc::ReloadScene(S::kGameplayScene);
        Svc::CloseScene(S::kResultScene);
    }

    // Skips to the next level for a rewarded ad; no gems.
    void OnSkipLevelClicked() {
        if (leaving_ || !AskForRewardedAd<S>()) return;
        BeginLeaving();
        if (auto* profile = Svc::Profile::Instance()) profile->SetLevel(profile->Level() + 1);
        Close();
    }

    // The reward skin when the bar is full and a skin is left, else the chest room for three
    // keys (blob game), else a fresh run.
    void Close() {
        auto* profile = Svc::Profile::Instance();
        auto* shop = Svc::Shop::Instance();
        if (profile && shop && profile->SkinProgress() >= 1 && !shop->IsFullSkin()) Svc::OpenScene(S::kRewardSkinScene);
        else if (S::kHasChestRoom && profile && profile->KeyAmount() >= 3) Svc::OpenScene(S::kChestRoomScene);
        else Svc::ReloadScene(S::kGameplayScene);
        Svc::CloseScene(S::kResultScene);
    }

private:
    bool BeginLeaving() {
        if (leaving_) return false;
        leaving_ = true;
        return true;
    }

    void ShowBalance() { SetNumber(globalGemText.Get(), Svc::Coins()); }

    void ShowRun() {
        won_ = S::Won();
        earnedGem_ = S::EarnedGem();
        xGem_ = framework::MultiplyAmount(earnedGem_, X_GEM, "the five-fold reward");
        if (S::HasRun()) {
            SetNumber(gemText.Get(), earnedGem_);
            SetNumber(xGemText.Get(), xGem_);
        } else {
            SetText(gemText.Get(), "150");
            SetText(xGemText.Get(), "150x5");
        }
        SetActive(winGroup.Get(), won_);
        SetActive(loseGroup.Get(), !won_);
    }

    void PopGemButton() {
        engine::ui::Button* button = gemButton.Get();
        if (!button) return;
        engine::Transform& t = button->GetTransform();
        t.SetLocalScale({0, 0, 0});
        engine::tween::Scale(t, S::kGemButtonScale, 0.2f).SetDelay(2).SetEase(engine::tween::Ease::OutBack);
    }

    // The bar's picture shows the skin in progress, when it has a preview; with every skin owned
    // there is none in progress, and the card shows the equipped skin rather than an empty box.
    void ShowSkinPicture() {
        engine::ui::Image* fill = fillSkin.Get();
        auto* shop = Svc::Shop::Instance();
        auto* profile = Svc::Profile::Instance();
        if (!fill || !shop || !profile) return;
        const std::string skin =
            shop->IsFullSkin() ? shop->CurrentSkin() : shop->SkinInProgress(profile->UnlockSkinIndex());
        if (skin.empty() || !shop->GetSkinPreview(skin)) return;
        const std::string path = std::string(S::Game::kSkinPreviewFolder) + skin;
        fill->SetSprite(path);
        if (engine::Transform* parent = fill->GetTransform().Parent())
            if (auto* picture = parent->Owner().template GetComponent<engine::ui::Image>()) picture->SetSprite(path);
    }

    void AnimateSkinProgress() {
        auto* profile = Svc::Profile::Instance();
        if (!profile) return;
        const float from = profile->SkinProgress();
        profile->SetSkinProgress(AdvanceSkinProgress(from));
        const float to = profile->SkinProgress();
        ShowProgress(from);
        engine::tween::Value(from, to, PROGRESS_TIME, [this](float v) { ShowProgress(v); })
            .SetTarget(&this->Owner())
            .OnComplete([this] { ShowProgressCaption(); });
    }

    void ShowProgress(float value) {
        if (engine::ui::Image* fill = fillSkin.Get()) fill->SetFillAmount(value);
        SetNumber(percentText.Get(), engine::math::RoundToInt(value * 100), {}, "%");
    }

    void ShowProgressCaption() {
        auto* profile = Svc::Profile::Instance();
        auto* shop = Svc::Shop::Instance();
        if (!profile || !shop || profile->SkinProgress() < 1) return;
        SetText(percentText.Get(), shop->IsFullSkin() ? "COMING SOON" : "NEW SKIN");
    }

    void SetButtonsInteractable(bool interactable) {
        if (auto* b = gemButton.Get()) b->SetInteractable(interactable);
        if (auto* b = xGemButton.Get()) b->SetInteractable(interactable);
    }

    // The stilt game counts a won level here and reports the progression.
    void CountLevel() {
        auto* profile = Svc::Profile::Instance();
        if (!profile) return;
        if (won_) profile->SetLevel(profile->Level() + 1);
        char level[16];
        const auto end = std::to_chars(level, level + sizeof(level), profile->Level()).ptr;
        engine::analytics::Analytics::AddProgressionEvent(
            won_ ? engine::analytics::ProgressionStatus::Complete : engine::analytics::ProgressionStatus::Fail,
            std::string_view(level, static_cast<std::size_t>(end - level)));
    }

    bool won_ = true;
    int earnedGem_ = 0;
    int xGem_ = 0;  // the five-fold reward
    bool leaving_ = false;
};

}  // namespace screens
