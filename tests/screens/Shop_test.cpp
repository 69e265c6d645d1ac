// The shop screen: tiles and previews, equipping, buying, the random skin, coins for an ad, page
// snapping; the shop button.
#include "Fixture.h"

#include "screens/Stiltano.h"

#include "framework/Stiltano.h"

#include "engine/input/Input.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiSystem.h"

namespace sctest {
namespace {

// The parts of one built shop that the tests reach into. The pointers are borrowed from the
// world's objects, so they hold only as long as that scene does.
template <class S>
struct ShopScreen {
    screens::ShopScene<S>* screen = nullptr;
    std::vector<screens::ShopItemView<S>*> tiles;
    ui::ScrollView* scroll = nullptr;
};

// Builds the shop by hand instead of loading its scene file, so the geometry is known. With 3
// tiles the content is 3240 wide in a 1080 view, which leaves 2160 to scroll, and the pages rest
// at the normalized positions 0, 0.5 and 1.
struct ShopTest : ScreensFixture {
    // Three pages of one tile each, on a strip as wide as the screen's reference.
    template <class S = BlobRun>
    ShopScreen<S> Open(int tiles = 3) {
        // S picks the rules of one game or the other while the layout stays the same, so a
        // difference between two tests comes from the rules alone.
        ShopScreen<S> s;
        OpenScene("ShopJM", [&] {
            SceneObject* root = Canvas("Shop");
            s.screen = root->template AddComponent<screens::ShopScene<S>>();
            SceneObject* viewport = Child(*root, "Scroll");
            auto* viewRect = viewport->GetComponent<ui::RectTransform>();
            viewRect->SetSizeDelta({1080, 600});
            viewport->AddComponent<ui::Image>();
            s.scroll = viewport->AddComponent<ui::ScrollView>();
            SceneObject* content = Child(*viewport, "Content");
            auto* contentRect = content->GetComponent<ui::RectTransform>();
            // Both x anchors sit on the left edge, so the size delta below is the full width. The
            // y anchors span the viewport, so a height of 0 there means as tall as the viewport.
            contentRect->SetAnchors({0, 0}, {0, 1});
            contentRect->SetPivot({0, 0.5f});
            contentRect->SetSizeDelta({1080.f * tiles, 0});
            s.scroll->SetContent(contentRect);
            for (int i = 0; i < tiles; ++i) {
                SceneObject* page = Child(*content, "Page" + std::to_string(i));
                auto* pageRect = page->GetComponent<ui::RectTransform>();
                pageRect->SetAnchors({0, 0.5f}, {0, 0.5f});
                // Puts the page in the middle of its 1080 wide slot: centres at 540, 1620 and
                // 2700.
                pageRect->SetAnchoredPosition({540 + 1080.f * i, 0});
                pageRect->SetSizeDelta({1000, 500});
                SceneObject* tileObject = Child(*page, "Tile");
                tileObject->AddComponent<ui::Image>();
                tileObject->AddComponent<ui::Button>();
                auto* tile = tileObject->template AddComponent<screens::ShopItemView<S>>();
                tile->ownedObject = Child(*tileObject, "Owned");
                tile->lockedObject = Child(*tileObject, "Locked");
                tile->selectedObject = Child(*tileObject, "Selected");
                tile->icon = Child(*tileObject, "Icon")->AddComponent<ui::Image>();
                s.tiles.push_back(tile);
                s.screen->dots.emplace_back(Child(*root, "Dot" + std::to_string(i)));
            }
            // Order matters: the tests read navs[0] as the left arrow and navs[1] as the right
            // one.
            s.screen->navs.emplace_back(Child(*root, "Left"));
            s.screen->navs.emplace_back(Child(*root, "Right"));
            s.screen->scroll = s.scroll;
            s.screen->unlockButton = AddButton(*root, "Unlock");
            s.screen->getCoinButton = AddButton(*root, "GetCoin");
            s.screen->priceText = AddText(*root, "Price");
            // Starts empty. Once the shop is open, the tests expect the preview models as its
            // children, in catalogue order.
            s.screen->previewTransform = world->CreateObject("Previews", &root->GetTransform());
            Finish(*root);
        });
        return s;
    }
    // Joins the ids of all active models instead of returning the first, so a comparison with one
    // id fails both when no preview shows and when two do.
    template <class S>
    static std::string ShownPreview(screens::ShopScene<S>& screen) {
        std::string shown;
        for (auto& [id, model] : screen.previewModels)
            if (model->ActiveSelf()) shown += id;
        return shown;
    }
};

TEST_F(ShopTest, OpeningBindsTheTilesToThePreviewsInCatalogueOrder) {
    // One coin below the price of 1500, so the unlock button must start disabled.
    TheProfile().SetCoins(1499);
    auto s = Open();
    const auto& catalogue = Catalogue();
    ASSERT_GE(catalogue.size(), 3u);
    EXPECT_EQ(s.screen->playerSkins, catalogue);
    ASSERT_EQ(s.screen->itemViews.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.tiles[i]->Id, catalogue[i]);
        EXPECT_EQ(s.screen->previewTransform->GetTransform().GetChild(i)->Owner().Name(), catalogue[i]);
        // A fresh profile owns and wears just the first skin, so tile 0 is owned and selected and
        // the others are locked.
        EXPECT_EQ(s.tiles[i]->ownedObject->ActiveSelf(), i == 0);
        EXPECT_EQ(s.tiles[i]->lockedObject->ActiveSelf(), i != 0);
        EXPECT_EQ(s.tiles[i]->selectedObject->ActiveSelf(), i == 0);
        EXPECT_EQ(s.tiles[i]->icon->SpritePath(), "JMSkins/Preview/" + catalogue[i]);
    }
    EXPECT_EQ(ShownPreview(*s.screen), catalogue[0]);
    // Walks down into the models, because a layer set on the root alone would leave their inner
    // parts on another one.
    s.screen->previewTransform->VisitDepthFirst(true, [](SceneObject& o) {
        EXPECT_EQ(o.Layer(), Jellomo::GameConstanst::UILayer);
        return true;
    });
    EXPECT_EQ(s.screen->priceText->GetText(), "1500");
    EXPECT_FALSE(s.screen->unlockButton->Interactable());
    EXPECT_EQ(s.screen->pageCount, 3);
    // The distance between neighbouring pages in normalized units: 3 pages have 2 gaps, so 1 / 2.
    EXPECT_FLOAT_EQ(s.screen->interval, 0.5f);
    EXPECT_FLOAT_EQ(s.screen->contentWidth, 3240);
    // No frame runs before the check, so the button has to react to the coin change itself and not
    // to a later update.
    TheProfile().SetCoins(1500);
    EXPECT_TRUE(s.screen->unlockButton->Interactable());
}

TEST_F(ShopTest, TappingOwnedTilesEquipsThem) {
    // With false the skin is owned but not equipped, which leaves its new mark set for the tap to
    // clear.
    Shop().Unlock(Catalogue()[2], false);
    auto s = Open();
    EXPECT_TRUE(Shop().HasNew());
    s.tiles[2]->OnClick();
    EXPECT_EQ(Shop().CurrentSkin(), Catalogue()[2]);
    EXPECT_FALSE(Shop().HasNew());  // equipping clears the new mark
    EXPECT_TRUE(s.tiles[2]->selectedObject->ActiveSelf());
    EXPECT_FALSE(s.tiles[0]->selectedObject->ActiveSelf());
    EXPECT_EQ(ShownPreview(*s.screen), Catalogue()[2]);
}

TEST_F(ShopTest, TheBlobGameSellsALockedTileForTheRandomPrice) {
    TheProfile().SetCoins(1499);
    auto s = Open();
    s.tiles[1]->OnClick();  // too few coins: nothing at all, not even the preview
    EXPECT_FALSE(Shop().Owned(Catalogue()[1]));
    EXPECT_EQ(TheProfile().Coins(), 1499);
    EXPECT_EQ(ShownPreview(*s.screen), Catalogue()[0]);

    // Enough for one purchase: 1600 - 1500 leaves the 100 checked below, and the tap both buys and
    // equips the skin.
    TheProfile().SetCoins(1600);
    s.tiles[1]->OnClick();
    EXPECT_TRUE(Shop().Owned(Catalogue()[1]));
    EXPECT_EQ(Shop().CurrentSkin(), Catalogue()[1]);
    EXPECT_EQ(TheProfile().Coins(), 100);
    EXPECT_TRUE(s.tiles[1]->ownedObject->ActiveSelf());
    EXPECT_TRUE(s.tiles[1]->selectedObject->ActiveSelf());
    EXPECT_EQ(ShownPreview(*s.screen), Catalogue()[1]);
}

TEST_F(ShopTest, TheStiltGameGrantsALockedTileFreeToWhoCouldAffordItAndAlwaysPreviews) {
    TheProfile().SetCoins(1499);
    auto s = Open<StiltRules>();
    s.tiles[1]->OnClick();
    EXPECT_FALSE(Shop().Owned(Catalogue()[1]));
    EXPECT_EQ(ShownPreview(*s.screen), Catalogue()[1]);  // the equipped tile previews the tapped skin
    // Exactly the price. These rules only ask that the balance reaches it and take nothing, so it
    // is still 1500 after the tap.
    TheProfile().SetCoins(1500);
    s.tiles[2]->OnClick();
    EXPECT_TRUE(Shop().Owned(Catalogue()[2]));
    EXPECT_EQ(Shop().CurrentSkin(), Catalogue()[2]);
    EXPECT_EQ(TheProfile().Coins(), 1500);
}

TEST_F(ShopTest, ATileLeftWithoutASkinSellsNothing) {
    TheProfile().SetCoins(3000);
    // One tile more than there are skins, so the last one gets no id. The 3000 coins would pay for
    // two skins, so a lack of money can't be what stops the sale.
    auto s = Open(static_cast<int>(Catalogue().size()) + 1);
    screens::ShopItemView<BlobRun>* spare = s.tiles.back();
    EXPECT_TRUE(spare->Id.empty());
    spare->OnClick();
    EXPECT_EQ(TheProfile().Coins(), 3000);
    EXPECT_EQ(Shop().Record().owned.size(), 1u);
    EXPECT_EQ(Shop().CurrentSkin(), Catalogue()[0]);
}

TEST_F(ShopTest, TheRandomSkinTakesExactlyThePriceAndNothingWhenAllAreOwned) {
    TheProfile().SetCoins(1500);
    auto s = Open();
    s.screen->UnlockRandom();
    EXPECT_EQ(TheProfile().Coins(), 0);
    EXPECT_EQ(Shop().Record().owned.size(), 2u);
    // The draw is random, so the test reads the newest owned entry back instead of expecting a
    // certain skin. It can't be the first one, which was owned already.
    const std::string granted = Shop().Record().owned.back();
    EXPECT_NE(granted, Catalogue()[0]);
    EXPECT_EQ(Shop().CurrentSkin(), granted);
    EXPECT_EQ(ShownPreview(*s.screen), granted);
    EXPECT_FALSE(s.screen->unlockButton->Interactable());
    TheProfile().SetCoins(1499);
    s.screen->UnlockRandom();  // one coin short
    EXPECT_EQ(TheProfile().Coins(), 1499);
    EXPECT_EQ(Shop().Record().owned.size(), 2u);

    // With money to spare and nothing left to unlock, the balance must stay whole and the owned
    // list must not gain a duplicate.
    OwnAll();
    TheProfile().SetCoins(3000);
    s.screen->UnlockRandom();
    EXPECT_EQ(TheProfile().Coins(), 3000);
    EXPECT_EQ(Shop().Record().owned.size(), Catalogue().size());
}

TEST_F(ShopTest, CoinsForARewardedAdAreGrantedWhenTheAdIsAskedFor) {
    auto blob = Open();
    blob.screen->GetCoin();  // no ad manager
    EXPECT_EQ(TheProfile().Coins(), 0);
    StartAds();
    blob.screen->GetCoin();
    // Checked before any frame has run: the 500 coins come with the request, while the ad is
    // counted as shown only after the next frame.
    EXPECT_EQ(TheProfile().Coins(), 500);
    Frame();
    EXPECT_EQ(Shown(ads::Format::Rewarded), 1);

    // While that ad is on screen no other rewarded ad is ready.
    ASSERT_FALSE(services::AdsMediator::instance->isRewardedAdAvailable());
    blob.screen->GetCoin();
    EXPECT_EQ(TheProfile().Coins(), 500);
    // The checks below cover both this call and the refused one before it: the balance is still
    // 500 and one interstitial has been shown in all.
    auto stilt = Open<StiltRules>();
    stilt.screen->GetCoin();
    Frame();
    EXPECT_EQ(TheProfile().Coins(), 500);
    EXPECT_EQ(Shown(ads::Format::Interstitial), 1);
}

TEST_F(ShopTest, TheStripSnapsToTheNearestPage) {
    auto s = Open();
    auto& input = world->GetSystem<InputSystem>();
    InputEvent up;
    up.kind = InputEvent::Kind::PointerUp;
    // 0.3 / 0.5 is 0.6 of a page, nearest to page 1, so the strip has to move right to 0.5. After
    // one frame it must be on its way, and after half a second it must have arrived.
    s.scroll->SetHorizontalNormalizedPosition(0.3f);
    input.Enqueue(up);
    Frame();
    EXPECT_GT(s.scroll->HorizontalNormalizedPosition(), 0.3f);
    Seconds(0.5f);
    EXPECT_NEAR(s.scroll->HorizontalNormalizedPosition(), 0.5f, 1e-3f);
    // Gathered into one list so that a failure prints the whole row of dots. Exactly the middle
    // one may be lit.
    std::vector<int> lit;
    for (auto& dot : s.screen->dots) lit.push_back(dot->ActiveSelf());
    EXPECT_EQ(lit, (std::vector<int>{0, 1, 0}));
    // The middle page is 0.5 from either end, which is more than 1/3, so both arrows show.
    EXPECT_TRUE(s.screen->navs[0]->ActiveSelf());
    EXPECT_TRUE(s.screen->navs[1]->ActiveSelf());

    // The arrows show while the strip is more than a page's share (1/3) from its end.
    struct Case {
        float from;
        bool left, right;
    };
    // 0.1 is 0.2 of a page and goes to page 0; 0.9 is 1.8 pages and goes to page 2. Either way the
    // arrow towards the near end is hidden and the other one shows.
    for (Case c : {Case{0.1f, false, true}, {0.9f, true, false}}) {
        s.scroll->SetHorizontalNormalizedPosition(c.from);
        Frame();  // most of the way to the end page
        EXPECT_EQ(s.screen->navs[0]->ActiveSelf(), c.left) << c.from;
        EXPECT_EQ(s.screen->navs[1]->ActiveSelf(), c.right) << c.from;
    }

    // 0.8 / 0.5 is 1.6 pages, so the nearest is page 2, at position 1.
    s.scroll->SetHorizontalNormalizedPosition(0.8f);
    Seconds(0.5f);
    EXPECT_NEAR(s.scroll->HorizontalNormalizedPosition(), 1, 1e-3f);
    EXPECT_TRUE(s.screen->navs[0]->ActiveSelf());
    EXPECT_FALSE(s.screen->navs[1]->ActiveSelf());
}

TEST_F(ShopTest, TheStripDoesNotSnapWhileHeldOrGlidingAndASlowReleaseStopsIt) {
    auto s = Open();
    s.scroll->SetDecelerationRate(1);  // a glide keeps its speed
    auto& input = world->GetSystem<InputSystem>();
    InputEvent e;
    e.position = {5, 5};  // off the strip
    e.kind = InputEvent::Kind::PointerDown;
    input.Enqueue(e);
    // Between two pages on purpose: without the held pointer the strip would leave 0.3 for 0.5.
    s.scroll->SetHorizontalNormalizedPosition(0.3f);
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(s.scroll->HorizontalNormalizedPosition(), 0.3f) << "held: no snapping";

    e.kind = InputEvent::Kind::PointerUp;
    input.Enqueue(e);
    // Snapping would raise the position towards 0.5 and this glide lowers it, so the direction
    // alone tells which of the two moved the strip.
    s.scroll->SetVelocity({1200, 0});  // gliding back towards page 0, faster than 50 a second
    Frame();
    EXPECT_LT(s.scroll->HorizontalNormalizedPosition(), 0.3f) << "gliding: no snapping";

    // Below the limit of 50 a second. As the deceleration rate of 1 takes no speed away, friction
    // can't explain the zero velocity at the end.
    s.scroll->SetVelocity({40, 0});
    e.kind = InputEvent::Kind::PointerDown;
    input.Enqueue(e);
    Frame();
    e.kind = InputEvent::Kind::PointerUp;
    input.Enqueue(e);
    Frame();
    EXPECT_EQ(s.scroll->Velocity(), Vec2(0, 0)) << "a slow release stops the glide";
}

TEST_F(ShopTest, TheStripOpensOnTheEquippedSkinsPage) {
    Shop().Unlock(Catalogue()[2], true);
    auto s = Open();
    // Moved away first, to a place nearest page 0, so that only the refresh can bring the strip to
    // the equipped skin. 2700 / 3240 is 0.83, or 1.67 intervals of 0.5, which rounds to 2 and
    // gives position 1.
    s.scroll->SetHorizontalNormalizedPosition(0.2f);
    s.screen->RefreshUI(framework::GameEvent::OnCoinChange, nullptr, nullptr);
    EXPECT_EQ(s.scroll->HorizontalNormalizedPosition(), 1);  // its tile at 2700 of 3240 rounds to the end
}

TEST_F(ShopTest, ARandomSkinIsBroughtIntoViewAtOnce) {
    Shop().Unlock(Catalogue()[1], false);  // the last skin is the only locked one
    TheProfile().SetCoins(1500);
    auto s = Open();
    // Unlocking without equipping leaves the first skin on, so the strip opens at its start and
    // the jump below is a real move.
    ASSERT_EQ(s.scroll->HorizontalNormalizedPosition(), 0);
    s.screen->UnlockRandom();
    EXPECT_EQ(Shop().CurrentSkin(), Catalogue()[2]);
    // No frame has run since the purchase, so the position was set directly and not reached by
    // snapping.
    EXPECT_EQ(s.scroll->HorizontalNormalizedPosition(), 1);
}

TEST_F(ShopTest, AClosedShopNoLongerFollowsTheBalance) {
    auto s = Open();
    s.screen->Owner().SetActive(false);
    // Would be enough to enable the button if the inactive shop still listened to coin changes.
    TheProfile().SetCoins(2000);
    EXPECT_FALSE(s.screen->unlockButton->Interactable());
}

TEST(PageSnapRules, SinglePagesStayPutAndHalvesGoToTheEvenPage) {
    // One page has no gaps, and 1 / (count - 1) would divide by zero, so the interval is 0.
    EXPECT_EQ(screens::PageSnap::Interval(1), 0);
    // A step covers rate * time of the remaining distance, here 50 / 60 of it, so 0.4 shrinks to
    // about 0.067 in one frame.
    EXPECT_EQ(screens::PageSnap::Step(0.4f, 0, 50, 1 / 60.f), 0.4f - 0.4f * (50 / 60.f));
    EXPECT_EQ(screens::PageSnap::Target(0.25f, 0.5f), 0);  // 0.5 pages: the even page 0
    EXPECT_EQ(screens::PageSnap::Target(0.75f, 0.5f), 1);  // 1.5 pages: the even page 2
    // The position times the number of gaps gives the page: 0.5 * 2 is 1, and 0.2 * 2 is 0.4,
    // which rounds down to 0.
    EXPECT_EQ(screens::PageSnap::Page(0.5f, 3), 1);
    EXPECT_EQ(screens::PageSnap::Page(0.3f, 3), 1);  // 0.6 of a page: the nearest
    EXPECT_EQ(screens::PageSnap::Page(0.2f, 3), 0);
}

TEST_F(ShopTest, TheShopButtonShowsItsBadgeAndOpensTheShop) {
    // The null pointer only carries the type from which S is deduced; it is never read.
    auto make = [&]<class S>(S*) {
        SceneObject* root = Canvas("Home");
        auto* button = root->AddComponent<screens::ShopButton<S>>();
        button->noticeAnimation = Child(*root, "Badge");
        Finish(*root);
        return button;
    };
    auto* blob = make(static_cast<BlobRun*>(nullptr));
    auto* stilt = make(static_cast<screens::StiltScreens*>(nullptr));
    EXPECT_FALSE(blob->noticeAnimation->ActiveSelf());
    EXPECT_FALSE(stilt->noticeAnimation->ActiveSelf());
    // The stilt game's badge also counts an affordable random skin, at every coin change.
    TheProfile().SetCoins(2000);
    // Both balances are raised, so the blob game's badge stays dark because of its rule and not
    // for want of coins.
    Stiltano::Profile::Instance()->SetCoins(2000);
    EXPECT_FALSE(blob->noticeAnimation->ActiveSelf());
    EXPECT_TRUE(stilt->noticeAnimation->ActiveSelf());
    Stiltano::Profile::Instance()->SetCoins(10);
    EXPECT_FALSE(stilt->noticeAnimation->ActiveSelf());
    // The blob game's badge stands for a new skin. The button is switched off and on again so that
    // it goes through enabling with the mark set.
    Shop().Unlock(Catalogue()[1], false);
    blob->Owner().SetActive(false);
    blob->Owner().SetActive(true);
    EXPECT_TRUE(blob->noticeAnimation->ActiveSelf());

    blob->OpenShop();
    auto* panel = Jellomo::SceneMasterJM::Instance()->loadingPanel.Get();
    ASSERT_NE(panel, nullptr);
    // Opening the shop raises the shield without the loading picture.
    EXPECT_TRUE(panel->shieldObject->ActiveSelf());
    EXPECT_FALSE(panel->loadingObject->ActiveSelf());
    Frames(2);
    EXPECT_EQ(scenes, (std::vector<std::string>{"+ShopJM"}));
    Seconds(1.3f);  // the shield stays for 1.5 s
    EXPECT_TRUE(panel->shieldObject->ActiveSelf());
    // About 1.6 s after opening, just past the shield's 1.5 s; the check before it fell at about
    // 1.3 s.
    Seconds(0.3f);
    EXPECT_FALSE(panel->shieldObject->ActiveSelf());
}

TEST_F(ShopTest, ClosingStartsAFreshRunWithTheEquippedSkin) {
    auto s = Open();
    s.screen->Close();
    Frames(2);
    // Compared as a whole list, so an extra scene request or a swapped order fails too.
    EXPECT_EQ(scenes, (std::vector<std::string>{"-ShopJM", "=GameplayJM"}));
}

}  // namespace
}  // namespace sctest
