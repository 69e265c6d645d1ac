/*
 * Lets the player equip, buy and preview skins, with the rules that differ per game chosen at
 * compile time from the S record. On activation the screen collects the tiles below it, copies the
 * store's skin list, instantiates preview bodies and then names the tiles after those bodies, so
 * these steps depend on their order. A tap goes from the tile to the shop store and back through
 * OnSelect to the screen, which refreshes the tiles and switches the preview. Coin changes arrive
 * over the event bus, while a per-frame step eases the strip onto a page.
 */
#pragma once
// The skin shop screen: a paged strip of skin tiles over a 3D preview of the chosen skin; owned
// skins are equipped, a random locked skin sells for 1500 coins, a rewarded ad gives coins.
// The shop button of the home overlay opens it.
#include "screens/Screen.h"

#include "framework/Constants.h"
#include "framework/Utils.h"

#include "engine/assets/Instantiate.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace screens {

// Taken from the shop constants, so the price shown, the affordability checks and the sale share
// one value.
inline constexpr int UNLOCK_RANDOM_PRICE = framework::shop::UNLOCK_RANDOM_PRICE;

// Page snapping of a strip of pageCount pages: the position a frame moves to, and its page.
struct PageSnap {
    // Normalized positions run from 0 to 1, so 4 pages sit 1/3 apart, at 0, 1/3, 2/3 and 1. A
    // single page gives 0, which avoids a division by zero and which Target takes as nothing to
    // snap to.
    static float Interval(int pageCount) { return pageCount > 1 ? 1.f / static_cast<float>(pageCount - 1) : 0.f; }
    // The nearest page's position (halves to the even page); a single page sits at 0.
    static float Target(float position, float interval) {
        // With 5 pages the interval is 0.25: position 0.6 is 2.4 intervals, rounds to 2 and gives
        // 0.5.
        return interval > 0 ? engine::math::Round(position / interval) * interval : 0.f;
    }
    // Covers the fraction snapForce * deltaTime of the remaining way. The cap at 1 is needed
    // because the lerp is unclamped and a long frame would overshoot the page. With force 50, a
    // frame of 0.01 s covers half the way.
    static float Step(float position, float interval, float snapForce, float deltaTime) {
        return engine::math::LerpUnclamped(position, Target(position, interval), std::min(1.f, snapForce * deltaTime));
    }
    // Pages count from 0, matching the index of the dots: position 0.5 of 5 pages is 0.5 * 4, page
    // 2.
    static int Page(float position, int pageCount) {
        return engine::math::RoundToInt(position * static_cast<float>(pageCount - 1));
    }
};

// One tile of the strip.
template <class S>
class ShopItemView : public engine::Component {
    TWINRUN_COMPONENT(S::kShopItemViewType)
    using Svc = Services<S>;

public:
    engine::Ref<engine::SceneObject> ownedObject;
    engine::Ref<engine::SceneObject> lockedObject;
    engine::Ref<engine::SceneObject> selectedObject;
    engine::Ref<engine::ui::Image> icon;
    // The key used for the store, the previews and TileOf. Init overwrites a value loaded through
    // Reflect.
    std::string Id;
    // Set by the screen in BindTiles; a tile left unbound may have none, so Select checks before
    // calling.
    std::function<void(const std::string&)> OnSelect;

    void Reflect(engine::Reflector& r) override {
        r.Field("ownedObject", ownedObject);
        r.Field("lockedObject", lockedObject);
        r.Field("selectedObject", selectedObject);
        r.Field("icon", icon);
        r.Field("Id", Id);
        r.Handler("OnClick", [this] { OnClick(); });
    }

    // Id is set first because the preview lookup and Refresh both read it. Without a preview in
    // the store the icon keeps the sprite it had.
    void Init(std::string_view id) {
        Id = id;
        if (engine::ui::Image* image = icon.Get(); image && Shop() && Shop()->GetSkinPreview(Id))
            image->SetSprite(std::string(S::Game::kSkinPreviewFolder) + Id);
        Refresh();
    }

    // Reads the marks from the store instead of remembering them, so it can follow any change.
    // Without a shop the tile shows as locked and not selected.
    void Refresh() {
        const bool owned = IsOwned();
        SetActive(ownedObject.Get(), owned);
        SetActive(lockedObject.Get(), !owned);
        SetActive(selectedObject.Get(), IsSelected());
    }

    bool IsOwned() { return Shop() && Shop()->Owned(Id); }
    bool IsSelected() { return Shop() && Shop()->CurrentSkin() == Id; }

    // The skin was just sold and equipped (ShopManager::Buy): tells the screen.
    void Sold() { Select(); }

    // A tile left without a skin (more tiles than skins) sells and equips nothing.
    void OnClick() {
        auto* shop = Shop();
        if (!shop || Id.empty()) return;
        if (IsOwned()) {
            // The store changes before Select, because the screen compares its tiles with
            // CurrentSkin as soon as it is told.
            shop->SetCurrentSkin(Id);
            Select();
            return;
        }
        if constexpr (S::kLockedTileTapBuys) {
            if (Svc::Coins() < UNLOCK_RANDOM_PRICE) return;
            // Bought elsewhere meanwhile, the skin is owned and not paid for again.
            shop->Buy(UNLOCK_RANDOM_PRICE, [this](const framework::ShopSave&) { return Id; });
            Select();
            Refresh();
        } else {
            // No coins are taken in this branch. Select and Refresh run whether or not the player
            // could afford the skin.
            if (Svc::Coins() >= UNLOCK_RANDOM_PRICE) shop->Unlock(Id, true);
            Select();
            Refresh();
        }
    }

private:
    // Fetched anew on each use instead of kept, so callers have to expect null.
    static typename Svc::Shop* Shop() { return Svc::Shop::Instance(); }
    void Select() {
        if (OnSelect) OnSelect(Id);
    }
};

// The screen itself. It keeps the preview bodies and the paging state, while ownership, the
// equipped skin and the coins stay in the framework's services and are read again when needed.
template <class S>
class ShopScene : public Screen<S> {
    TWINRUN_COMPONENT(S::kShopSceneType, Screen<S>)
    using Svc = Services<S>;
    using Tile = ShopItemView<S>;

public:
    // The order found below the screen pairs each tile with a preview by index.
    std::vector<engine::Ref<Tile>> itemViews;
    // At 500 a time, three rewarded ads pay for one random skin.
    int rewardCoinAmount = 500;
    engine::Ref<engine::ui::Button> unlockButton;
    engine::Ref<engine::ui::Button> getCoinButton;
    engine::Ref<engine::ui::Text> priceText;
    // Parent of the preview bodies; the order of its children decides which tile gets which skin.
    engine::Ref<engine::SceneObject> previewTransform;
    // A copy made on activation for MakePreviews; UnlockRandom reads the store's live list
    // instead.
    std::vector<std::string> playerSkins;
    // Preview bodies by skin id, kept between activations so that a skin is not instantiated
    // twice. The transparent comparator lets ShowPreview search with a string_view without
    // building a string.
    std::map<std::string, engine::Ref<engine::SceneObject>, std::less<>> previewModels;
    engine::Ref<engine::ui::ScrollView> scroll;
    std::vector<engine::Ref<engine::SceneObject>> dots;
    std::vector<engine::Ref<engine::SceneObject>> navs;
    float pageWidth = 1080;
    float contentWidth = 0;
    // Distance between pages in normalized position; at 0 the strip snaps to its start.
    float interval = 0;
    int pageCount = 1;
    // At scroll speeds above this the strip glides freely; at or below it OnFrame starts snapping.
    float snapVelocity = 50;
    float snapForce = 50;

    // Lists of up to nine skins can then be copied in on activation without growing the array.
    ShopScene() { playerSkins.reserve(9); }

    void Reflect(engine::Reflector& r) override {
        r.Field("rewardCoinAmount", rewardCoinAmount);
        r.Field("unlockButton", unlockButton);
        r.Field("getCoinButton", getCoinButton);
        r.Field("priceText", priceText);
        r.Field("previewTransform", previewTransform);
        r.Field("scroll", scroll);
        r.Field("dots", dots);
        r.Field("navs", navs);
        r.Field("pageWidth", pageWidth);
        r.Field("snapVelocity", snapVelocity);
        r.Field("snapForce", snapForce);
        r.Handler("UnlockRandom", [this] { UnlockRandom(); });
        r.Handler("GetCoin", [this] { GetCoin(); });
        r.Handler("Close", [this] { Close(); });
    }

    // The tiles must be found before MakePreviews, which considers no more skins than there are
    // tiles, and the bodies must exist before BindTiles, which reads their names. Without a shop
    // nothing is bound and no listener is added.
    void OnActivate() override {
        FindTiles();
        auto* shop = Svc::Shop::Instance();
        if (!shop) return;
        if (!shop->Initialized) shop->Init();
        playerSkins = shop->Data().skinList;
        MakePreviews(*shop);
        BindTiles(*shop);
        SetNumber(priceText.Get(), UNLOCK_RANDOM_PRICE);
        // Called directly to set the first state without waiting for a coin change; RefreshUI
        // ignores its arguments.
        RefreshUI(framework::GameEvent::OnCoinChange, nullptr, nullptr);
        InitScroll();
        Svc::template Listen<&ShopScene::RefreshUI>(framework::GameEvent::OnCoinChange, this);
    }

    // Setting the token back to 0 is what lets InitScroll subscribe again on the next activation.
    void OnDeactivate() override {
        Svc::template StopListening<&ShopScene::RefreshUI>(framework::GameEvent::OnCoinChange, this);
        if (engine::ui::ScrollView* view = scroll.Get()) view->onValueChanged.Unsubscribe(valueChangedToken_);
        valueChangedToken_ = 0;
    }

    // Hides all bodies before showing one, so two skins never overlap. An id without a body leaves
    // the preview empty.
    void ShowPreview(std::string_view id) {
        for (auto& [name, model] : previewModels) SetActive(model.Get(), false);
        if (auto it = previewModels.find(id); it != previewModels.end()) SetActive(it->second.Get(), true);
    }

    // All tiles are refreshed, not just the tapped one, since equipping a skin also takes the mark
    // off the previous one.
    void OnItemSelected(const std::string& id) {
        auto* shop = Svc::Shop::Instance();
        for (auto& ref : itemViews) {
            Tile* tile = ref.Get();
            if (!tile) continue;
            tile->Refresh();
            // The preview follows the id passed in, and switches only if some tile holds the
            // equipped skin.
            if (shop && tile->Id == shop->CurrentSkin()) ShowPreview(id);
        }
    }

    // The random button is live with enough coins; the strip shows the equipped skin's tile.
    void RefreshUI(framework::GameEvent, engine::Component*, const void*) {
        if (engine::ui::Button* button = unlockButton.Get())
            button->SetInteractable(Svc::Coins() >= UNLOCK_RANDOM_PRICE);
        // The width and positions read below depend on the layout, so it is brought up to date
        // first.
        engine::ui::ForceLayout();
        engine::ui::ScrollView* view = scroll.Get();
        engine::ui::RectTransform* content = view ? view->Content() : nullptr;
        Tile* equipped = EquippedTile();
        // The strip stays where it is when there is nothing to scroll to; the width check also
        // prevents a division by zero.
        if (!content || !equipped || content->Width() <= 0) return;
        // Measured in the content's own space, so the current scroll offset does not enter into
        // it.
        const float x = content->GetTransform().InverseTransformPoint(equipped->GetTransform().Position()).x;
        view->SetHorizontalNormalizedPosition(
            engine::math::Clamp01(static_cast<float>(engine::math::RoundToInt(x / content->Width()))));
    }

    void InitScroll() {
        engine::ui::ScrollView* view = scroll.Get();
        if (!view) return;
        // A token of 0 means not subscribed, so a repeated call adds no second handler.
        if (valueChangedToken_ == 0)
            valueChangedToken_ =
                view->onValueChanged.Subscribe([this](engine::Vec2 position) { OnValueChange(position); });
        engine::ui::RectTransform* content = view->Content();
        contentWidth = content ? content->Width() : 0;
        // Each direct child of the content counts as one page.
        pageCount = content ? content->GetTransform().ChildCount() : 0;
        interval = PageSnap::Interval(pageCount);
    }

    void OnValueChange(engine::Vec2) {}

    bool IsPressed() const { return engine::Input::PointerHeld(); }
    bool WasReleased() const { return engine::Input::PointerReleased(); }

    // Page snapping once a frame: glides on, then eases onto the nearest page.
    void OnFrame() override {
        engine::ui::ScrollView* view = scroll.Get();
        // While the pointer is held, the drag alone moves the strip.
        if (!view || IsPressed()) return;
        if (glm::length(view->Velocity()) > snapVelocity) return;
        // Drops the leftover glide on release, so it does not work against the easing.
        if (WasReleased()) view->SetVelocity({0, 0});
        const float position =
            PageSnap::Step(view->HorizontalNormalizedPosition(), interval, snapForce, engine::Time::Delta());
        view->SetHorizontalNormalizedPosition(position);
        const int page = PageSnap::Page(position, pageCount);
        for (std::size_t i = 0; i < dots.size(); ++i) SetActive(dots[i].Get(), static_cast<int>(i) == page);
        // One page's share of the range. With 4 pages it is 0.25: the first arrow is hidden at
        // page 0, the second at page 3 (position 1), and both show at 1/3 and 2/3. With one page
        // both stay hidden.
        const float edge = pageCount > 0 ? 1.f / static_cast<float>(pageCount) : 1.f;
        if (navs.size() > 0) SetActive(navs[0].Get(), position > edge);
        if (navs.size() > 1) SetActive(navs[1].Get(), position < 1 - edge);
    }

    // Sells a random locked skin with a tile for 1500 coins, picked among the skins locked in the
    // store at the moment of the sale.
    void UnlockRandom() {
        auto* shop = Svc::Shop::Instance();
        if (!shop || Svc::Coins() < UNLOCK_RANDOM_PRICE) return;
        // The picker runs on the record Buy hands it, so ownership is judged from that record and
        // not from what the tiles show.
        const std::string sold = shop->Buy(UNLOCK_RANDOM_PRICE, [&](const framework::ShopSave& record) {
            // Points into the store's skin list to avoid copying ids; the pointers are used only
            // within this callback.
            std::vector<const std::string*> locked;
            for (const std::string& id : shop->Data().skinList)
                if (!framework::shop::Contains(record.owned, id)) locked.push_back(&id);
            if (locked.empty()) return std::string();
            // With 3 locked skins the index must be 0, 1 or 2, so this relies on Range leaving out
            // its upper bound. The empty case has returned above.
            const std::string& picked =
                *locked[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(locked.size())))];
            // A pick without a tile gives an empty id; no second draw is made.
            return TileOf(picked) ? picked : std::string();
        });
        // Reports through the tile's OnSelect, so the sale refreshes the tiles and the preview
        // just as a tap does. An empty id finds no tile.
        if (Tile* tile = TileOf(sold)) tile->Sold();
        RefreshUI(framework::GameEvent::OnCoinChange, nullptr, nullptr);
    }

    // Coins for a rewarded ad, granted right after asking for it.
    void GetCoin() {
        if (!AskForRewardedAd<S>()) return;
        Svc::AddCoins(rewardCoinAmount);
    }

    void Close() {
        Svc::ReloadScene(S::kGameplayScene);
        Svc::CloseScene(S::kShopScene);
    }

    Tile* EquippedTile() {
        auto* shop = Svc::Shop::Instance();
        return shop ? TileOf(shop->CurrentSkin()) : nullptr;
    }

    Tile* TileOf(std::string_view id) {
        // Tiles without a skin have an empty Id as well and would otherwise match.
        if (id.empty()) return nullptr;
        for (auto& ref : itemViews)
            if (Tile* tile = ref.Get(); tile && tile->Id == id) return tile;
        return nullptr;
    }

private:
    void FindTiles() {
        std::vector<Tile*> found;
        this->Owner().GetComponentsInChildren(found);
        itemViews.assign(found.begin(), found.end());
    }

    // A preview body per skin that has a template, named by its id, on the UI layer.
    void MakePreviews(typename Svc::Shop& shop) {
        engine::SceneObject* parent = previewTransform.Get();
        if (!parent) return;
        // With 9 skins and 6 tiles, only the first 6 skins are considered.
        const std::size_t n = std::min(playerSkins.size(), itemViews.size());
        for (std::size_t i = 0; i < n; ++i) {
            const std::string& id = playerSkins[i];
            // Bodies from an earlier activation are reused, and an id listed twice gets one body.
            if (previewModels.contains(id)) continue;
            const engine::assets::Prefab* model = shop.GetSkinModel(id);
            if (!model) continue;
            if (engine::SceneObject* copy = engine::assets::Instantiate(*model, &parent->GetTransform())) {
                copy->SetName(id);
                S::DressPreview(*copy);
                previewModels[id] = copy;
            }
        }
        // Runs on the parent after the loop, so bodies added just now are covered too.
        framework::SetLayerRecursively(parent, framework::GameConstanst::UILayer);
    }

    // Tiles take the previews' names in order: a skin without a template shifts those after it.
    void BindTiles(typename Svc::Shop& shop) {
        engine::SceneObject* parent = previewTransform.Get();
        const int previews = parent ? parent->GetTransform().ChildCount() : 0;
        // Without a preview parent the count is 0 and no tile is bound.
        const std::size_t n = std::min(itemViews.size(), static_cast<std::size_t>(previews));
        for (std::size_t i = 0; i < n; ++i) {
            Tile* tile = itemViews[i].Get();
            if (!tile) continue;
            // The child's name is the skin id that MakePreviews gave it.
            tile->Init(parent->GetTransform().GetChild(static_cast<int>(i))->Owner().Name());
            tile->OnSelect = [this](const std::string& id) { OnItemSelected(id); };
            if (tile->Id == shop.CurrentSkin()) ShowPreview(tile->Id);
        }
    }

    // 0 stands for no subscription.
    engine::Event<engine::Vec2>::Token valueChangedToken_ = 0;
};

// The shop entry button: a badge while a new skin waits (in the stilt game also while the
// player can afford a random skin, re-checked on every coin change).
template <class S>
class ShopButton : public engine::Component {
    TWINRUN_COMPONENT(S::kShopButtonType)
    using Svc = Services<S>;

public:
    engine::Ref<engine::SceneObject> noticeAnimation;

    void Reflect(engine::Reflector& r) override {
        r.Field("noticeAnimation", noticeAnimation);
        r.Handler("OpenShop", [this] { OpenShop(); });
    }

    void OnActivate() override {
        UpdateNotice(framework::GameEvent::OnCoinChange, nullptr, nullptr);
        if constexpr (S::kShopButtonWatchesCoins)
            if (!listening_) {
                // The flag keeps a later activation from adding the same handler again.
                Svc::template Listen<&ShopButton::UpdateNotice>(framework::GameEvent::OnCoinChange, this);
                listening_ = true;
            }
    }

    // Serves both as the bus handler and as the direct call on activation; the arguments are not
    // used.
    void UpdateNotice(framework::GameEvent, engine::Component*, const void*) {
        engine::SceneObject* badge = noticeAnimation.Get();
        auto* shop = Svc::Shop::Instance();
        if (badge && shop) badge->SetActive(shop->HasNew());
    }

    void OpenShop() {
        // The loading display is requested before the scene is opened.
        if (auto* master = Svc::SceneMaster::Instance()) master->ShowLoading(1.5f, true);
        Svc::OpenScene(S::kShopScene);
    }

private:
    bool listening_ = false;
};

}  // namespace screens
