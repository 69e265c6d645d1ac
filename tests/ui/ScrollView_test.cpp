#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"

#include <vector>

namespace engine::ui::testing {
namespace {

// A 600-wide viewport in the canvas centre over 2400-wide content of four 600-wide pages.
class Scrolling : public UiFixture {
public:
    void SetUp() override {
        UiFixture::SetUp();
        RectTransform* viewport = AddRect(canvasObject, "Scroll", {0, 0}, {600, 400});
        viewport->Owner().AddComponent<Image>();
        viewport->Owner().AddComponent<RectMask>();
        scroll = viewport->Owner().AddComponent<ScrollView>();
        content = AddRect(&viewport->Owner(), "Content", {0, 0}, {2400, 0}, {0, 0}, {0, 1}, {0, 0.5f});
        for (int i = 0; i < 4; ++i) {
            RectTransform* page = AddRect(&content->Owner(), "Page" + std::to_string(i), {300 + 600.f * i, 0},
                                          {560, 360}, {0, 0.5f}, {0, 0.5f});
            page->Owner().AddComponent<Image>();
            pages.push_back(page->Owner().AddComponent<Button>());
        }
        scroll->SetContent(content);
        scroll->onValueChanged.Subscribe([this](Vec2 p) { notices.push_back(p); });
        ForceLayout();
    }

    ScrollView* scroll = nullptr;
    RectTransform* content = nullptr;
    std::vector<Button*> pages;
    std::vector<Vec2> notices;
};

TEST_F(Scrolling, NormalisedPositionMapsTheHiddenWidth) {
    EXPECT_NEAR(scroll->ContentRect().width, 2400, 1e-3);
    EXPECT_NEAR(scroll->ViewportRect().width, 600, 1e-3);
    EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 0, 1e-5);

    struct Case {
        float set, expect, contentLeft;  // content's left edge in the viewport's frame
    };
    for (const Case& c : {Case{1, 1, -2100}, Case{0.5f, 0.5f, -1200}, Case{1.0f / 3, 1.0f / 3, -900},
                          Case{1.7f, 1, -2100}, Case{-2, 0, -300}}) {
        scroll->SetHorizontalNormalizedPosition(c.set);
        EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), c.expect, 1e-5) << c.set;
        EXPECT_NEAR(scroll->ContentRect().x, c.contentLeft, 1e-2) << c.set;
        // Still there after the next layout.
        ForceLayout();
        EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), c.expect, 1e-5) << c.set;
    }
    // Each move raised one notice with the new position; a move to the same place raises none.
    ASSERT_EQ(notices.size(), 5u);
    EXPECT_NEAR(notices[1].x, 0.5f, 1e-5);
    scroll->SetHorizontalNormalizedPosition(0);
    EXPECT_EQ(notices.size(), 5u);
    // Vertical is off: nothing moves that way.
    EXPECT_EQ(scroll->NormalizedPosition().y, 0);
}

TEST_F(Scrolling, ContentNoLargerThanTheViewportStaysPut) {
    content->SetSizeDelta({500, 0});
    ForceLayout();
    scroll->SetHorizontalNormalizedPosition(0.7f);
    EXPECT_EQ(scroll->HorizontalNormalizedPosition(), 0);
    EXPECT_NEAR(scroll->ContentRect().x, -300, 1e-3);
}

TEST_F(Scrolling, DraggingMovesTheContentWithThePointerAndTakesTheClick) {
    int clicks = 0;
    pages[0]->onClick.Subscribe([&] { ++clicks; });
    // 600 canvas units of content hidden per normalised 0.25 (the screen is at scale 1).
    Press({700, 960});
    for (int x = 680; x >= 400; x -= 20) MoveTo({static_cast<float>(x), 960});
    EXPECT_TRUE(scroll->IsDragging());
    EXPECT_NEAR(scroll->ContentRect().x, -300 - 300, 1e-2);
    EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 300.f / 1800, 1e-4);
    EXPECT_LT(scroll->Velocity().x, -100);  // moving left
    EXPECT_FALSE(notices.empty());
    Release();
    EXPECT_FALSE(scroll->IsDragging());
    EXPECT_EQ(clicks, 0);  // the drag took over the press on the page
    EXPECT_FALSE(pages[0]->IsPressed());
}

TEST_F(Scrolling, InertiaGlidesOnAndDecays) {
    scroll->SetHorizontalNormalizedPosition(0.5f);
    scroll->SetVelocity({-600, 0});
    float before = scroll->HorizontalNormalizedPosition();
    float speed = 600;
    for (int i = 0; i < 30; ++i) {
        Frame();
        const float now = scroll->HorizontalNormalizedPosition();
        EXPECT_GT(now, before);  // content moves left: the position grows
        EXPECT_LT(std::abs(scroll->Velocity().x), speed);
        before = now;
        speed = std::abs(scroll->Velocity().x);
    }
    for (int i = 0; i < 600 && scroll->Velocity() != Vec2(0, 0); ++i) Frame();
    EXPECT_EQ(scroll->Velocity(), Vec2(0, 0));
    // From 0.5, 600 units/s decaying by 0.135 per second glides 600 / ln(1/0.135) = about 300 units.
    EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 0.5f + 300.f / 1800, 0.01f);

    // Without inertia a set velocity goes nowhere; at the end the glide stops.
    scroll->SetInertia(false);
    scroll->SetVelocity({-600, 0});
    const float held = scroll->HorizontalNormalizedPosition();
    Frame();
    EXPECT_EQ(scroll->HorizontalNormalizedPosition(), held);
    scroll->SetInertia(true);
    scroll->SetVelocity({-100000, 0});
    Frame();
    EXPECT_EQ(scroll->HorizontalNormalizedPosition(), 1);
    EXPECT_EQ(scroll->Velocity(), Vec2(0, 0));
}

TEST_F(Scrolling, ClippedPagesAreNotHitAndADragReleasedGlides) {
    // Page 1 lies right of the viewport: under the pointer there, but clipped away.
    ForceLayout();
    EXPECT_TRUE(Ui().IsOverUi({540, 960}));
    EXPECT_FALSE(Ui().IsOverUi({1000, 960}));
    Press({700, 960});
    MoveTo({650, 960});
    MoveTo({600, 960});
    MoveTo({550, 960});
    Release();
    const float released = scroll->HorizontalNormalizedPosition();
    EXPECT_LT(scroll->Velocity().x, 0);
    Frame();
    EXPECT_GT(scroll->HorizontalNormalizedPosition(), released);
}

}  // namespace
}  // namespace engine::ui::testing
