#pragma once
// The one-time rate prompt, shown when the player reaches level 8: stars, then thanks or the
// game's page in the app store.
#include "screens/Screen.h"

#include "framework/Utils.h"

#include "engine/core/Reflect.h"

#include <string>
#include <string_view>
#include <vector>

namespace screens {

inline constexpr std::string_view RATE_SHOWED_KEY = "RATE_SHOWED_KEY";
inline constexpr int RATE_LEVEL = 8;
inline constexpr int MAX_STARS = 5;

// A query value with every byte but the unreserved ones (letters, digits, - . _ ~) as %XX.
std::string PercentEncode(std::string_view value);
// The store's details page of the app: base address + "/store/apps/details?id=" + the package
// id as a query value.
std::string StorePage(std::string_view storeAddress, std::string_view packageId);
void OpenStorePage(std::string_view storeAddress, std::string_view packageId);
// Whether the prompt has been answered (stored 1; absent reads as -1).
bool RateShowed();
void SetRateShowed();
// Each star's first child is its filled image, shown when filled(i).
template <class Filled>
void FillStars(engine::SceneObject* starGroup, Filled filled) {
    if (!starGroup) return;
    const auto& stars = starGroup->GetTransform().Children();
    for (std::size_t i = 0; i < stars.size(); ++i)
        if (engine::Transform* image = stars[i]->GetChild(0)) image->Owner().SetActive(filled(static_cast<int>(i)));
}

template <class S>
class Rate : public engine::Component {
    TWINRUN_COMPONENT(S::kRateType)
    using Svc = Services<S>;

public:
    engine::Ref<engine::SceneObject> starGroup;
    engine::Ref<engine::SceneObject> content;
    int result = 0;
    std::string storeAddress = "https://play.google.com";
    std::string packageId = "com.twinrun.games";

    void Reflect(engine::Reflector& r) override {
        r.Field("starGroup", starGroup);
        r.Field("content", content);
        r.Field("storeAddress", storeAddress);
        r.Field("packageId", packageId);
        r.Handler("OnRateClick", [this] { OnRateClick(); });
        r.Handler("OnStarClick0", [this] { OnStarClick(0); });
        r.Handler("OnStarClick1", [this] { OnStarClick(1); });
        r.Handler("OnStarClick2", [this] { OnStarClick(2); });
        r.Handler("OnStarClick3", [this] { OnStarClick(3); });
        r.Handler("OnStarClick4", [this] { OnStarClick(4); });
    }

    void OnStart() override { SetActive(content.Get(), !RateShowed() && Svc::Level() == RATE_LEVEL); }

    void OnStarClick(int index) {
        result = index;
        FillStars(starGroup.Get(), [index](int i) { return index >= i; });
    }

    // Fewer than four stars are thanked; four or five go to the store page.
    void OnRateClick() {
        this->Owner().SetActive(false);
        SetRateShowed();
        if (result < 3) {
            framework::Utils<typename S::Game>::Toast("Thank for rating!");
            return;
        }
        OpenStorePage(storeAddress, packageId);
    }
};

}  // namespace screens

// The blob game's other rate panel: a heart count, thanks or the store, nothing remembered.
class RatePopup : public engine::Component {
    TWINRUN_COMPONENT("RatePopup")
public:
    std::vector<engine::Ref<engine::SceneObject>> stars;
    int starNumber = 0;
    std::string storeAddress = "https://play.google.com";
    std::string packageId = "com.twinrun.games";

    void Reflect(engine::Reflector& r) override;
    void OnStarClicked(int index);
    void OnRateClicked();
    void Close() {}
};
