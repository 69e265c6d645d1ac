/*
 * Tests how canvases scale to the screen and how RectTransforms turn anchors, pivot, position and
 * size into screen rectangles. A test places rectangles in canvas units, sets the screen size,
 * runs the layout with ForceLayout or a whole Frame, and then compares WorldRect in screen pixels.
 * WorldRect is read after a layout because it depends on the screen size and the parents. Width
 * and Height stay in canvas units, so they do not change with the scale factor.
 */
#include "UiFixture.h"

#include "engine/core/Transform.h"
#include "engine/gl/Context.h"

namespace engine::ui::testing {
namespace {

void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3) << what;
}

TEST(CanvasScale, KeepsTheReferenceWholeAndGrowsAlongTheOtherAxis) {
    struct Case {
        Vec2 screen;
        float factor;
        Vec2 canvasSize;
    };
    // The factor is the smaller of width / 1080 and height / 1920. For 1920 x 1080 that is
    // min(1.778, 0.5625) = 0.5625, and 1920 / 0.5625 gives a canvas 3413.333 wide.
    const Case cases[] = {
        {{1080, 1920}, 1, {1080, 1920}},
        {{540, 960}, 0.5f, {1080, 1920}},
        {{1080, 2400}, 1, {1080, 2400}},             // taller phone: taller canvas
        {{1920, 1080}, 0.5625f, {3413.333f, 1920}},  // landscape window: wider canvas
        {{720, 1280}, 2.f / 3, {1080, 1920}},
    };
    for (const Case& c : cases) {
        const float factor = Canvas::ScaleFactorFor(c.screen, Canvas::kReferenceResolution);
        EXPECT_NEAR(factor, c.factor, 1e-5) << c.screen.x << "x" << c.screen.y;
        EXPECT_NEAR(c.screen.x / factor, c.canvasSize.x, 1e-2);
        EXPECT_NEAR(c.screen.y / factor, c.canvasSize.y, 1e-2);
    }
}

class Layout : public UiFixture {};

TEST_F(Layout, AnchorsPivotPositionAndSizeGiveScreenRectsAtTwoScreenSizes) {
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        Rect half;  // on a 540 x 960 screen
        Rect tall;  // on a 1080 x 2400 screen
    };
    // Size is added to the span between the anchors: the bottom strip is 1080 - 40 = 1040 wide.
    // For top-left at factor 0.5, the anchor (0, 960) plus (10, -15) puts the pivot at (10, 945),
    // and the box hangs 50 below it, from y 895. Keep the order of the rows, as rects[2] and
    // rects[3] below pick them by index.
    const Case cases[] = {
        {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, {245, 455, 50, 50}, {490, 1150, 100, 100}},
        {"stretched", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0, 540, 960}, {0, 0, 1080, 2400}},
        {"top-left", {0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 100}, {10, 895, 100, 50}, {20, 2270, 200, 100}},
        {"bottom strip", {0, 0}, {1, 0}, {.5f, 0}, {0, 50}, {-40, 150}, {10, 25, 520, 75}, {20, 50, 1040, 150}},
        {"right edge", {1, .5f}, {1, .5f}, {1, .5f}, {-10, 0}, {300, 80}, {385, 460, 150, 40}, {770, 1160, 300, 80}},
    };
    std::vector<RectTransform*> rects;
    for (const Case& c : cases)
        rects.push_back(AddRect(canvasObject, c.name, c.position, c.size, c.anchorMin, c.anchorMax, c.pivot));
    // A child filling the top-left box but for a 10-unit margin.
    RectTransform* inner = AddRect(&rects[2]->Owner(), "inner", {0, 0}, {-20, -20}, {0, 0}, {1, 1});

    Screen::SetSize(540, 960);
    ForceLayout();
    for (std::size_t i = 0; i < rects.size(); ++i) ExpectRect(rects[i]->WorldRect(), cases[i].half, cases[i].name);
    // The parent is 100 x 50 at (10, 895) here, and the margin of 10 units is 5 pixels.
    ExpectRect(inner->WorldRect(), {15, 900, 90, 40}, "inner");
    EXPECT_NEAR(rects[3]->Width(), 1040, 1e-3);  // canvas units

    Screen::SetSize(1080, 2400);
    ForceLayout();
    for (std::size_t i = 0; i < rects.size(); ++i) ExpectRect(rects[i]->WorldRect(), cases[i].tall, cases[i].name);
    ExpectRect(inner->WorldRect(), {30, 2280, 180, 80}, "inner");
}

TEST_F(Layout, MovingTheTransformMovesTheAnchoredPositionAndBack) {
    RectTransform* box = AddRect(canvasObject, "box", {100, 50});
    ForceLayout();
    Transform& t = box->GetTransform();
    EXPECT_EQ(Vec2(t.LocalPosition()), Vec2(100, 50));  // the canvas centre is the parent's origin

    // The layout must take this over as the new anchored position instead of putting the old one
    // back.
    t.SetLocalPosition({130, 40, 0});  // as a position tween would
    ForceLayout();
    EXPECT_EQ(box->AnchoredPosition(), Vec2(130, 40));
    EXPECT_EQ(Vec2(t.LocalPosition()), Vec2(130, 40));

    box->SetAnchoredPosition({0, 0});  // takes effect at once
    EXPECT_EQ(Vec2(t.LocalPosition()), Vec2(0, 0));
    ForceLayout();
    // With centred anchors, position zero is the middle of the 1080 x 1920 screen.
    EXPECT_EQ(Vec2(t.Position()), Vec2(540, 960));
}

TEST_F(Layout, StretchedAnchorsAloneFillTheParentAndTheCanvasRectIsItsOwn) {
    // A RectTransform on the canvas object itself takes the canvas size, 540 / 0.5 by 960 / 0.5,
    // while its Transform stays at the screen centre in pixels.
    auto* own = canvasObject->AddComponent<RectTransform>();
    auto* fill = world->CreateObject("fill", &canvasObject->GetTransform())->AddComponent<RectTransform>();
    fill->SetAnchors({0, 0}, {1, 1});
    Screen::SetSize(540, 960);
    ForceLayout();
    ExpectRect(fill->WorldRect(), {0, 0, 540, 960}, "fill");
    EXPECT_EQ(own->Width(), 1080);
    EXPECT_EQ(own->Height(), 1920);
    EXPECT_EQ(Vec2(canvasObject->GetTransform().Position()), Vec2(270, 480));  // the canvas stays put
}

TEST_F(Layout, CanvasesKeepClearOfTheBottomInsetUnlessToldToCoverIt) {
    RectTransform* fill = AddRect(canvasObject, "fill", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    RectTransform* bottom = AddRect(canvasObject, "bottom", {0, 0}, {200, 100}, {.5f, 0}, {.5f, 0}, {.5f, 0});
    Screen::SetSize(540, 960);
    Screen::SetBottomInset(50);
    ForceLayout();
    // The reference fits the 540 x 910 band above the inset: factor 910 / 1920.
    ExpectRect(fill->WorldRect(), {0, 50, 540, 910}, "fill");
    // Height is the tighter side: 910 / 1920 = 0.474 against 540 / 1080 = 0.5. The bottom box
    // comes out about 94.8 x 47.4 pixels and stands on the inset at y 50.
    const float factor = 910.f / 1920;
    ExpectRect(bottom->WorldRect(), {270 - 100 * factor, 50, 200 * factor, 100 * factor}, "bottom");

    // The inset is still 50, so only the flag can bring the full screen back.
    canvas->SetKeepsClearOfBottomInset(false);
    ForceLayout();
    ExpectRect(fill->WorldRect(), {0, 0, 540, 960}, "covering fill");
    // The inset is set through a static call and would otherwise outlast this test. An early
    // return above, as from a failed ASSERT, would skip this line.
    Screen::SetBottomInset(0);
}

TEST_F(Layout, ScaleOfTheTransformScalesTheRectOnScreen) {
    RectTransform* box = AddRect(canvasObject, "box", {0, 0}, {200, 100});
    box->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    ForceLayout();
    // Scaling works about the pivot: 200 x 100 becomes 100 x 50, still centred on (540, 960).
    ExpectRect(box->WorldRect(), {490, 935, 100, 50}, "scaled");
    EXPECT_EQ(box->Width(), 200);  // the rectangle itself is unscaled
}

TEST_F(Layout, EachFrameLaysOutTheCanvasesWithoutAGlContext) {
    ASSERT_FALSE(gl::HasContext());
    RectTransform* box = AddRect(canvasObject, "box", {0, 0}, {200, 100}, {1, 1}, {1, 1}, {1, 1});
    // The second size shows that a later frame picks up a resize. The expected boxes are (440,
    // 910, 100, 50) at factor 0.5 and (880, 2300, 200, 100) at factor 1.
    for (const Vec2 screen : {Vec2(540, 960), Vec2(1080, 2400)}) {
        Screen::SetSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        Frame();
        const float factor = Canvas::ScaleFactorFor(screen, Canvas::kReferenceResolution);
        ExpectRect(box->WorldRect(), {screen.x - 200 * factor, screen.y - 100 * factor, 200 * factor, 100 * factor},
                   "top-right box");
    }
}

}  // namespace
}  // namespace engine::ui::testing
