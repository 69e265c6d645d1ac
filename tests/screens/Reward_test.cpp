// The reward-skin screen and the chest room.
#include "Fixture.h"

#include "screens/ChestRoom.h"

#include "jellomo/Blob.h"

#include "engine/core/Random.h"

#include <set>

namespace sctest {
namespace {

// These tests build each screen in code, drive it through its handlers and check what it leaves in
// the profile, the shop, the ad counts and the scene log. A fixture creates a small object tree
// inside the OpenScene callback, hands its parts to the screen component and calls Finish once the
// fields are set. The tests then click, often without running a frame, so grants are expected at
// once, while ads and scene changes are checked after a few frames. Catalogue, profile and shop
// state is shared, so a test sets coins, progress, keys or ownership before opening the screen
// that reads them.
struct RewardTest : ScreensFixture {
    // The rules type decides what a claim pays: the default adds three keys to the skin, while
    // StiltRules gives the skin alone.
    template <class S = screens::BlobScreens>
    screens::RewardSkin<S>* OpenReward() {
        screens::RewardSkin<S>* screen = nullptr;
        OpenScene("RewardSkinJM", [&] {
            SceneObject* root = Canvas("RewardSkin");
            screen = root->template AddComponent<screens::RewardSkin<S>>();
            screen->globalGemText = AddText(*root, "Global");
            // The screen puts the offered model under this object, where Model() picks it up as
            // the first child.
            screen->skinWraper = world->CreateObject("SkinWraper", &root->GetTransform());
            Finish(*root);
        });
        return screen;
    }
    // Returns null when nothing was put under skinWraper, so callers assert on the result before
    // they use it.
    template <class Screen>
    static SceneObject* Model(Screen& screen) {
        Transform* t = screen.skinWraper->GetTransform().GetChild(0);
        return t ? &t->Owner() : nullptr;
    }
};

TEST_F(RewardTest, AFullBarOffersTheSkinInProgress) {
    TheProfile().SetCoins(321);
    // A progress of 1 is a full bar; claiming or skipping brings it back to 0.
    TheProfile().SetSkinProgress(1);
    ASSERT_GE(Catalogue().size(), 3u);
    RewardSkin* screen = OpenReward();
    EXPECT_EQ(screen->skinInProgress, Catalogue()[1]);  // entry 0 is owned: the first locked one
    EXPECT_EQ(screen->globalGemText->GetText(), "321");
    // The text has to follow the profile while the screen is open, without being opened again.
    TheProfile().SetCoins(400);
    EXPECT_EQ(screen->globalGemText->GetText(), "400");
    SceneObject* model = Model(*screen);
    ASSERT_NE(model, nullptr);
    auto* skin = model->GetComponentInChildren<Jellomo::SkinModel>(true);
    ASSERT_TRUE(skin && skin->bubble);
    EXPECT_FALSE(skin->bubble->ActiveSelf());  // dressed like a fresh body: no bubble
    // The layer is checked on the whole tree, because setting it on the root alone would leave the
    // model's parts behind.
    model->VisitDepthFirst(true, [](SceneObject& o) {
        EXPECT_EQ(o.Layer(), Jellomo::GameConstanst::UILayer) << o.Name();
        return true;
    });

    // Nothing was claimed above, so entry 1 is still locked; it takes two advances to bring the
    // offer to entry 2.
    TheProfile().CreateNewSkinProgress();
    TheProfile().CreateNewSkinProgress();
    RewardSkin* next = OpenReward();
    EXPECT_EQ(next->skinInProgress, Catalogue()[2]);
}

TEST_F(RewardTest, ClaimingGrantsTheSkinAndThreeKeysThenStartsTheNextSkin) {
    TheProfile().SetSkinProgress(1);
    // Starting from one key shows that the claim adds three, giving 4, and doesn't just set the
    // amount to 3.
    TheProfile().SetKeyAmount(1);
    RewardSkin* screen = OpenReward();
    const std::string mint = Catalogue()[1];
    // This click has to come before StartAds: with no ad to show, the claim must leave both
    // ownership and progress as they were.
    screen->OnClaimClick();  // no ad manager
    EXPECT_FALSE(Shop().Owned(mint));
    EXPECT_EQ(TheProfile().SkinProgress(), 1);

    StartAds();
    screen->OnClaimClick();
    // The second click arrives before a frame has run, so the screen is still there to receive it.
    // Counting it would give 7 keys and could list the skin twice.
    screen->OnClaimClick();  // counted once
    EXPECT_TRUE(Shop().Owned(mint));
    EXPECT_EQ(Shop().CurrentSkin(), mint);
    EXPECT_EQ(std::count(Shop().Record().owned.begin(), Shop().Record().owned.end(), mint), 1);
    EXPECT_EQ(TheProfile().KeyAmount(), 4);
    EXPECT_EQ(TheProfile().SkinProgress(), 0);
    EXPECT_EQ(TheProfile().UnlockSkinIndex(), 1);
    // The ad count and the scene log are read after two frames, not straight after the click.
    Frames(2);
    EXPECT_EQ(Shown(ads::Format::Rewarded), 1);
    // The whole list is compared, so a scene change started twice would add entries and fail here,
    // as would the wrong order.
    EXPECT_EQ(scenes, (std::vector<std::string>{"-RewardSkinJM", "=GameplayJM"}));
}

TEST_F(RewardTest, TheStiltGameGrantsTheSkinWithoutKeys) {
    StartAds();
    TheProfile().SetSkinProgress(1);
    auto* screen = OpenReward<StiltRules>();
    screen->OnClaimClick();
    EXPECT_TRUE(Shop().Owned(Catalogue()[1]));
    // No key amount was set in this test, so the profile still holds its starting 0.
    EXPECT_EQ(TheProfile().KeyAmount(), 0);
}

TEST_F(RewardTest, SkippingStillMovesOnToTheNextSkin) {
    StartAds();
    TheProfile().SetSkinProgress(1);
    RewardSkin* screen = OpenReward();
    // Skipping uses up the full bar and moves the unlock index on although the skin stays locked;
    // it shows an interstitial where a claim shows a rewarded ad.
    screen->OnSkipClick();
    EXPECT_FALSE(Shop().Owned(Catalogue()[1]));
    EXPECT_EQ(TheProfile().SkinProgress(), 0);
    EXPECT_EQ(TheProfile().UnlockSkinIndex(), 1);
    Frames(2);
    EXPECT_EQ(Shown(ads::Format::Interstitial), 1);
}

// ---- chest room

struct ChestTest : ScreensFixture {
    static constexpr int kChests = 9;

    ChestRoom* OpenRoom() {
        ChestRoom* room = nullptr;
        OpenScene("ChestRoomJM", [&] {
            SceneObject* root = Canvas("ChestRoom");
            room = root->AddComponent<ChestRoom>();
            SceneObject* wraper = Child(*root, "Chests");
            // The test hands over just the parent. The room fills its chests list from it, and the
            // first chest test asserts that all nine were found.
            room->chestWraper = wraper;
            for (int i = 0; i < kChests; ++i) {
                SceneObject* chest = Child(*wraper, "Chest" + std::to_string(i));
                chest->AddComponent<ui::Image>();
                chest->AddComponent<ui::Button>();
                chest->AddComponent<ChestItemView>();
                // The view gets no references to these children and has to find its closed,
                // special, gem and item parts by itself, so their names and order should stay as
                // they are.
                Child(*chest, "Special");
                Child(*chest, "Closed");
                AddText(*Child(*chest, "Gems"), "Gem");
                Child(*Child(*chest, "Item"), "Model");
            }
            room->bestPrizeWraper = Child(*root, "BestPrize");
            room->gemsModel = Child(*root, "GemsModel");
            // The icons are added in order, since the room fades them by index as keys are spent.
            for (int i = 0; i < 3; ++i)
                room->keys.emplace_back(Child(*root, "Key" + std::to_string(i))->AddComponent<ui::Image>());
            room->get3KeyButton = AddButton(*root, "Get3Key");
            room->closeButton = AddButton(*root, "Close");
            room->gemText = AddText(*root, "GemText");
            room->guideText = Child(*root, "Guide");
            Finish(*root);
        });
        return room;
    }
    ChestItemView& ChestAt(ChestRoom& room, int i) { return *room.chests[static_cast<std::size_t>(i)]; }
    // Taps chest i the way the player does.
    void Tap(ChestRoom& room, int i) { ChestAt(room, i).Owner().GetComponent<ui::Button>()->Click(); }
    using ScreensFixture::Shown;
    // The using line above keeps the fixture's ad counter callable; without it this overload would
    // hide the inherited Shown.
    static bool Shown(const Ref<ui::Button>& b) { return b->Owner().ActiveSelf(); }
};

TEST_F(ChestTest, AVisitStartsWithThreeKeysAndEachChestTakesOne) {
    // Seven keys must become 3 on opening: a visit resets the amount and neither adds to it nor
    // keeps it.
    TheProfile().SetKeyAmount(7);
    ChestRoom* room = OpenRoom();
    ASSERT_EQ(room->chests.size(), static_cast<std::size_t>(kChests));
    EXPECT_EQ(TheProfile().KeyAmount(), 3);
    // The index counts openings from 0, so 4 means the fifth chest opened. The three starting keys
    // can't reach it, and the chests opened below all pay ordinary gems.
    EXPECT_GE(room->bestPrizeIndex, 4);
    EXPECT_LE(room->bestPrizeIndex, 9);
    EXPECT_TRUE(room->guideText->ActiveSelf());
    EXPECT_FALSE(Shown(room->closeButton));
    EXPECT_FALSE(Shown(room->get3KeyButton));

    int coins = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Shown(room->closeButton)) << "before opening " << i + 1;
        Tap(*room, i);
        ChestItemView& chest = ChestAt(*room, i);
        EXPECT_FALSE(chest.chest()->ActiveSelf());
        EXPECT_TRUE(chest.gemGroup()->ActiveSelf());
        EXPECT_FALSE(chest.special()->ActiveSelf());
        const int gem = chest.data.gem;
        EXPECT_TRUE(gem % 50 == 0 && gem >= 50 && gem <= 250) << gem;
        EXPECT_EQ(chest.gem()->GetComponent<ui::Text>()->GetText(), std::to_string(gem));
        coins += gem;
        // After the first tap i is 0 and two keys are left, so icons 0 and 1 stay white and icon 2
        // fades. After the third no icon is white.
        for (int k = 0; k < 3; ++k)  // icon k is white while more than k keys are left
            EXPECT_EQ(room->keys[static_cast<std::size_t>(k)]->GetColor(),
                      k < 2 - i ? Color(1, 1, 1, 1) : Color(0, 0, 0, 0.2f));
    }
    EXPECT_EQ(TheProfile().Coins(), coins);
    EXPECT_EQ(room->gemText->GetText(), std::to_string(coins));
    EXPECT_EQ(TheProfile().KeyAmount(), 0);
    EXPECT_TRUE(Shown(room->closeButton));  // from the third opening on
    EXPECT_TRUE(Shown(room->get3KeyButton));
    EXPECT_FALSE(room->guideText->ActiveSelf());

    // A tap without a key must change nothing but the toast: the chest stays closed and neither
    // the count nor the coins move.
    Tap(*room, 3);
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"Need more key"}));
    EXPECT_EQ(room->openCount, 3);
    EXPECT_EQ(TheProfile().Coins(), coins);
    EXPECT_TRUE(ChestAt(*room, 3).chest()->ActiveSelf());
}

TEST_F(ChestTest, TheBestPrizeGoesToItsOpeningWhicheverChestIsTapped) {
    StartAds();
    ChestRoom* room = OpenRoom();
    // The drawn index is overwritten after opening, because opening the room draws a new one.
    room->bestPrizeIndex = 4;
    ASSERT_FALSE(room->rewardSkin.empty());
    EXPECT_FALSE(room->gemsModel->ActiveSelf());
    ASSERT_TRUE(room->itemPreview);
    EXPECT_EQ(room->itemPreview->GetTransform().Parent(), &room->bestPrizeWraper->GetTransform());
    const std::string skin = room->rewardSkin;

    // Chests 8, 7 and 6 are opened first, so that the position of a chest and the number of its
    // opening differ.
    for (int i = 0; i < 3; ++i) Tap(*room, 8 - i);
    room->Get3Key();
    EXPECT_EQ(TheProfile().KeyAmount(), 3);
    EXPECT_FALSE(Shown(room->get3KeyButton));
    EXPECT_EQ(room->keys[2]->GetColor(), Color(1, 1, 1, 1));
    // Taken after three openings, so the final check covers just the fourth and fifth.
    const int coins = TheProfile().Coins();
    // This is the fourth opening, index 3, one short of the best prize.
    Tap(*room, 0);
    EXPECT_FALSE(ChestAt(*room, 0).special()->ActiveSelf());
    Tap(*room, 1);  // the fifth opening
    ChestItemView& best = ChestAt(*room, 1);
    EXPECT_TRUE(best.special()->ActiveSelf());
    EXPECT_TRUE(best.itemGroup()->ActiveSelf());
    EXPECT_FALSE(best.gemGroup()->ActiveSelf());
    EXPECT_EQ(room->itemPreviewMini->GetTransform().Parent(), &best.model()->GetTransform());
    EXPECT_TRUE(Shop().Owned(skin));
    EXPECT_EQ(Shop().CurrentSkin(), skin);
    EXPECT_EQ(TheProfile().Coins(), coins + ChestAt(*room, 0).data.gem);  // a skin prize's 10 gems are not credited
}

TEST_F(ChestTest, ChestsOpenedAfterTheBestPrizePayTheirOwnPrizes) {
    // Ownership has to be set before the room opens, because that is when the best prize is
    // chosen.
    OwnAll();  // the best prize is 500 to 1000 gems
    ChestRoom* room = OpenRoom();
    // Index 1 makes the second opening the best one and leaves a key for a chest after it.
    room->bestPrizeIndex = 1;
    Tap(*room, 0);
    Tap(*room, 1);
    ASSERT_TRUE(ChestAt(*room, 1).special()->ActiveSelf());
    const int coins = TheProfile().Coins();
    Tap(*room, 2);
    ChestItemView& after = ChestAt(*room, 2);
    EXPECT_FALSE(after.special()->ActiveSelf());
    // The best prize is at least 500 gems, so a value of 250 or less shows that it was not paid
    // out a second time.
    EXPECT_TRUE(after.data.gem % 50 == 0 && after.data.gem >= 50 && after.data.gem <= 250) << after.data.gem;
    EXPECT_EQ(after.gem()->GetComponent<ui::Text>()->GetText(), std::to_string(after.data.gem));
    EXPECT_EQ(TheProfile().Coins(), coins + after.data.gem);
}

TEST_F(ChestTest, WithEverySkinOwnedTheBestPrizeIsGems) {
    OwnAll();
    ChestRoom* room = OpenRoom();
    EXPECT_TRUE(room->rewardSkin.empty());
    EXPECT_TRUE(room->gemsModel->ActiveSelf());
    EXPECT_FALSE(room->bestPrize.itemId.has_value());
    EXPECT_TRUE(room->bestPrize.gem % 100 == 0 && room->bestPrize.gem >= 500 && room->bestPrize.gem <= 1000);
}

TEST_F(ChestTest, KeysForARewardedAdAreOfferedWhileOpeningsAreLeft) {
    ChestRoom* room = OpenRoom();
    for (int i = 0; i < 3; ++i) Tap(*room, i);
    room->Get3Key();  // no ad manager
    EXPECT_EQ(TheProfile().KeyAmount(), 0);
    StartAds();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(services::AdsMediator::instance->isRewardedAdAvailable());
        room->Get3Key();
        // Round 0 opens chests 3 to 5 and round 1 chests 6 to 8, so no chest is tapped twice.
        for (int i = 0; i < 3; ++i) Tap(*room, 3 * round + 3 + i);
        Seconds(1.5f);  // the next rewarded ad loads
    }
    EXPECT_EQ(room->openCount, 9);
    EXPECT_FALSE(Shown(room->get3KeyButton));  // nine openings: no more keys offered
    EXPECT_TRUE(Shown(room->closeButton));
}

// The cases pin down three conditions. The key button needs zero keys and openings left, the close
// button needs three openings, and the guide needs keys in hand with neither button shown.
TEST_F(ChestTest, TheGuideShowsOnlyWhileChestsCanBeOpenedAndNothingElseIsOffered) {
    struct Case {
        int keys, openings;
        bool keyButton, close, guide;
    };
    const Case cases[] = {
        {0, 1, true, false, false},  // keys used up early: the key button instead of the guide
        {4, 3, false, true, false},  // keys left, the close button shown: no guide
        {0, 8, true, true, false},   // eight openings: keys still offered
        {3, 2, false, false, true},
    };
    for (const Case& c : cases) {
        ChestRoom* room = OpenRoom();
        // Opening the room has just set three keys, so the amount is replaced with exactly what
        // the taps will use. With 8 openings, three keys would run out after the third.
        TheProfile().SetKeyAmount(c.openings);
        for (int i = 0; i < c.openings; ++i) Tap(*room, i);
        TheProfile().SetKeyAmount(c.keys);
        // The keys were written straight to the profile, so the buttons are brought up to date by
        // hand.
        room->RefreshButton();
        EXPECT_EQ(Shown(room->get3KeyButton), c.keyButton) << c.keys << " keys, " << c.openings << " openings";
        EXPECT_EQ(Shown(room->closeButton), c.close) << c.keys << " keys, " << c.openings << " openings";
        EXPECT_EQ(room->guideText->ActiveSelf(), c.guide) << c.keys << " keys, " << c.openings << " openings";
        // The old room goes, and a frame passes, before the next case builds its own.
        world->Destroy(&room->Owner());
        Frame();
    }
}

TEST_F(ChestTest, PrizesAreDrawnFromTheirWholeRanges) {
    // A fixed seed makes the draws repeatable; the checks below want each value of a range to turn
    // up and would otherwise depend on luck.
    engine::Random::Seed(7);
    std::set<int> indices, bestGems, gems;
    OwnAll();  // the best prize is gems
    ChestRoom* room = OpenRoom();
    for (int visit = 0; visit < 120; ++visit) {
        // Switching the room off and on counts as a new visit and draws the best prize again,
        // without rebuilding the tree.
        room->Owner().SetActive(false);
        room->Owner().SetActive(true);
        indices.insert(room->bestPrizeIndex);
        bestGems.insert(room->bestPrize.gem);
    }
    // No tap reaches opening 1000, so all 150 draw from the ordinary range.
    room->bestPrizeIndex = 1000;
    TheProfile().SetKeyAmount(150);
    for (int i = 0; i < 150; ++i) {
        // The taps go round the nine chests, i = 9 being chest 0 again, so the gems are read right
        // after each tap.
        Tap(*room, i % kChests);
        gems.insert(ChestAt(*room, i % kChests).data.gem);
    }
    EXPECT_EQ(indices, (std::set<int>{4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(bestGems, (std::set<int>{500, 600, 700, 800, 900, 1000}));
    EXPECT_EQ(gems, (std::set<int>{50, 100, 150, 200, 250}));
}

TEST_F(ChestTest, KeysAreNotGivenWithoutAReadyRewardedAd) {
    StartAds();
    ChestRoom* room = OpenRoom();
    for (int i = 0; i < 3; ++i) Tap(*room, i);
    ads::AdSdk::Instance().Show(ads::Format::Rewarded, "00000000000000b2");  // the ready one is used up
    Frame();
    ASSERT_FALSE(services::AdsMediator::instance->isRewardedAdAvailable());
    // The button must stay on offer after this failed try, so the player can ask again when an ad
    // is ready.
    room->Get3Key();
    EXPECT_EQ(TheProfile().KeyAmount(), 0);
    EXPECT_TRUE(Shown(room->get3KeyButton));
}

TEST_F(ChestTest, TheSkinPrizeSitsInItsChestAtTheModelsOriginOnTheUiLayer) {
    ChestRoom* room = OpenRoom();
    // The very first opening becomes the best one, so a single tap on chest 2 moves the small
    // preview there.
    room->bestPrizeIndex = 0;
    ASSERT_TRUE(room->itemPreviewMini);
    for (SceneObject* preview : {room->itemPreview.Get(), room->itemPreviewMini.Get()})
        preview->VisitDepthFirst(true, [](SceneObject& o) {
            EXPECT_EQ(o.Layer(), 5) << o.Name();
            return true;
        });
    Transform& mini = room->itemPreviewMini->GetTransform();
    // The preview is moved, scaled and turned on purpose. Left at its defaults, the checks below
    // would pass even if the room reset nothing.
    mini.SetLocalPosition({3, 4, 5});
    mini.SetLocalScale({2, 2, 2});
    mini.SetLocalRotation(glm::angleAxis(1.f, Vec3(0, 1, 0)));
    Tap(*room, 2);
    ChestItemView& chest = ChestAt(*room, 2);
    EXPECT_EQ(mini.Parent(), &chest.model()->GetTransform());
    EXPECT_EQ(mini.LocalPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(mini.LocalScale(), Vec3(1, 1, 1));
    // A quaternion and its negative are the same rotation, so the sign of w is dropped. No
    // rotation gives 1, while the turn of one radian set above gives about 0.88.
    EXPECT_NEAR(std::abs(mini.LocalRotation().w), 1, 1e-6f);
}

TEST_F(ChestTest, NewDataClosesAnOpenedChestAgain) {
    ChestRoom* room = OpenRoom();
    Tap(*room, 0);
    ChestItemView& chest = ChestAt(*room, 0);
    ASSERT_FALSE(chest.chest()->ActiveSelf());
    // The gem text is written and the special mark shown as soon as the data is set, but both
    // prize groups stay hidden until the chest is opened.
    chest.SetData({150, std::nullopt, {}}, true);
    EXPECT_TRUE(chest.chest()->ActiveSelf());
    EXPECT_TRUE(chest.special()->ActiveSelf());
    EXPECT_FALSE(chest.gemGroup()->ActiveSelf());
    EXPECT_FALSE(chest.itemGroup()->ActiveSelf());
    EXPECT_EQ(chest.gem()->GetComponent<ui::Text>()->GetText(), "150");
}

TEST_F(ChestTest, LeavingShowsTheLoadingPanelAndStartsAFreshRun) {
    StartAds();
    ChestRoom* room = OpenRoom();
    for (int i = 0; i < 3; ++i) Tap(*room, i);
    room->Close();
    // A second call must not show another interstitial or add to the scene log, which are both
    // compared exactly below.
    room->Close();  // once
    auto* panel = Jellomo::SceneMasterJM::Instance()->loadingPanel.Get();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->Owner().ActiveSelf());
    EXPECT_TRUE(panel->loadingObject->ActiveSelf());
    Frames(2);
    EXPECT_EQ(Shown(ads::Format::Interstitial), 1);
    EXPECT_EQ(scenes, (std::vector<std::string>{"-ChestRoomJM", "=GameplayJM"}));
    EXPECT_EQ(TheProfile().KeyAmount(), 0);
    // Together with the two frames above, this stops short of three seconds, and the next 0.4
    // seconds go past them, so the panel is checked on both sides of the limit.
    Seconds(2.7f);  // three seconds of loading
    EXPECT_TRUE(panel->loadingObject->ActiveSelf());
    Seconds(0.4f);
    EXPECT_FALSE(panel->loadingObject->ActiveSelf());
}

}  // namespace
}  // namespace sctest
