// A full-screen ad over the game's UI in a window run: its presses go to the ad, never to the
// button under it nor to gameplay.
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Native.h"
#include "engine/platform/Platform.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Register.h"

#include "support/TestAds.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;

namespace {

constexpr std::string_view kUnit = "0123456789abcdef";

// Gameplay's view of the pointer.
struct PressCounter : Component {
    // Counts frames, not presses: a frame adds one at most, whether the pointer went down in it or
    // is still held. A press held for three frames therefore counts 3.
    TWINRUN_COMPONENT("Test.PressCounter")
public:
    int presses = 0;
    void OnFrame() override { presses += Input::PointerPressed() || Input::PointerHeld() || Input::TouchCount() > 0; }
};

class AdOverInput : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUiComponents();
        platform::SetRunMode(platform::RunMode::Window);
        Screen::SetSize(800, 600);
        // The SDK and the native bridge are shared by the whole process, so what an earlier test
        // left in them is cleared before the world is made.
        ads::AdSdk::Reset();
        native::ResetBridge();
        world_ = std::make_unique<World>();
        BuildFullScreenButton();
        gameplay_ = world_->CreateObject("Gameplay")->AddComponent<PressCounter>();

        auto& sdk = testads::Start(testads::Settings(0.05f, 30));
        sdk.Events(ads::Format::Rewarded).clicked.Subscribe([this](const ads::AdInfo&) { ++adClicks_; });
        Frames(6);
    }
    void TearDown() override {
        world_.reset();
        ads::AdSdk::Reset();
        native::ResetBridge();
        // The run mode is global as well; tests that follow in this process get headless mode
        // back.
        platform::SetRunMode(platform::RunMode::Headless);
    }

    // A button stretched over the whole screen, so every press lands on it.
    void BuildFullScreenButton() {
        SceneObject* canvas = world_->CreateObject("Canvas");
        canvas->AddComponent<ui::Canvas>();
        SceneObject* o = world_->CreateObject("Play", &canvas->GetTransform());
        auto* rt = o->AddComponent<ui::RectTransform>();
        rt->SetAnchors({0, 0}, {1, 1});
        rt->SetSizeDelta({0, 0});
        o->AddComponent<ui::Image>();
        o->AddComponent<ui::Button>()->onClick.Subscribe([this] { ++buttonClicks_; });
    }
    void ShowRewarded() {
        auto& sdk = ads::AdSdk::Instance();
        sdk.Load(ads::Format::Rewarded, kUnit);
        Frames(6);
        ASSERT_TRUE(sdk.IsReady(ads::Format::Rewarded, kUnit));
        sdk.Show(ads::Format::Rewarded, kUnit);
        Frames(2);
        ASSERT_TRUE(sdk.Showing());
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world_->Frame(1 / 60.f);
    }
    void Queue(InputEvent::Kind kind, Vec2 at, int fingerId = 0) {
        InputEvent e;
        e.kind = kind;
        e.position = at;
        e.fingerId = fingerId;
        world_->GetSystem<InputSystem>().Enqueue(e);
    }
    // A finger down for some frames, then up; with the mouse events a browser's SDL makes from it.
    void Touch(Vec2 at, int heldFrames, bool withMouse) {
        Queue(InputEvent::Kind::TouchDown, at, 7);
        if (withMouse) Queue(InputEvent::Kind::PointerDown, at);
        Frames(heldFrames);
        Queue(InputEvent::Kind::TouchUp, at, 7);
        if (withMouse) Queue(InputEvent::Kind::PointerUp, at);
        Frames(3);
    }
    // Pressed for a few frames, then let go.
    void Click(Vec2 at) {
        Queue(InputEvent::Kind::PointerDown, at);
        Frames(3);
        Queue(InputEvent::Kind::PointerUp, at);
        Frames(2);
    }
    static Vec2 CloseControl() {
        const Rect r = ads::LayoutOverlay(800, 600).closeButton;
        return {r.x + r.width / 2, r.y + r.height / 2};
    }

    std::unique_ptr<World> world_;
    PressCounter* gameplay_ = nullptr;
    int buttonClicks_ = 0;
    int adClicks_ = 0;
};

TEST_F(AdOverInput, WithoutAnAdThePressClicksTheButtonAndReachesGameplay) {
    // The same spot closes an ad in the other tests; with none showing it is just a part of the
    // button.
    Click(CloseControl());
    EXPECT_EQ(buttonClicks_, 1);
    EXPECT_EQ(gameplay_->presses, 3);
}

TEST_F(AdOverInput, TheAdTakesEveryPressAndItsCloseControlClosesIt) {
    ShowRewarded();
    auto& sdk = ads::AdSdk::Instance();
    // The middle of the ad counts as a click on it and leaves it open.
    Click({400, 300});
    EXPECT_EQ(adClicks_, 1);
    EXPECT_TRUE(sdk.Showing());

    Click(CloseControl());
    EXPECT_FALSE(sdk.Showing());
    EXPECT_EQ(buttonClicks_, 0);
    EXPECT_EQ(gameplay_->presses, 0);
    // Still 1: closing the ad is not counted as a click on it.
    EXPECT_EQ(adClicks_, 1);

    Click({400, 300});  // the ad is gone: the game has its input back
    EXPECT_EQ(buttonClicks_, 1);
}

TEST_F(AdOverInput, APressHeldFromTheCloseControlStaysWithTheAdUntilReleased) {
    ShowRewarded();
    // The ad closes while the pointer is still down. The rest of that press, moved over the button
    // and let go there, must reach neither the button nor gameplay.
    Queue(InputEvent::Kind::PointerDown, CloseControl());
    Frames(2);
    EXPECT_FALSE(ads::AdSdk::Instance().Showing());
    Queue(InputEvent::Kind::PointerMove, {400, 300});
    Frames(3);
    Queue(InputEvent::Kind::PointerUp, {400, 300});
    Frames(2);
    EXPECT_EQ(gameplay_->presses, 0);
    EXPECT_EQ(buttonClicks_, 0);
}

// A finger on the close control closes the ad and reaches nothing under it, through its release,
// held over frames or lifted in the frame it went down (with the mouse events SDL makes from it).
TEST_F(AdOverInput, ATouchOnTheCloseControlClosesTheAdAndReachesNothingElse) {
    struct Case {
        int heldFrames;
        bool withMouse;
    };
    for (const Case c : {Case{3, false}, Case{0, true}, Case{3, true}}) {
        SCOPED_TRACE(testing::Message() << "held " << c.heldFrames << " frames, mouse events " << c.withMouse);
        ShowRewarded();
        gameplay_->presses = 0;
        Touch(CloseControl(), c.heldFrames, c.withMouse);
        EXPECT_FALSE(ads::AdSdk::Instance().Showing());
        EXPECT_EQ(gameplay_->presses, 0);
        EXPECT_EQ(buttonClicks_, 0);
        EXPECT_EQ(adClicks_, 0);
    }
    Touch({400, 300}, 2, false);  // the ad is gone: the game has its touches back
    EXPECT_GT(gameplay_->presses, 0);
}

}  // namespace
