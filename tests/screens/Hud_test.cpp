// HUD widgets: the level bar, coin counters and captions, the home screen, the click guard, the
// billboard; and the rate prompts.
#include "Fixture.h"

#include "engine/input/Input.h"
#include "engine/render/Camera.h"

namespace sctest {
namespace {

// Listens on the event bus and notes each event in order of arrival, so a test can check the order
// of posts as well as the posts themselves.
struct PostCounter : Component {
    TWINRUN_COMPONENT("Test.PostCounter")
public:
    int count = 0;
    std::vector<framework::GameEvent> events;
    void On(framework::GameEvent e, Component*, const void*) {
        ++count;
        events.push_back(e);
    }
};

// A pointer or touch event at a screen point.
InputEvent At(InputEvent::Kind kind, Vec2 position, int finger = 0) {
    InputEvent e;
    e.kind = kind;
    e.position = position;
    e.fingerId = finger;
    return e;
}

// Builds the widgets by hand, with children in the order the widgets read them. Profile values are
// set before a widget is built, because it lays itself out from them as it starts.
struct HudTest : ScreensFixture {
    // A bar of n dots, each with its five markers (the normal one carrying a text).
    LevelBar* MakeBar(int dots, int startAppearLevel = 1) {
        SceneObject* root = Canvas("Bar");
        auto* bar = root->AddComponent<LevelBar>();
        bar->startAppearLevel = startAppearLevel;
        SceneObject* group = Child(*root, "Group");
        bar->barGroup = group->AddComponent<ui::CanvasGroup>();
        // Hidden from the start, so a test can tell that the end of a level is what shows it.
        group->SetActive(false);
        SceneObject* dotGroup = Child(*root, "Dots");
        bar->dotGroup = dotGroup;
        // The order of the five children matters, because markers are found by index: 0 locked, 1
        // done, 2 current, 3 normal, 4 special. Marker and Number below count on the same order.
        for (int i = 0; i < dots; ++i) {
            SceneObject* dot = Child(*dotGroup, "Dot" + std::to_string(i));
            Child(*dot, "Locked");
            Child(*dot, "Done");
            Child(*dot, "Current");
            AddText(*dot, "Normal");
            Child(*dot, "Special");
        }
        bar->fill = Child(*root, "Fill")->AddComponent<ui::Image>();
        // The dot group and fill are assigned by now, so the bar finds them when construction
        // ends.
        Finish(*root);
        Frame();
        return bar;
    }
    static SceneObject& Dot(LevelBar& bar, int i) { return bar.dotGroup->GetTransform().GetChild(i)->Owner(); }
    static bool Marker(LevelBar& bar, int dot, int marker) {
        return Dot(bar, dot).GetTransform().GetChild(marker)->Owner().ActiveSelf();
    }
    static std::string Number(LevelBar& bar, int dot) {
        return Dot(bar, dot).GetTransform().GetChild(3)->Owner().GetComponent<ui::Text>()->GetText();
    }
    // The bus is a singleton that the base fixture resets, so listeners from one test are not
    // counted in the next.
    framework::EventManager<framework::BlobGame>& Bus() { return *Jellomo::EventManager::Instance(); }
};

TEST_F(HudTest, TheLevelBarLaysOutTheChapterOfTheLevel) {
    struct Case {
        int level;
        int chapter;
        int first;
        int current;
        float fill;
    };
    // With five dots a chapter is five levels. Level 7 gives chapter (7 - 1) / 5 = 1, which starts
    // at level 6, so the current dot is 1 and the fill is 1 of the 4 gaps, 0.25. Level 5 is the
    // last dot of chapter 0 and fills the line.
    for (Case c : {Case{7, 1, 6, 1, 0.25f}, {5, 0, 1, 4, 1}, {1, 0, 1, 0, 0}, {11, 2, 11, 0, 0}}) {
        TheProfile().SetLevel(c.level);
        LevelBar* bar = MakeBar(5);
        EXPECT_EQ(bar->chapterIndex, c.chapter);
        EXPECT_FLOAT_EQ(bar->fill->FillAmount(), c.fill) << c.level;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(Number(*bar, i), std::to_string(c.first + i));
            // The status doubles as the index of the one marker among the first three that may be
            // active: 0 locked, 1 done, 2 current.
            const int status = i == c.current ? 2 : (i < c.current ? 1 : 0);
            for (int m = 0; m < 3; ++m) EXPECT_EQ(Marker(*bar, i, m), m == status) << c.level << " dot " << i;
            // On the last dot the special marker takes the place of the normal one, whose text is
            // still set although hidden.
            EXPECT_EQ(Marker(*bar, i, 4), i == 4);  // every chapter's last dot is special
            EXPECT_EQ(Marker(*bar, i, 3), i != 4);
        }
        world->Destroy(&bar->Owner());
        Frame();
    }
}

TEST_F(HudTest, TheLevelBarHidesBelowItsFirstLevelAndSurvivesOddDotGroups) {
    TheProfile().SetLevel(2);
    // The level is 2 and the bar appears from 3, so the whole object is switched off.
    LevelBar* hidden = MakeBar(5, 3);
    EXPECT_FALSE(hidden->Owner().ActiveSelf());
    EXPECT_EQ(Number(*hidden, 1), "2");  // laid out all the same
    TheProfile().SetLevel(3);
    EXPECT_TRUE(MakeBar(5, 3)->Owner().ActiveSelf());  // from its first level on
    TheProfile().SetLevel(2);

    // One dot makes every level its own chapter, so level 2 shows "2" as the current dot. The fill
    // has zero gaps to divide by and must come out as 0.
    LevelBar* single = MakeBar(1);  // no line between dots: the fill stays a number
    EXPECT_EQ(single->fill->FillAmount(), 0);
    EXPECT_EQ(Number(*single, 0), "2");
    EXPECT_TRUE(Marker(*single, 0, 2));

    // With no dots there is no chapter length to divide by, so the layout has to stop before it
    // reaches the fill.
    LevelBar* empty = MakeBar(0);
    EXPECT_EQ(empty->dotAmount, 0);
    EXPECT_EQ(empty->fill->FillAmount(), 1);  // left as it was

    LogCapture log;
    LevelBar* none = MakeBar(2);
    // The group is taken away after a normal layout, and Init is then called directly: it must
    // report the lost reference and return.
    none->dotGroup.Reset();
    none->Init(4);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Error: dotGroup is null!"));
}

TEST_F(HudTest, AtTheLevelsEndTheCurrentDotPopsIntoADoneOne) {
    TheProfile().SetLevel(3);
    LevelBar* bar = MakeBar(5);
    // Level 3 is dot 2. The event shows the group and shrinks that dot to 0.9 at once; its
    // neighbour keeps its scale of 1.
    Bus().PostNotification(framework::GameEvent::OnLevelEnd);
    EXPECT_TRUE(bar->barGroup->Owner().ActiveSelf());
    EXPECT_FLOAT_EQ(Dot(*bar, 2).GetTransform().LocalScale().x, 0.9f);
    EXPECT_FLOAT_EQ(Dot(*bar, 1).GetTransform().LocalScale().x, 1);
    // The dot is sampled at 1.05, 1.2 and 1.5 s after the event: first in the dip, then still
    // marked current, at last at 1.1 and marked done.
    Seconds(1.05f);
    EXPECT_LT(Dot(*bar, 2).GetTransform().LocalScale().x, 0.9f);  // in-out-back: a dip before the pop
    Seconds(0.15f);
    EXPECT_TRUE(Marker(*bar, 2, 2));
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(Dot(*bar, 2).GetTransform().LocalScale().x, 1.1f);
    EXPECT_TRUE(Marker(*bar, 2, 1));
    EXPECT_FALSE(Marker(*bar, 2, 2));

    // A switched-off bar must give up all three of its listeners, or the bus would go on calling
    // it.
    bar->Owner().SetActive(false);
    for (auto e :
         {framework::GameEvent::OnLevelWarmup, framework::GameEvent::OnLevelStart, framework::GameEvent::OnLevelEnd})
        EXPECT_EQ(Bus().ListenerCount(e), 0u);
}

TEST_F(HudTest, ABarWithoutItsGroupDoesNotPop) {
    TheProfile().SetLevel(3);
    LevelBar* bar = MakeBar(5);
    world->Destroy(&bar->barGroup->Owner());
    // The frame lets the destruction finish, so the bar meets a lost group when the event comes.
    Frame();
    Bus().PostNotification(framework::GameEvent::OnLevelEnd);
    // As long as the whole pop takes on a complete bar, so a late start would show as well.
    Seconds(1.5f);
    EXPECT_FLOAT_EQ(Dot(*bar, 2).GetTransform().LocalScale().x, 1);
    EXPECT_TRUE(Marker(*bar, 2, 2));
}

TEST_F(HudTest, CoinCountersFollowTheBalanceWhileActive) {
    TheProfile().SetCoins(12);
    SceneObject* root = Canvas("Coins");
    auto* coin = root->AddComponent<GlobalCoin>();
    coin->coinText = AddText(*root, "Coin");
    auto* profileUi = Child(*root, "Profile")->AddComponent<ProfileUI>();
    profileUi->coinText = AddText(*root, "ProfileCoin");
    Finish(*root);
    EXPECT_EQ(coin->coinText->GetText(), "12");
    TheProfile().SetCoins(345);
    EXPECT_EQ(coin->coinText->GetText(), "345");
    EXPECT_EQ(profileUi->coinText->GetText(), "345");
    // The amount travels as a pointer to an int. The listeners run inside the post, so a local
    // variable lives long enough.
    const int preview = 999;
    Bus().PostNotification(framework::GameEvent::OnPreviewCoin, nullptr, &preview);
    EXPECT_EQ(coin->coinText->GetText(), "999");

    // The profile caption going away takes only its own listener with it.
    profileUi->Owner().SetActive(false);
    TheProfile().SetCoins(7);
    EXPECT_EQ(coin->coinText->GetText(), "7");
    // The inactive caption keeps its old text while the other counter moves on to 7.
    EXPECT_EQ(profileUi->coinText->GetText(), "345");

    auto* counter = world->CreateObject("Counter")->AddComponent<PostCounter>();
    Bus().AddListener(framework::GameEvent::OnLevelChange, framework::OnEvent::Bind<&PostCounter::On>(counter));
    Bus().AddListener(framework::GameEvent::OnCoinChange, framework::OnEvent::Bind<&PostCounter::On>(counter));
    // Called directly on the inactive caption. It announces the coins first and then the level,
    // and the counter checks that order.
    profileUi->OnShow();
    EXPECT_EQ(counter->events, (std::vector<framework::GameEvent>{framework::GameEvent::OnCoinChange,
                                                                  framework::GameEvent::OnLevelChange}));
    // Taken off again so that the zero expected for this event below speaks for the two widgets
    // alone.
    Bus().RemoveEvent(framework::GameEvent::OnCoinChange, framework::OnEvent::Bind<&PostCounter::On>(counter));
    EXPECT_EQ(coin->coinText->GetText(), "7");

    // Both widgets sit under this root, so switching it off must clear the coin and preview
    // listeners of either.
    root->SetActive(false);
    EXPECT_EQ(Bus().ListenerCount(framework::GameEvent::OnCoinChange), 0u);
    EXPECT_EQ(Bus().ListenerCount(framework::GameEvent::OnPreviewCoin), 0u);
}

TEST_F(HudTest, LevelCaptions) {
    TheProfile().SetLevel(12);
    TheProfile().SetCoins(50);
    SceneObject* root = Canvas("Home");
    auto* home = root->AddComponent<HomeScene>();
    home->levelText = AddText(*root, "Level");
    home->globalGemText = AddText(*root, "Gems");
    auto* caption = Child(*root, "Caption")->AddComponent<Stiltano::LevelText>();
    caption->levelText = AddText(*root, "StiltLevel");
    Finish(*root);
    EXPECT_EQ(home->levelText->GetText(), "LEVEL 12");
    EXPECT_EQ(home->globalGemText->GetText(), "50");
    EXPECT_EQ(caption->levelText->GetText(), "Level 1");  // the stilt game's own profile
    // The gem caption follows the balance after construction too, not just at its first layout.
    TheProfile().SetCoins(60);
    EXPECT_EQ(home->globalGemText->GetText(), "60");
}

TEST_F(HudTest, TheHomeScreenNoticesATapOutsideTheInterface) {
    SceneObject* root = Canvas("Home");
    auto* home = root->AddComponent<HomeScene>();
    auto* rect = AddButton(*root, "Shop")->Owner().GetComponent<ui::RectTransform>();
    // Anchors and pivot in the lower left corner make the button cover heights 0 to 200 across the
    // screen. A point at (50, 50) is therefore on it and one at (50, 700) is outside.
    rect->SetAnchors({0, 0}, {0, 0});
    rect->SetPivot({0, 0});
    rect->SetSizeDelta({10000, 200});  // the bottom strip of the screen
    Finish(*root);
    auto& input = world->GetSystem<InputSystem>();
    Frame();
    EXPECT_FALSE(home->TapOutsideUI());
    input.Enqueue(At(InputEvent::Kind::PointerDown, {50, 50}));
    Frame();
    EXPECT_FALSE(home->TapOutsideUI());
    EXPECT_FALSE(home->clicked);
    // The pointer is still held from the press on the button. Moving off it is enough, so the
    // position of the moment counts and not where the press began.
    input.Enqueue(At(InputEvent::Kind::PointerMove, {50, 700}));
    Frame();
    EXPECT_TRUE(home->TapOutsideUI());
    EXPECT_TRUE(home->clicked);
    // The pointer goes up outside the strip in the same frame as a finger lands on it, so the
    // answer shows which of the two is looked at.
    input.Enqueue(At(InputEvent::Kind::PointerUp, {50, 700}));
    input.Enqueue(At(InputEvent::Kind::TouchDown, {60, 60}, 3));
    Frame();
    EXPECT_FALSE(home->TapOutsideUI());  // the touch goes first, and it is on the strip
}

TEST_F(HudTest, TheClickGuardCountsGameTime) {
    SceneObject* root = Canvas("Guard");
    ui::Button* button = AddButton(*root, "Button");
    auto* guard = button->Owner().AddComponent<AntiDoubleClick>();
    guard->antiTime = 1;
    Finish(*root);
    auto* graphic = button->Owner().GetComponent<ui::Image>();
    // The guard blocks further clicks by making the image ignore raycasts, and the image is what
    // the test watches.
    guard->OnPointerClick({});
    EXPECT_FALSE(graphic->RaycastTarget());
    Time::SetScale(0);  // a rewarded ad on screen
    // Twice the guard time in real seconds, yet no game time passes, so the button must stay
    // blocked.
    Seconds(2);
    EXPECT_FALSE(graphic->RaycastTarget());
    Time::SetScale(1);
    Seconds(0.9f);
    EXPECT_FALSE(graphic->RaycastTarget());
    // Game time is now 0.9 + 0.2 = 1.1 s, past the guard time of 1 s.
    Seconds(0.2f);
    EXPECT_TRUE(graphic->RaycastTarget());
}

TEST_F(HudTest, ABillboardTurnsWithTheMainCamera) {
    SceneObject* cameraObject = world->CreateObject("Camera");
    // The tag is what makes this the main camera that the board looks up.
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<Camera>();
    cameraObject->GetTransform().SetEulerAngles({20, 45, 0});
    auto* board = world->CreateObject("Board")->AddComponent<BillboardObject>();
    Frame();
    const Quat expected = cameraObject->GetTransform().Rotation();
    // A quaternion and its negative are the same rotation, so the size of the dot product is
    // compared: 1 means equal.
    EXPECT_NEAR(glm::abs(glm::dot(board->GetTransform().Rotation(), expected)), 1, 1e-5f);
}

// ---- rate prompts

struct RateTest : ScreensFixture {
    Rate* MakeRate() {
        SceneObject* root = Canvas("Rate");
        auto* rate = root->AddComponent<Rate>();
        rate->content = Child(*root, "Content");
        SceneObject* stars = Child(*root, "Stars");
        rate->starGroup = stars;
        // Each star's first child is its filled mark, which is how stars get lit and how Filled
        // reads them. All start unlit, so a lit one comes from a click.
        for (int i = 0; i < 5; ++i) {
            SceneObject* filled = Child(*Child(*stars, "Star" + std::to_string(i)), "Filled");
            filled->SetActive(false);
        }
        Finish(*root);
        Frame();
        return rate;
    }
    // Gives 1 for a lit star and 0 for an unlit one, in child order.
    static std::vector<int> Filled(Rate& rate) {
        std::vector<int> out;
        for (Transform* star : rate.starGroup->GetTransform().Children())
            out.push_back(star->GetChild(0)->Owner().ActiveSelf());
        return out;
    }
};

TEST_F(RateTest, ThePromptShowsOnceAtLevelEight) {
    struct Case {
        int level;
        int flag;
        bool shown;
    };
    // A flag of -2 means that the key is absent. The prompt needs level 8 exactly and a flag other
    // than 1, so a stored 0 still lets it show.
    for (Case c : {Case{8, -2, true}, {9, -2, false}, {7, -2, false}, {8, 0, true}, {8, 1, false}}) {
        if (c.flag != -2) Preferences::Instance().SetInt("RATE_SHOWED_KEY", c.flag);
        else Preferences::Instance().DeleteKey("RATE_SHOWED_KEY");
        TheProfile().SetLevel(c.level);
        Rate* rate = MakeRate();
        EXPECT_EQ(rate->content->ActiveSelf(), c.shown) << c.level << " " << c.flag;
        // Each case builds its own prompt, and the old one is gone before the next is made.
        world->Destroy(&rate->Owner());
        Frame();
    }
}

TEST_F(RateTest, FewStarsAreThankedAndFourOrMoreOpenTheStorePage) {
    TheProfile().SetLevel(8);
    Rate* rate = MakeRate();
    // Rating closes the whole prompt and stores the flag as 1, whichever way the rating went.
    rate->OnRateClick();  // no star touched: result 0
    EXPECT_FALSE(rate->Owner().ActiveSelf());
    EXPECT_EQ(Preferences::Instance().GetInt("RATE_SHOWED_KEY", -1), 1);
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"Thank for rating!"}));
    EXPECT_TRUE(platform::OpenedUrls().empty());

    Rate* again = MakeRate();
    EXPECT_FALSE(again->content->ActiveSelf());
    // The content is hidden because the flag is set, but the handlers still work when called
    // directly. Clicking index 3 lights four stars, and clicking index 1 afterwards puts two of
    // them out.
    again->OnStarClick(3);
    EXPECT_EQ(Filled(*again), (std::vector<int>{1, 1, 1, 1, 0}));
    again->OnStarClick(1);
    EXPECT_EQ(Filled(*again), (std::vector<int>{1, 1, 0, 0, 0}));
    struct Case {
        int star;
        bool store;
    };
    for (Case c : {Case{2, false}, {3, true}}) {  // the third star is thanked, the fourth rates
        // Without the key the next prompt starts as if never shown. The opened pages are cleared
        // after each case, so each counts only its own.
        Preferences::Instance().DeleteKey("RATE_SHOWED_KEY");
        Rate* one = MakeRate();
        one->OnStarClick(c.star);
        one->OnRateClick();
        EXPECT_EQ(platform::OpenedUrls().size(), c.store ? 1u : 0u) << c.star;
        platform::ResetOpenedUrls();
    }
    again->OnStarClick(4);
    again->OnRateClick();
    EXPECT_EQ(platform::OpenedUrls(),
              (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.twinrun.games"}));
    // One toast comes from the rating without a star and one from the case with star 2; the two
    // store ratings add none.
    EXPECT_EQ(Toasts(),
              (std::vector<std::string>{"Thank for rating!", "Thank for rating!"}));  // the store isn't thanked
}

// Characters with a meaning in a URL are percent-encoded, or "&" would start another parameter and
// "#" a fragment. Letters, digits and ".", "~", "_" and "-" stay as they are. Text outside ASCII
// is encoded byte by byte, so the two UTF-8 bytes of the accented letter become %C3%A9.
TEST(StorePage, ThePackageIdIsOneQueryValueWhateverItHolds) {
    struct Case {
        const char* id;
        const char* page;
    };
    for (Case c : {Case{"com.twinrun.games", "https://s.example/store/apps/details?id=com.twinrun.games"},
                   {"a&b#c", "https://s.example/store/apps/details?id=a%26b%23c"},
                   {"x=1 y/z?", "https://s.example/store/apps/details?id=x%3D1%20y%2Fz%3F"},
                   {"caf\xc3\xa9~_-", "https://s.example/store/apps/details?id=caf%C3%A9~_-"}})
        EXPECT_EQ(screens::StorePage("https://s.example", c.id), c.page) << c.id;
}

// The popup is given a number of hearts where the prompt above is given an index: 3 lights three.
// Rating with none asks for a heart, three earn a toast, and four open the store page without one.
TEST_F(RateTest, ThePopupCountsHearts) {
    SceneObject* root = Canvas("Popup");
    auto* popup = root->AddComponent<RatePopup>();
    for (int i = 0; i < 5; ++i) popup->stars.emplace_back(Child(*root, "Star" + std::to_string(i)));
    for (auto& star : popup->stars) Child(*star, "Filled")->SetActive(false);
    Finish(*root);
    popup->OnRateClicked();
    popup->OnStarClicked(3);
    std::vector<int> filled;
    for (auto& star : popup->stars) filled.push_back(star->GetTransform().GetChild(0)->Owner().ActiveSelf());
    EXPECT_EQ(filled, (std::vector<int>{1, 1, 1, 0, 0}));
    popup->OnRateClicked();
    popup->OnStarClicked(4);
    popup->OnRateClicked();
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"Click on the heart!", "Thank you!"}));
    EXPECT_EQ(platform::OpenedUrls().size(), 1u);
    // The popup leaves the prompt's flag alone, so the key is still absent and the default of -1
    // comes back.
    EXPECT_EQ(Preferences::Instance().GetInt("RATE_SHOWED_KEY", -1), -1);
}

}  // namespace
}  // namespace sctest
