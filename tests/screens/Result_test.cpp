// The result screen: skin progress, the plain and five-fold collects, replay, level skip and
// where closing leads.
#include "Fixture.h"

#include "jellomo/Gameplay.h"

#include "engine/audio/Audio.h"

#include <algorithm>

namespace sctest {
namespace {

// Builds the result screen in code under either game's rules and drives it by calling its click
// handlers. Opening reads the profile and the run, so tests set TheProfile and TestRun before
// Open, unless they mean to override what opening did. Open returns raw pointers into the new
// scene, good only until the screen is closed or destroyed. Tests then step frames or seconds and
// compare texts, balances, displayed ads and the recorded scene changes. Tests that open several
// screens usually destroy each one and step a frame before the next.
template <class S>
struct ResultScreen {
    screens::ResultScene<S>* screen = nullptr;
    ui::Text* gem = nullptr;
    ui::Text* global = nullptr;
    ui::Text* xGem = nullptr;
    ui::Text* percent = nullptr;
    ui::Button* gemButton = nullptr;
    ui::Button* xGemButton = nullptr;
    SceneObject* win = nullptr;
    SceneObject* lose = nullptr;
    SceneObject* fx = nullptr;
    ui::Image* fill = nullptr;
    screens::CollectAnimation<S>* collect = nullptr;
};

struct ResultTest : ScreensFixture {
    // Wires every field before Finish, so the screen never starts half connected. The callback
    // fills r by reference and therefore has to run before Open returns. Both games' rules are
    // opened under the same scene name, which is why stilt tests also expect "-ResultJM".
    template <class S = BlobRun>
    ResultScreen<S> Open() {
        ResultScreen<S> r;
        OpenScene("ResultJM", [&] {
            SceneObject* root = Canvas("Result");
            r.screen = root->AddComponent<screens::ResultScene<S>>();
            r.gem = AddText(*root, "Gem");
            r.global = AddText(*root, "Global");
            r.xGem = AddText(*root, "XGem");
            r.percent = AddText(*root, "Percent");
            r.gemButton = AddButton(*root, "GemButton");
            r.xGemButton = AddButton(*root, "XGemButton");
            r.win = Child(*root, "Win");
            r.lose = Child(*root, "Lose");
            r.fx = Child(*root, "GemFX");
            SceneObject* bar = Child(*root, "Bar");
            // The bar needs an image of its own: the skin card test expects the same sprite on it
            // and on the fill.
            bar->AddComponent<ui::Image>();
            r.fill = Child(*bar, "Fill")->AddComponent<ui::Image>();
            SceneObject* burst = Child(*root, "Collect");
            r.collect = burst->AddComponent<screens::CollectAnimation<S>>();
            Child(*burst, "Icon")->AddComponent<ui::Image>();
            // Left where they are built, burst and counter give a flight of no length; the test of
            // the flying speed moves them apart.
            r.collect->target = &r.global->Owner();
            auto* s = r.screen;
            s->gemText = r.gem, s->globalGemText = r.global, s->xGemText = r.xGem, s->percentText = r.percent;
            s->gemButton = r.gemButton, s->xGemButton = r.xGemButton;
            s->winGroup = r.win, s->loseGroup = r.lose, s->gemFX = r.fx;
            s->fillSkin = r.fill, s->collectAnimation = r.collect;
            Finish(*root);
        });
        return r;
    }
    static bool Interactable(ui::Button* b) { return b->Interactable(); }
};

TEST(ResultRules, SkinProgressStepsBySixthsAndCapsAtAFullBar) {
    EXPECT_FLOAT_EQ(screens::AdvanceSkinProgress(0), 1.f / 6.f);
    // 0.9 + 1/6 would be about 1.07, so this step meets the cap.
    EXPECT_EQ(screens::AdvanceSkinProgress(0.9f), 1.f);
    float p = 0;
    for (int i = 0; i < 6; ++i) p = screens::AdvanceSkinProgress(p);
    EXPECT_EQ(p, 1.f);  // the float sum passes 1; the cap makes it exactly 1
    struct Case {
        int balance, amount;
        float p;
        int shown;
    };
    // Fractions are rounded up: 100 + 200/9 is 122.2 and shows 123, and half of 5 shows 3. At full
    // progress the sum is exact.
    for (Case c : {Case{100, 200, 0, 100}, {100, 200, 1.f / 9.f, 123}, {100, 200, 1, 300}, {0, 5, 0.5f, 3}})
        EXPECT_EQ(screens::CountUp(c.balance, c.amount, c.p), c.shown) << c.p;
}

TEST_F(ResultTest, WithoutAGameplayControllerTheBlobRunCountsAsWonWithNoGems) {
    ASSERT_EQ(Jellomo::Gameplay::Instance(), nullptr);
    // HasRun is what separates this default from a real win that earned nothing.
    EXPECT_FALSE(screens::BlobScreens::HasRun());
    EXPECT_TRUE(screens::BlobScreens::Won());
    EXPECT_EQ(screens::BlobScreens::EarnedGem(), 0);
}

TEST_F(ResultTest, OpeningShowsTheRunAndAdvancesTheSkinBar) {
    TheProfile().SetCoins(75);
    TheProfile().SetSkinProgress(0.125f);
    TestRun::won = false;
    auto r = Open();
    EXPECT_EQ(r.gem->GetText(), "40");
    EXPECT_EQ(r.xGem->GetText(), "200");
    EXPECT_EQ(r.global->GetText(), "75");
    EXPECT_FALSE(r.win->ActiveSelf());
    EXPECT_TRUE(r.lose->ActiveSelf());
    EXPECT_FALSE(r.fx->ActiveSelf());
    // The new progress is stored as soon as the screen opens; the bar's animation only catches up
    // with it.
    EXPECT_FLOAT_EQ(TheProfile().SkinProgress(), 0.125f + 1.f / 6.f);  // after a lost run too
    EXPECT_EQ(r.gemButton->GetTransform().LocalScale().x, 0);
    // Long enough for both animations: the bar's 1.5 s and the button's pop after its 2 s wait.
    Seconds(2.5f);
    EXPECT_FLOAT_EQ(r.gemButton->GetTransform().LocalScale().x, 1.5f);
    EXPECT_FLOAT_EQ(r.fill->FillAmount(), 0.125f + 1.f / 6.f);
    // 0.125 + 0.1667 is 0.2917, shown as 29.
    EXPECT_EQ(r.percent->GetText(), "29%");
    // The counter follows balance changes made elsewhere while the screen is open.
    TheProfile().SetCoins(90);
    EXPECT_EQ(r.global->GetText(), "90");
}

TEST_F(ResultTest, TheGemButtonPopsOutTwoSecondsLaterWithASlightOvershoot) {
    // A generic lambda, because the two games' screens are different types. The final size differs
    // too: 1.5 for the blob game, 1 for the stilt game.
    auto check = [this](auto r, float size) {
        auto scale = [&] { return r.gemButton->GetTransform().LocalScale().x; };
        Seconds(1.9f);
        EXPECT_EQ(scale(), 0);
        float peak = 0;
        // The overshoot lasts only a few frames, so the scale is sampled after each one; a single
        // look at the end would miss it.
        for (int i = 0; i < 24; ++i) {
            Frame();
            peak = std::max(peak, scale());
        }
        EXPECT_GT(peak, size * 1.02f);  // out-back: past the size, then back
        EXPECT_FLOAT_EQ(scale(), size);
        world->Destroy(&r.screen->Owner());
        Frame();
    };
    check(Open<BlobRun>(), 1.5f);
    check(Open<StiltRules>(), 1);
}

TEST_F(ResultTest, TheSkinBarFillsOverOneAndAHalfSecondsToTheRoundedPercent) {
    TheProfile().SetSkinProgress(0.5f);
    auto r = Open();
    const float to = 0.5f + 1.f / 6.f;
    Seconds(1.f);
    EXPECT_GT(r.fill->FillAmount(), 0.5f);
    // After 1 s of the 1.5 the bar must be under way but clearly short of 0.667; the next 0.6 s
    // carries it past the end.
    EXPECT_LT(r.fill->FillAmount(), to - 0.005f);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(r.fill->FillAmount(), to);
    EXPECT_EQ(r.percent->GetText(), "67%");  // 66.67 rounds up
}

TEST_F(ResultTest, OpeningPlaysTheGamesResultSound) {
    struct Case {
        bool stilt, won;
        const char* sound;
    };
    for (Case c :
         {Case{false, true, "DM-CGS-15"}, {false, false, "DM-CGS-15"}, {true, true, "win"}, {true, false, "lose"}}) {
        TestRun::won = c.won;
        // Cleared before the screen opens, so the list holds only this case's sounds; the
        // comparison also fails on an extra one.
        Audio::ClearPlayedLog();
        // The screen is opened to make this argument, so its sound is already in the log when the
        // body reads it.
        auto played = [this](auto r) {
            std::vector<std::pair<std::string, float>> sounds;
            for (const PlayRecord& p : Audio::PlayedLog()) sounds.emplace_back(std::string(p.Path()), p.volume);
            world->Destroy(&r.screen->Owner());
            Frame();
            return sounds;
        };
        const auto sounds = c.stilt ? played(Open<StiltRules>()) : played(Open<BlobRun>());
        const std::vector<std::pair<std::string, float>> expected{{std::string("Sounds/") + c.sound, 1.f}};
        EXPECT_EQ(sounds, expected) << c.stilt << " " << c.won;
    }
}

TEST_F(ResultTest, AClosedScreenNoLongerFollowsTheBalance) {
    TheProfile().SetCoins(5);
    auto r = Open();
    // Deactivating is enough to stop the updates; the screen object still exists and its text can
    // still be read.
    r.screen->Owner().SetActive(false);
    TheProfile().SetCoins(60);
    EXPECT_EQ(r.global->GetText(), "5");
}

TEST_F(ResultTest, WithoutAGameplayControllerASampleIsShown) {
    TestRun::hasRun = false;
    TestRun::earned = 0;
    auto r = Open();
    EXPECT_EQ(r.gem->GetText(), "150");
    // In the sample the five-fold text is "150x5", not a multiplied amount as in a real run.
    EXPECT_EQ(r.xGem->GetText(), "150x5");
}

TEST_F(ResultTest, AFullBarEndsWithItsCaption) {
    struct Case {
        bool ownAll;
        const char* caption;
    };
    // Owning every skin isn't undone between cases, so that case comes last.
    for (Case c : {Case{false, "NEW SKIN"}, {true, "COMING SOON"}}) {
        if (c.ownAll) OwnAll();
        TheProfile().SetSkinProgress(0.9f);
        auto r = Open();
        // The bar is already due to reach 1, but the caption has to wait until the filling has
        // ended, 1.5 s after opening.
        Seconds(0.1f);
        EXPECT_NE(r.percent->GetText(), "NEW SKIN");
        Seconds(1.6f);
        EXPECT_EQ(TheProfile().SkinProgress(), 1.f);
        EXPECT_EQ(r.fill->FillAmount(), 1.f);
        EXPECT_EQ(r.percent->GetText(), c.caption);
        world->Destroy(&r.screen->Owner());
        Frame();
    }
}

TEST_F(ResultTest, TheSkinCardShowsTheSkinInProgressOrWithEverySkinOwnedTheEquippedOne) {
    // The catalogue is "Default", "Mint", "Sunset"; a fresh profile works towards the second.
    auto r = Open();
    EXPECT_EQ(r.fill->SpritePath(), "JMSkins/Preview/Mint");
    EXPECT_EQ(r.fill->GetTransform().Parent()->Owner().GetComponent<ui::Image>()->SpritePath(), "JMSkins/Preview/Mint");
    world->Destroy(&r.screen->Owner());
    Frame();
    OwnAll();
    Shop().SetCurrentSkin("Sunset");
    // The pointers in r died with the first screen, so the whole struct is replaced.
    r = Open();
    EXPECT_EQ(r.fill->SpritePath(), "JMSkins/Preview/Sunset");  // never an empty box
}

TEST_F(ResultTest, APlainCollectCreditsTheGemsHalfASecondOfRealTimeLater) {
    StartAds();
    TheProfile().SetCoins(10);
    auto r = Open();
    Time::SetScale(0);  // real time: a frozen game doesn't hold the collect back
    r.screen->OnCloseClicked();
    r.screen->OnCloseClicked();  // a second tap while waiting counts nothing
    EXPECT_TRUE(r.fx->ActiveSelf());
    EXPECT_FALSE(r.gemButton->Interactable());
    EXPECT_FALSE(r.xGemButton->Interactable());
    // Just short of the half second: neither the gems nor the interstitial may have come yet.
    Seconds(0.45f);
    EXPECT_EQ(TheProfile().Coins(), 10);
    EXPECT_EQ(Shown(ads::Format::Interstitial), 0);
    Seconds(0.1f);
    // 10 + 40 once; had the second tap counted, this would be 90.
    EXPECT_EQ(TheProfile().Coins(), 50);
    Frames(2);
    EXPECT_EQ(Shown(ads::Format::Interstitial), 1);
    EXPECT_EQ(scenes, (std::vector<std::string>{"-ResultJM", "=GameplayJM"}));
}

TEST_F(ResultTest, ClosingLeadsToTheRewardSkinTheChestRoomOrAFreshRun) {
    struct Case {
        float progress;
        int keys;
        bool ownAll;
        std::vector<std::string> scenes;
    };
    // The order of precedence: a full bar with a skin left to give, then at least three keys, then
    // a fresh run. Two keys are not enough, and a full bar counts for nothing once every skin is
    // owned.
    const Case cases[] = {
        {1, 0, false, {"+RewardSkinJM", "-ResultJM"}},
        {1, 5, false, {"+RewardSkinJM", "-ResultJM"}},  // a due skin goes first
        {0.5f, 3, false, {"+ChestRoomJM", "-ResultJM"}},
        {0.5f, 2, false, {"-ResultJM", "=GameplayJM"}},
        {1, 3, true, {"+ChestRoomJM", "-ResultJM"}},  // no skin left to give
    };

    for (const Case& c : cases) {
        if (c.ownAll) OwnAll();
        TheProfile().SetKeyAmount(c.keys);
        auto r = Open();
        // Set after Open, because opening advances the bar by a sixth: 0.5 set earlier would have
        // become 0.667 by the time the screen closes.
        TheProfile().SetSkinProgress(c.progress);
        r.screen->Close();
        Frames(2);
        EXPECT_EQ(scenes, c.scenes) << c.progress << " " << c.keys;
        builders.clear();
        // Emptied so that each case is compared with its own scene changes only.
        scenes.clear();
    }
    // Three keys would open the chest room in the blob game.
    TheProfile().SetKeyAmount(3);  // the stilt game has no chest room
    auto stilt = Open<StiltRules>();
    TheProfile().SetSkinProgress(0.5f);
    stilt.screen->Close();
    Frames(2);
    EXPECT_EQ(scenes, (std::vector<std::string>{"-ResultJM", "=GameplayJM"}));
}

TEST_F(ResultTest, TheFiveFoldCollectCountsUpAndCreditsFiveTimesTheGems) {
    TheProfile().SetCoins(100);
    TheProfile().SetKeyAmount(2);
    auto r = Open();
    r.screen->OnXGemClicked();  // no ad manager: nothing
    StartAds(1, 0.02f);
    EXPECT_EQ(TheProfile().KeyAmount(), 2);
    EXPECT_TRUE(r.xGemButton->Interactable());

    std::vector<std::string> counts;
    // Records the counter's text at each step of the count, so the course of the animation can be
    // checked and not only its end.
    r.collect->stepEvent.Subscribe([&](float) { counts.push_back(r.global->GetText()); });
    r.screen->OnXGemClicked();
    // The three keys are there as soon as the click returns, while the gems wait for the end of
    // the flight.
    EXPECT_EQ(TheProfile().KeyAmount(), 5);
    EXPECT_FALSE(r.gemButton->Interactable());
    EXPECT_FALSE(r.xGemButton->Interactable());
    Seconds(0.5f);  // the ad has run; the next one is ready while the gems fly
    // With another ad ready, the next two clicks can only be refused because a collect is running.
    // Without this check they might fail merely for want of an ad.
    ASSERT_TRUE(services::AdsMediator::instance->isRewardedAdAvailable());
    r.screen->OnXGemClicked();
    r.screen->OnSkipLevelClicked();
    EXPECT_EQ(TheProfile().KeyAmount(), 5);
    EXPECT_EQ(TheProfile().Level(), 1);
    Seconds(0.4f);
    EXPECT_EQ(TheProfile().Coins(), 100);
    Seconds(1);
    // The end report (1.1 s of real time for a flight of no length) credits and closes; the
    // icons still in the air are dropped with the screen.
    EXPECT_EQ(TheProfile().Coins(), 300);  // 200, not 240: the plain gems are not added on top
    ASSERT_GE(counts.size(), 2u);
    EXPECT_LT(counts.size(), 10u);
    EXPECT_EQ(counts[0], "100");
    // One ninth of the 200 gems is 22.2, so the counter reads 123, rounded up as in CountUp.
    EXPECT_EQ(counts[1], "123");
    EXPECT_EQ(Shown(ads::Format::Rewarded), 1);
    EXPECT_EQ(scenes.front(), "+ChestRoomJM");  // 2 + 3 keys
}

// Gems and balances near the int range's top: the five-fold amount, the count-up and both collects
// stop at the top instead of wrapping.
TEST_F(ResultTest, RewardsAndBalancesStopAtTheTopOfTheIntRange) {
    StartAds(1, 0.02f);
    // Five times this is 2,500,000,000, beyond the int range, so the shown amount must stop at
    // 2147483647.
    TestRun::earned = 500000000;
    TheProfile().SetCoins(2000000000);
    auto r = Open();
    EXPECT_EQ(r.gem->GetText(), "500000000");
    EXPECT_EQ(r.xGem->GetText(), "2147483647");
    // Wider than int, so a text above the int range would still be parsed and then fail the limit
    // check below.
    std::vector<long long> counts;
    r.collect->stepEvent.Subscribe([&](float) { counts.push_back(std::stoll(r.global->GetText())); });
    r.screen->OnXGemClicked();
    Seconds(2);
    EXPECT_EQ(TheProfile().Coins(), 2147483647);
    ASSERT_FALSE(counts.empty());
    // A wrapped sum would turn negative in the middle of the count and break the order.
    EXPECT_TRUE(std::ranges::is_sorted(counts));
    EXPECT_GE(counts.front(), 2000000000);
    EXPECT_LE(counts.back(), 2147483647);
    Frames(2);  // the collect closed the screen

    // Only 647 below the top, so the plain 500,000,000 gems must be cut short as well.
    TheProfile().SetCoins(2147483000);
    auto plain = Open();
    plain.screen->OnCloseClicked();
    Seconds(1);
    EXPECT_EQ(TheProfile().Coins(), 2147483647);
}

TEST_F(ResultTest, TheFiveFoldGemsFlyAtSpeedTenBeforeTheyAreCredited) {
    StartAds();
    TheProfile().SetCoins(0);
    auto r = Open();
    // Out of the canvas, 20 units from the counter: 2 s of flight, the end report at 3.1 s.
    r.collect->GetTransform().SetParent(nullptr, false);
    r.collect->GetTransform().SetPosition({0, 0, 0});
    SceneObject* counter = world->CreateObject("Counter");
    counter->GetTransform().SetPosition({20, 0, 0});
    r.collect->target = counter;
    r.screen->OnXGemClicked();
    // 3.0 s and then 3.2 s lie on either side of the end report. A credit given when the icons
    // arrive, at 2 s, would already show here.
    Seconds(3.f);
    EXPECT_EQ(TheProfile().Coins(), 0);
    Seconds(0.2f);
    EXPECT_EQ(TheProfile().Coins(), 200);
}

TEST_F(ResultTest, WithoutAReadyRewardedAdTheBlobGameDoesNothingAndTheStiltGameShowsAnInterstitial) {
    StartAds();
    ads::AdSdk::Instance().Show(ads::Format::Rewarded, "00000000000000b2");  // on screen for a second
    Frame();
    ASSERT_FALSE(services::AdsMediator::instance->isRewardedAdAvailable());
    // The ad put up above is the test's own, so the record is emptied before the screens are
    // tried.
    displayed.clear();

    TheProfile().SetCoins(0);
    auto blob = Open<BlobRun>();
    blob.screen->OnXGemClicked();
    blob.screen->OnSkipLevelClicked();
    Frames(2);
    EXPECT_EQ(Shown(ads::Format::Interstitial), 0);
    // A refused click must not lock the button, so the player can try again once an ad is ready.
    EXPECT_TRUE(blob.xGemButton->Interactable());
    EXPECT_EQ(TheProfile().Level(), 1);

    auto stilt = Open<StiltRules>();
    stilt.screen->OnXGemClicked();
    Frames(2);
    EXPECT_EQ(Shown(ads::Format::Interstitial), 1);
    EXPECT_TRUE(stilt.xGemButton->Interactable());
    // The interstitial earns nothing: neither the 200 gems nor the three keys.
    EXPECT_EQ(TheProfile().Coins(), 0);
    EXPECT_EQ(TheProfile().KeyAmount(), 0);
}

TEST_F(ResultTest, ReplayCreditsTheGemsAndStartsTheRunAgain) {
    StartAds();
    // Opening fills this bar to 1, and three keys are held, so closing would lead to the reward
    // skin. Replay must ignore both.
    TheProfile().SetSkinProgress(0.95f);
    TheProfile().SetKeyAmount(3);
    auto r = Open();
    r.screen->OnReplayClicked();
    r.screen->OnReplayClicked();  // a second tap before the scenes change counts nothing
    // Credited within the click, without the plain collect's half second; a counted second tap
    // would make it 80.
    EXPECT_EQ(TheProfile().Coins(), 40);
    EXPECT_FALSE(r.gemButton->Interactable());
    Frames(2);
    EXPECT_EQ(Shown(ads::Format::Interstitial), 1);
    EXPECT_EQ(scenes, (std::vector<std::string>{"-ResultJM", "=GameplayJM"}));  // never the reward skin or the chests
}

TEST_F(ResultTest, SkippingTheLevelForARewardedAdCreditsNoGems) {
    StartAds();
    TheProfile().SetLevel(4);
    auto r = Open();
    r.screen->OnSkipLevelClicked();
    r.screen->OnSkipLevelClicked();
    // Closing is locked out too once the skip has begun; otherwise its delayed collect would add
    // 40 gems.
    r.screen->OnCloseClicked();
    // Lets the ad finish and outlasts the half second after which a plain collect would credit.
    Seconds(1);
    EXPECT_EQ(TheProfile().Level(), 5);
    EXPECT_EQ(TheProfile().Coins(), 0);
    EXPECT_EQ(Shown(ads::Format::Rewarded), 1);
    EXPECT_EQ(scenes, (std::vector<std::string>{"-ResultJM", "=GameplayJM"}));
}

TEST_F(ResultTest, TheStiltGameCountsAWonLevelAndReportsTheProgression) {
    analytics::Analytics::Initialize(analytics::Keys{"game", "secret"});
    struct Case {
        bool won;
        int level;
        const char* line;
    };
    for (Case c : {Case{true, 3, "Analytics: progression Complete 3"}, {false, 3, "Analytics: progression Fail 3"}}) {
        // The won case starts at 2 and is counted up to 3 on opening; the lost one starts at 3 and
        // stays. Both therefore report 3, which shows that the report carries the level after the
        // count.
        TheProfile().SetLevel(2);
        TestRun::won = c.won;
        if (!c.won) TheProfile().SetLevel(3);
        // Listening starts before Open, since the progression is reported while the screen opens.
        LogCapture log;
        auto r = Open<StiltRules>();
        EXPECT_EQ(TheProfile().Level(), c.level);
        EXPECT_TRUE(log.Contains(LogLevel::Info, c.line)) << c.line;
        world->Destroy(&r.screen->Owner());
        Frame();
    }
}

}  // namespace
}  // namespace sctest
