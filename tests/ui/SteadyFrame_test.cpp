// Once a screen runs, a UI frame allocates nothing: layout, routing, scrolling and drawing
// reuse their containers, and texts keep their glyph layout.
#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "support/CountingNew.h"

namespace engine::ui::testing {
namespace {

// Adds nothing to the fixture; it just gives the test its own suite name.
class SteadyFrame : public UiFixture {};

TEST_F(SteadyFrame, AllocatesNothingOnceTheScreenRuns) {
    RectTransform* panel = AddRect(canvasObject, "panel", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    panel->Owner().AddComponent<CanvasGroup>()->SetAlpha(0.9f);
    // Rows sit 160 apart and are 140 high, centred from y 160 to 1600 on the screen. The scroll
    // view is added later and lies over the middle ones.
    for (int i = 0; i < 10; ++i) {
        RectTransform* row = AddRect(&panel->Owner(), "row", {0, -800 + 160.f * i}, {900, 140});
        row->Owner().AddComponent<Image>()->SetFillMethod(FillMethod::Radial360);
        row->Owner().AddComponent<Button>()->onClick.Subscribe([] {});
        AddRectWith<Text>(&row->Owner(), "label", {0, 0}, {800, 100})->SetText("Level 12 - 1500 coins");
    }
    RectTransform* viewport = AddRect(canvasObject, "scroll", {0, 0}, {600, 400});
    viewport->Owner().AddComponent<Image>();
    viewport->Owner().AddComponent<RectMask>();
    auto* scroll = viewport->Owner().AddComponent<ScrollView>();
    scroll->SetContent(AddRect(&viewport->Owner(), "content", {0, 0}, {2400, 400}));
    scroll->onValueChanged.Subscribe([](Vec2) {});

    // Must do the same work both times: a step that ran just in the second pass could allocate for
    // the first time there and fail the check. The click at y 200 lands on the first row, clear of
    // the scroll view.
    const auto run = [&] {
        Press({540, 960});
        for (int x = 530; x > 300; x -= 10) MoveTo({static_cast<float>(x), 960});
        Release();
        for (int i = 0; i < 20; ++i) Frame();
        Click({540, 200});
        Ui().BuildDrawList();
    };
    run();  // warm-up: containers reach their sizes, glyphs enter the atlas
    // The counter is a running total, so the test compares two readings instead of resetting it.
    const long long before = CountingNew::Allocations();
    run();
    EXPECT_EQ(CountingNew::Allocations() - before, 0);
    EXPECT_FALSE(Ui().GetDrawList().Empty());
}

}  // namespace
}  // namespace engine::ui::testing
