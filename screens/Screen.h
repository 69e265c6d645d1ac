#pragma once
// The screen base of each game, and the small helpers every screen and widget uses: the game's
// services, bus subscriptions and numbers written into texts without building strings.
#include "screens/ScreenGames.h"

#include "framework/Amounts.h"
#include "framework/EventManager.h"
#include "framework/Profile.h"
#include "framework/SceneMaster.h"
#include "framework/Shop.h"
#include "framework/Sound.h"
#include "services/AdsMediator.h"

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

#include <charconv>
#include <string_view>

namespace screens {

// The empty base of a game's screen components.
template <class S>
class Screen : public engine::Component {
    TWINRUN_COMPONENT_BASE()
};

template <class S>
struct Services {
    using Game = typename S::Game;
    using Bus = framework::EventManager<Game>;
    using Profile = framework::Profile<Game>;
    using Shop = framework::ShopManager<Game>;
    using SceneMaster = framework::SceneMaster<Game>;
    using Sound = framework::SoundManager<Game>;

    // Listens while active: call from OnActivate and OnDeactivate. Removal is skipped when the bus
    // is already gone (it is never created just to be told to forget someone).
    template <auto Method, class T>
    static void Listen(framework::GameEvent event, T* target) {
        if (Bus* bus = Bus::Instance()) bus->AddListener(event, framework::OnEvent::Bind<Method>(target));
    }
    template <auto Method, class T>
    static void StopListening(framework::GameEvent event, T* target) {
        if (Bus::Exists()) Bus::Instance()->RemoveEvent(event, framework::OnEvent::Bind<Method>(target));
    }

    static int Coins() {
        Profile* profile = Profile::Instance();
        return profile ? profile->Coins() : 0;
    }
    static void AddCoins(int amount) {
        if (Profile* profile = Profile::Instance())
            profile->SetCoins(framework::AddAmounts(profile->Coins(), amount, "coins"));
    }
    static void AddKeys(int amount) {
        if (Profile* profile = Profile::Instance()) profile->SetKeyAmount(profile->KeyAmount() + amount);
    }
    static int Level() {
        Profile* profile = Profile::Instance();
        return profile ? profile->Level() : 1;
    }

    static void OpenScene(typename S::SceneID scene) {
        if (SceneMaster* master = SceneMaster::Instance()) master->OpenScene(scene);
    }
    static void CloseScene(typename S::SceneID scene) {
        if (SceneMaster* master = SceneMaster::Instance()) master->CloseScene(scene);
    }
    static void ReloadScene(typename S::SceneID scene) {
        if (SceneMaster* master = SceneMaster::Instance()) master->ReloadScene(scene);
    }

    static void PlaySFX(std::string_view name) {
        if (Sound* sound = Sound::Instance()) sound->PlaySFX(name, 1);
    }
};

// The ad manager, or nothing.
inline services::AdsMediator* Ads() { return services::AdsMediator::instance.Get(); }

// Asks for a rewarded ad the way a game's rewarded buttons do; true when the reward is to be
// granted (right away: the ad reports no outcome). Without a ready ad the stilt game shows an
// interstitial instead and the blob game does nothing; both grant nothing then.
template <class S>
bool AskForRewardedAd() {
    services::AdsMediator* ads = Ads();
    if (!ads) return false;
    if (!ads->isRewardedAdAvailable()) {
        if constexpr (S::kInterstitialWithoutRewardedAd) ads->ShowInterstitial();
        return false;
    }
    ads->ShowRewardedAd();
    return true;
}

inline void ShowInterstitial() {
    if (services::AdsMediator* ads = Ads()) ads->ShowInterstitial();
}

// A whole number in decimal, with an optional text before and after, written without allocating
// (short texts stay in the text's own storage).
inline void SetNumber(engine::ui::Text* text, int value, std::string_view prefix = {}, std::string_view suffix = {}) {
    if (!text) return;
    char buffer[64];
    char* end = buffer;
    const std::size_t room = sizeof(buffer) - 16;
    const std::size_t before = prefix.size() < room ? prefix.size() : room;
    end = std::copy_n(prefix.data(), before, end);
    end = std::to_chars(end, buffer + sizeof(buffer), value).ptr;
    const std::size_t left = static_cast<std::size_t>(buffer + sizeof(buffer) - end);
    end = std::copy_n(suffix.data(), suffix.size() < left ? suffix.size() : left, end);
    text->SetText(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

inline void SetText(engine::ui::Text* text, std::string_view value) {
    if (text) text->SetText(value);
}

inline void SetActive(engine::SceneObject* object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace screens
