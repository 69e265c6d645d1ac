/*
 * Checks how pointer events, named handlers and scripted taps turn into button clicks, and how
 * group opacity and raycast flags change what is drawn and hit. The button tests share one centred
 * button whose image catches the pointer and whose click event raises a counter. They call the
 * build step themselves, since the inherited set-up makes just the canvas. Pointer input is queued
 * and handled when a frame runs, so the press, move and release helpers each run one. The
 * remaining tests build their own trees for opacity and for the over-the-UI query.
 */
#include "UiFixture.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Text.h"

#include <functional>

namespace engine::ui::testing {
namespace {

// A screen component whose handlers buttons name in scene data.
class ResultScene : public Component {
    TWINRUN_COMPONENT("ResultScene")

public:
    // A button refers to these as ResultScene.OnCloseClicked, so each string must match the part
    // after the dot. The counters sit on the component, which lets a test tell which instance was
    // called.
    void Reflect(Reflector& r) override {
        r.Handler("OnCloseClicked", [this] { ++closed; });
        r.Handler("OnReplayClicked", [this] { ++replayed; });
    }
    int closed = 0;
    int replayed = 0;
};

// Hears clicks the way a click guard does.
class ClickListener : public Component, public PointerReceiver {
    TWINRUN_COMPONENT("ClickListener")

public:
    void OnPointerClick(const PointerEvent&) override { ++clicks; }
    int clicks = 0;
};

class Routing : public UiFixture {
public:
    // Needs canvasObject, so it runs after SetUp. The Image is the graphic that the pointer hits;
    // the Button alone draws nothing to hit.
    void Build() {
        button = AddRect(canvasObject, "Close", {0, 0}, {200, 100});  // screen 440..640 x 910..1010
        image = button->Owner().AddComponent<Image>();
        buttonComponent = button->Owner().AddComponent<Button>();
        buttonComponent->onClick.Subscribe([this] { ++clicks; });
    }
    // Gives each table case a fresh world, so a cover or group from one case can't affect the
    // next. The button pointers dangle from TearDown until Build sets them again, and clicks lives
    // in the fixture, so it is zeroed by hand.
    void Rebuild() {
        TearDown();
        SetUp();
        clicks = 0;
        Build();
    }

    // Owned by the world: valid from Build until TearDown.
    RectTransform* button = nullptr;
    Image* image = nullptr;
    Button* buttonComponent = nullptr;
    int clicks = 0;
};

// The middle of the 1080 x 1920 screen, which is also the button's centre.
const Vec2 kInside{540, 960};
const Vec2 kOutside{100, 100};

TEST_F(Routing, ClicksReachOnlyAnInteractableButtonThatIsTopmostUnderThePointer) {
    struct Case {
        const char* name;
        std::function<void(Routing&)> setup;
        Vec2 press, release;
        int expected;
    };
    const Case cases[] = {
        {"inside", [](Routing&) {}, kInside, kInside, 1},
        {"outside", [](Routing&) {}, kOutside, kOutside, 0},
        {"released elsewhere", [](Routing&) {}, kInside, {540, 1200}, 0},
        {"moved a little within", [](Routing&) {}, kInside, kInside + Vec2(30, 20), 1},
        {"not interactable", [](Routing& f) { f.buttonComponent->SetInteractable(false); }, kInside, kInside, 0},
        {"covered by a later sibling",
         [](Routing& f) {
             // Spans 490..690 x 860..1060, so it holds the press point, and as the later sibling
             // it lies on top.
             f.AddRectWith<Image>(f.canvasObject, "cover", {50, 0}, {200, 200});
         },
         kInside, kInside, 0},
        {"covered by a graphic that lets the pointer through",
         [](Routing& f) {
             f.AddRectWith<Image>(f.canvasObject, "glass", {0, 0}, {400, 400})->SetRaycastTarget(false);
         },
         kInside, kInside, 1},
        {"under an earlier sibling",
         [](Routing& f) {
             // Being created after the button, back would lie over it; moving it to first sibling
             // puts it behind.
             RectTransform* back = f.AddRect(f.canvasObject, "back", {0, 0}, {400, 400});
             back->Owner().AddComponent<Image>();
             back->GetTransform().SetAsFirstSibling();
         },
         kInside, kInside, 1},
        {"child label over the button", [](Routing& f) { f.AddRectWith<Text>(&f.button->Owner(), "label"); }, kInside,
         kInside, 1},
        {"group not interactable",
         [](Routing& f) { f.canvasObject->AddComponent<CanvasGroup>()->SetInteractable(false); }, kInside, kInside, 0},
        {"group not catching the pointer",
         [](Routing& f) { f.canvasObject->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); }, kInside, kInside,
         0},
        {"button disabled", [](Routing& f) { f.buttonComponent->SetEnabled(false); }, kInside, kInside, 0},
    };
    for (const Case& c : cases) {
        Rebuild();
        c.setup(*this);
        Press(c.press);
        MoveTo(c.release);
        // The release event carries just the default position, so the MoveTo before it decides
        // where the press ends: kInside + (30, 20) is (570, 980), still on the button, while (540,
        // 1200) is past its edge at 1010.
        Release();
        EXPECT_EQ(clicks, c.expected) << c.name;
    }
}

TEST_F(Routing, PressAndReleaseInOneFrameClicksOnce) {
    Build();
    // Both events wait in the queue for the same frame. The second Frame shows that the click is
    // not repeated.
    Queue(InputEvent::Kind::PointerDown, kInside);
    Queue(InputEvent::Kind::PointerUp);
    Frame();
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(Routing, NamedHandlersAreFoundInTheButtonsSceneAndCalledOncePerClick) {
    Build();
    SceneObject* screen = world->CreateObject("ResultScreen");
    auto* result = screen->AddComponent<ResultScene>();
    buttonComponent->AddHandler("ResultScene.OnCloseClicked");
    Click(kInside);
    EXPECT_EQ(result->closed, 1);
    EXPECT_EQ(result->replayed, 0);
    EXPECT_EQ(clicks, 1);

    // A target reference picks the component on that object.
    SceneObject* other = world->CreateObject("Other");
    auto* second = other->AddComponent<ResultScene>();
    // Two ResultScenes now exist, so the target decides: this click takes second->closed to 1 and
    // leaves result->closed at the 1 from the first click.
    buttonComponent->SetTarget(other);
    Click(kInside);
    EXPECT_EQ(result->closed, 1);
    EXPECT_EQ(second->closed, 1);
}

TEST_F(Routing, UnknownHandlersAreReportedAndTheOthersStillRun) {
    Build();
    auto* result = world->CreateObject("ResultScreen")->AddComponent<ResultScene>();
    // The three entries that can't be resolved come before the good one, so replayed reaching 1
    // shows that a failed entry doesn't stop those after it.
    buttonComponent->AddHandler("ResultScene.OnMissing");
    buttonComponent->AddHandler("NoSuchScreen.OnCloseClicked");
    buttonComponent->AddHandler("nodot");
    buttonComponent->AddHandler("ResultScene.OnReplayClicked");
    // Starts after the AddHandler calls, so the warnings it holds were raised by the click.
    LogCapture log;
    Click(kInside);
    EXPECT_EQ(result->replayed, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Button 'Close': ResultScene has no handler OnMissing"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Button 'Close': no NoSuchScreen for handler OnCloseClicked"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Button 'Close': handler 'nodot' is not written Type.Handler"));
}

TEST_F(Routing, ClickReceiversOnTheButtonsObjectHearTheClickToo) {
    Build();
    auto* listener = button->Owner().AddComponent<ClickListener>();
    Click(kInside);
    EXPECT_EQ(listener->clicks, 1);
    EXPECT_EQ(clicks, 1);
    // Turning the graphic's raycast off (as a click guard does) stops further clicks.
    image->SetRaycastTarget(false);
    Click(kInside);
    EXPECT_EQ(listener->clicks, 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Routing, ANonInteractableButtonLooksDimmedAndAPressedOneDarker) {
    Build();
    Frame();
    EXPECT_EQ(image->Tint(), Color(1, 1, 1, 1));
    Press(kInside);
    EXPECT_LT(image->Tint().r, 1);
    EXPECT_EQ(image->Tint().a, 1);
    Release();
    buttonComponent->SetInteractable(false);
    Frame();
    EXPECT_LT(image->Tint().a, 1);
    // The dimming reaches the drawn colour.
    Ui().BuildDrawList();
    // The button's image is the sole graphic here, so vertex 0 is one of its corners. The assert
    // ends the test before an empty list is indexed.
    ASSERT_FALSE(Ui().GetDrawList().Vertices().empty());
    EXPECT_NEAR(Ui().GetDrawList().Vertices()[0].color.a, image->Tint().a, 1e-6);
}

TEST_F(Routing, TapsClickButtonsByScenePathAndExplainFailures) {
    Build();
    // Has a Button but no graphic, so it is reached by its path and not by a pointer hit. Tapping
    // it must leave the parent's clicks at 1.
    RectTransform* inner = AddRect(&button->Owner(), "Inner");
    auto* innerButton = inner->Owner().AddComponent<Button>();
    int innerClicks = 0;
    innerButton->onClick.Subscribe([&] { ++innerClicks; });
    const std::string scene = world->ActiveScene()->Name();

    EXPECT_TRUE(Ui().Tap(scene + "/Canvas/Close").clicked);
    EXPECT_TRUE(Ui().Tap(scene + "/Canvas/Close/Inner").clicked);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(innerClicks, 1);

    EXPECT_EQ(Ui().Tap("Nowhere/Canvas/Close").reason, "no open scene Nowhere");
    EXPECT_EQ(Ui().Tap(scene + "/Canvas/Open").reason, "no object " + scene + "/Canvas/Open");
    EXPECT_EQ(Ui().Tap(scene + "/Canvas").reason, scene + "/Canvas has no button");
    buttonComponent->SetInteractable(false);
    EXPECT_EQ(Ui().Tap(scene + "/Canvas/Close").reason, scene + "/Canvas/Close is not interactable");
    // The button is now both inactive and not interactable; the expected reason shows that
    // inactivity is reported first.
    button->Owner().SetActive(false);
    EXPECT_EQ(Ui().Tap(scene + "/Canvas/Close").reason, scene + "/Canvas/Close is inactive");
    EXPECT_EQ(clicks, 1);

    // Through an input script's event.
    buttonComponent->SetInteractable(true);
    button->Owner().SetActive(true);
    const std::string path = scene + "/Canvas/Close";
    InputEvent tap;
    tap.kind = InputEvent::Kind::Tap;
    tap.text = path;
    world->GetSystem<InputSystem>().Enqueue(tap);
    Frame();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(world->GetSystem<InputSystem>().FailedTaps(), 0);
}

class Groups : public UiFixture {};

TEST_F(Groups, OpacityMultipliesDownTheTreeAndZeroDrawsNothing) {
    RectTransform* panel = AddRect(canvasObject, "panel", {0, 0}, {500, 500});
    auto* outer = panel->Owner().AddComponent<CanvasGroup>();
    RectTransform* row = AddRect(&panel->Owner(), "row");
    auto* inner = row->Owner().AddComponent<CanvasGroup>();
    auto* picture = AddRectWith<Image>(&row->Owner(), "picture");
    picture->SetColor({1, 0, 0, 0.8f});
    outer->SetAlpha(0.5f);
    inner->SetAlpha(0.5f);

    Ui().BuildDrawList();
    const auto& vertices = Ui().GetDrawList().Vertices();
    // One quad, from picture; panel and row have no graphic. Its alpha is 0.8 * 0.5 * 0.5 = 0.2,
    // and the groups leave red alone.
    ASSERT_EQ(vertices.size(), 4u);
    for (const Vertex2D& v : vertices) {
        EXPECT_NEAR(v.color.a, 0.8f * 0.25f, 1e-6);
        EXPECT_EQ(v.color.r, 1);
    }
    outer->SetAlpha(0);
    Ui().BuildDrawList();
    EXPECT_TRUE(Ui().GetDrawList().Empty());
    // Invisible but still catching the pointer, until told not to.
    EXPECT_TRUE(Ui().IsOverUi({540, 960}));
    outer->SetBlocksRaycasts(false);
    EXPECT_FALSE(Ui().IsOverUi({540, 960}));
}

class PointerOverUi : public UiFixture {};

TEST_F(PointerOverUi, IsTrueOnlyOverARaycastTarget) {
    AddRectWith<Image>(canvasObject, "button", {0, 0}, {200, 200});
    auto* label = AddRectWith<Text>(canvasObject, "label", {0, 500}, {200, 200});
    label->SetRaycastTarget(false);
    AddRect(canvasObject, "empty", {0, -500}, {200, 200});  // a rectangle without a graphic

    struct Case {
        Vec2 at;
        bool over;
    };
    // In order: the button's centre, the label that ignores the pointer, the bare rectangle, an
    // empty corner, and a point one unit inside the button's corner at (640, 1060).
    for (const Case& c : {Case{{540, 960}, true}, Case{{540, 1460}, false}, Case{{540, 460}, false},
                          Case{{10, 10}, false}, Case{{639, 1059}, true}}) {
        MoveTo(c.at);
        EXPECT_EQ(IsPointerOverUI(), c.over) << c.at.x << "," << c.at.y;
        EXPECT_EQ(Input::PointerOverUi(), c.over);
    }
    // Hidden objects don't count.
    MoveTo({540, 960});
    // No frame runs before the next check, so hiding must count at once.
    world->FindObject("button")->SetActive(false);
    EXPECT_FALSE(IsPointerOverUI());
}

}  // namespace
}  // namespace engine::ui::testing

namespace engine::ui::testing {

TEST_F(Routing, APressTakenByAnOverlayEndsWithoutAClickAndIsNotOverTheUi) {
    Build();
    Press(kInside);
    EXPECT_TRUE(IsPointerOverUI());
    InputSystem& input = world->GetSystem<InputSystem>();
    // Takes the pointer while the press is still held. The filter must go before the last Click,
    // or that press would be consumed too.
    const int filter = input.AddFilter([](InputSystem& in) { in.ConsumePointer(); });
    Frame();
    EXPECT_FALSE(IsPointerOverUI());
    input.RemoveFilter(filter);
    Release();
    Click(kInside);
    EXPECT_EQ(clicks, 1);  // only the press nothing took
}

}  // namespace engine::ui::testing
