/*
 * Runs a round of chest opening. Activation refills the keys, picks which opening wins and draws
 * the best prize; each tap on a chest then spends a key, fills and opens that chest's view, and
 * credits the content. The key count lives in the shared profile, while the number of openings is
 * kept here, and together they decide which buttons show. Whatever changes either must therefore
 * be followed by a button refresh, and a key change also by recolouring the icons.
 */
#include "screens/ChestRoom.h"

#include "framework/Constants.h"
#include "framework/Jellomo.h"

#include "engine/assets/Instantiate.h"
#include "engine/core/Random.h"

namespace {

void Show(engine::SceneObject* object, bool shown) {
    if (object) object->SetActive(shown);
}
template <class T>
void ShowOwner(const engine::Ref<T>& component, bool shown) {
    if (T* c = component.Get()) c->Owner().SetActive(shown);
}
// Reads the object's own active flag, which RefreshButton has just set; a missing button counts as
// hidden.
bool Shown(const engine::Ref<engine::ui::Button>& button) { return button && button->Owner().ActiveSelf(); }

engine::SceneObject* CopyOnUiLayer(const engine::assets::Prefab& model, engine::Transform* parent) {
    engine::SceneObject* copy = engine::assets::Instantiate(model, parent);
    if (!copy) return nullptr;
    screens::BlobScreens::DressPreview(*copy);
    framework::SetLayerRecursively(copy, framework::GameConstanst::UILayer);
    return copy;
}

}  // namespace

// ---- ChestItemView

engine::SceneObject* ChestItemView::ChildOf(engine::SceneObject* parent, int index) {
    // A null parent gives null, so chained lookups such as the model inside the item group need no
    // checks of their own.
    if (!parent) return nullptr;
    engine::Transform* child = parent->GetTransform().GetChild(index);
    return child ? &child->Owner() : nullptr;
}

// Puts the chest back in its closed state with its content prepared, so it must run before Open,
// which picks the group to show from the stored data. A preview is moved out of its former parent
// into the holder; resetting its local transform leaves its placement to the holder alone.
void ChestItemView::SetData(const ChestItemData& chestData, bool isSpecial) {
    data = chestData;
    Show(special(), isSpecial);
    Show(chest(), true);
    Show(gemGroup(), false);
    Show(itemGroup(), false);
    if (!data.HasPreview()) {
        if (engine::SceneObject* g = gem())
            if (auto* text = g->GetComponentInChildren<engine::ui::Text>(true)) screens::SetNumber(text, data.gem);
        return;
    }
    engine::SceneObject* holder = model();
    if (!holder) return;
    engine::Transform& preview = data.itemPreview->GetTransform();
    preview.SetParent(&holder->GetTransform(), false);
    preview.SetLocalPosition({0, 0, 0});
    preview.SetLocalScale({1, 1, 1});
    preview.SetLocalRotation({1, 0, 0, 0});
}

void ChestItemView::Open() {
    Show(chest(), false);
    if (data.HasPreview()) Show(itemGroup(), true);
    else Show(gemGroup(), true);
}

// ---- ChestRoom

void ChestRoom::Reflect(engine::Reflector& r) {
    r.Field("chestWraper", chestWraper);
    r.Field("bestPrizeWraper", bestPrizeWraper);
    r.Field("claimWraper", claimWraper);
    r.Field("gemsModel", gemsModel);
    r.Field("keys", keys);
    r.Field("get3KeyButton", get3KeyButton);
    r.Field("closeButton", closeButton);
    r.Field("gemText", gemText);
    r.Field("guideText", guideText);
    r.Handler("Get3Key", [this] { Get3Key(); });
    r.Handler("Close", [this] { Close(); });
}

void ChestRoom::OnCreate() {
    engine::SceneObject* wraper = chestWraper.Get();
    if (!wraper) return;
    std::vector<ChestItemView*> found;
    wraper->GetComponentsInChildren(found, true);
    chests.reserve(found.size());
    for (ChestItemView* chest : found) {
        chests.emplace_back(chest);
        engine::ui::Button* button = chest->Owner().GetComponent<engine::ui::Button>();
        if (!button) button = chest->Owner().GetComponentInChildren<engine::ui::Button>(true);
        if (!button) continue;
        // Holds a reference rather than the raw pointer, so a click after the view is destroyed
        // does nothing.
        button->onClick.Subscribe([this, view = engine::Ref<ChestItemView>(chest)] {
            if (view) OpenChest(*view);
        });
    }
}

// Keys held before are overwritten with the starting three, not added to. The buttons are
// refreshed last because they depend on the key count and openCount set here.
void ChestRoom::OnActivate() {
    Svc::Listen<&ChestRoom::OnCoinChange>(framework::GameEvent::OnCoinChange, this);
    ShowBalance();
    if (auto* profile = Svc::Profile::Instance()) profile->SetKeyAmount(START_KEYS);
    openCount = 0;
    bestPrizeIndex = engine::Random::Range(4, 10);
    DrawBestPrize();
    RefreshButton();
}

void ChestRoom::OnDeactivate() {
    Svc::StopListening<&ChestRoom::OnCoinChange>(framework::GameEvent::OnCoinChange, this);
}

void ChestRoom::OnCoinChange(framework::GameEvent, engine::Component*, const void*) { ShowBalance(); }

void ChestRoom::ShowBalance() { screens::SetNumber(gemText.Get(), Svc::Coins()); }

// A random locked skin with its two previews, else 500 to 1000 gems.
void ChestRoom::DrawBestPrize() {
    auto* shop = Svc::Shop::Instance();
    rewardSkin = shop ? shop->RandomRewardSkin() : std::string();
    // Without a shop rewardSkin is empty, so the shop pointer is not used here. A skin that has no
    // model also falls back to gems.
    const engine::assets::Prefab* model = rewardSkin.empty() ? nullptr : shop->GetSkinModel(rewardSkin);
    if (model) {
        itemPreviewMini = CopyOnUiLayer(*model, &GetTransform());
        // This copy stays on display as the best prize, while the mini one waits under the room
        // until SetData moves it into the winning chest.
        itemPreview = CopyOnUiLayer(*model, bestPrizeWraper ? &bestPrizeWraper->GetTransform() : nullptr);
        bestPrize = ChestItemData{10, rewardSkin, itemPreviewMini};
        Show(gemsModel.Get(), false);
    } else {
        // The upper bound is exclusive: factors 5 to 10 give 500 to 1000 gems in steps of 100.
        bestPrize = ChestItemData{100 * engine::Random::Range(5, 11), std::nullopt, {}};
        Show(gemsModel.Get(), true);
    }
}

void ChestRoom::OpenChest(ChestItemView& chest) {
    auto* profile = Svc::Profile::Instance();
    if (!profile) return;
    if (profile->KeyAmount() <= 0) {
        kelvaneJM::Utils::Toast("Need more key");
        return;
    }
    profile->SetKeyAmount(profile->KeyAmount() - 1);
    ColourKeys();
    // openCount still excludes the current opening, so an index of 4 means the fifth chest opened,
    // whichever chest that is.
    const bool best = openCount == bestPrizeIndex;
    const ChestItemData chestData =
        best ? bestPrize : ChestItemData{50 * engine::Random::Range(1, 6), std::nullopt, {}};
    chest.SetData(chestData, best);
    chest.Open();
    ClaimData(chestData);
    ++openCount;
    RefreshButton();
}

// A skin prize is granted and worn (its 10 gems are not credited); gems go to the balance.
void ChestRoom::ClaimData(const ChestItemData& chestData) {
    // If the preview copy could not be made, the prize falls through and its 10 gems are credited,
    // matching the gem group that the chest then shows.
    if (chestData.itemId && chestData.HasPreview()) {
        if (auto* shop = Svc::Shop::Instance()) shop->Unlock(*chestData.itemId, true);
        return;
    }
    Svc::AddCoins(chestData.gem);
}

void ChestRoom::Get3Key() {
    services::AdsMediator* ads = screens::Ads();
    if (!ads || !ads->isRewardedAdAvailable()) return;
    ads->ShowRewardedAd();
    Svc::AddKeys(3);
    ColourKeys();
    RefreshButton();
}

// Offers keys only when none are left and openings remain, and closing from the third opening on.
// The guide text shows only while neither button does: at the start (3 keys, 0 openings) it is up;
// after three openings with no keys left, both buttons are up and it is hidden.
void ChestRoom::RefreshButton() {
    const int keysLeft = Svc::Profile::Instance() ? Svc::Profile::Instance()->KeyAmount() : 0;
    ShowOwner(get3KeyButton, keysLeft <= 0 && openCount < MAX_OPENINGS);
    ShowOwner(closeButton, openCount > 2);
    if (Shown(closeButton)) Show(guideText.Get(), false);
    else Show(guideText.Get(), !Shown(get3KeyButton));
}

void ChestRoom::Close() {
    // Nothing here clears the flag, so repeated taps can't request the reload or the interstitial
    // twice.
    if (closing_) return;
    closing_ = true;
    if (auto* master = Svc::SceneMaster::Instance()) master->ShowLoading(3, false);
    Svc::ReloadScene(screens::BlobScreens::kGameplayScene);
    Svc::CloseScene(screens::BlobScreens::kChestRoomScene);
    screens::ShowInterstitial();
}

// Icon i is white while more than i keys are held, else faint black.
void ChestRoom::ColourKeys() {
    const int held = Svc::Profile::Instance() ? Svc::Profile::Instance()->KeyAmount() : 0;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (engine::ui::Image* icon = keys[i].Get())
            icon->SetColor(static_cast<int>(i) < held ? engine::Color(1, 1, 1, 1) : engine::Color(0, 0, 0, 0.2f));
}
