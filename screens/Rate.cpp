/*
 * Builds and opens the app's store page, keeps the stored flag that the rate prompt was shown, and
 * runs the heart-count panel RatePopup. In the panel, the star handlers set starNumber and
 * OnRateClicked later reads it to choose between a toast and the store page. The panel neither
 * reads nor sets the stored flag.
 */
#include "screens/Rate.h"

#include "framework/Jellomo.h"

#include "engine/platform/OpenUrl.h"
#include "engine/storage/Preferences.h"

namespace screens {

std::string PercentEncode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        // Plain char may be signed; without the cast a byte such as 0xC3 could be negative and b
        // >> 4 would index outside kHex. As unsigned it gives "%C3".
        const auto b = static_cast<unsigned char>(c);
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                                b == '-' || b == '.' || b == '_' || b == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}

// Only the package id is encoded, so "a b" becomes "a%20b"; the base address is used as it stands
// and should not end in a slash.
std::string StorePage(std::string_view storeAddress, std::string_view packageId) {
    std::string page(storeAddress);
    page += "/store/apps/details?id=";
    page += PercentEncode(packageId);
    return page;
}

void OpenStorePage(std::string_view storeAddress, std::string_view packageId) {
    engine::platform::OpenUrl(StorePage(storeAddress, packageId));
}

bool RateShowed() { return engine::Preferences::Instance().GetInt(RATE_SHOWED_KEY, -1) > 0; }
void SetRateShowed() { engine::Preferences::Instance().SetInt(RATE_SHOWED_KEY, 1); }

}  // namespace screens

void RatePopup::Reflect(engine::Reflector& r) {
    r.Field("stars", stars);
    r.Field("storeAddress", storeAddress);
    r.Field("packageId", packageId);
    r.Handler("OnRateClicked", [this] { OnRateClicked(); });
    r.Handler("Close", [this] { Close(); });
    // These handlers count from 1, unlike those of Rate, which count from 0.
    r.Handler("OnStarClicked1", [this] { OnStarClicked(1); });
    r.Handler("OnStarClicked2", [this] { OnStarClicked(2); });
    r.Handler("OnStarClicked3", [this] { OnStarClicked(3); });
    r.Handler("OnStarClicked4", [this] { OnStarClicked(4); });
    r.Handler("OnStarClicked5", [this] { OnStarClicked(5); });
}

// The index counts stars: 3 fills the first three.
void RatePopup::OnStarClicked(int index) {
    starNumber = index;
    // An empty entry or a star without a child is skipped but still takes up its place in the
    // count.
    for (std::size_t i = 0; i < stars.size(); ++i)
        if (engine::SceneObject* star = stars[i].Get())
            if (engine::Transform* filled = star->GetTransform().GetChild(0))
                filled->Owner().SetActive(static_cast<int>(i) < index);
}

// No heart yet asks for one, 1 to 3 give thanks, and 4 or 5 open the store page.
void RatePopup::OnRateClicked() {
    if (starNumber <= 0) kelvaneJM::Utils::Toast("Click on the heart!");
    else if (starNumber < 4) kelvaneJM::Utils::Toast("Thank you!");
    else screens::OpenStorePage(storeAddress, packageId);
}
