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

namespace {
// Off except around the measured run, so start-up and scene building are not counted. Atomic
// because any thread may allocate.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

// Backs each replaced operator new below. An align of 0 means plain malloc.
void* Allocate(std::size_t n, std::size_t align = 0) {
    if (counting) ++allocations;
    // aligned_alloc wants a size that is a multiple of the alignment, so 20 bytes at 16 become (20
    // + 15) / 16 * 16 = 32. A plain request for 0 bytes asks for 1, as malloc(0) may return null
    // and new may not.
    void* p = align ? std::aligned_alloc(align, (n + align - 1) / align * align) : std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

// Replaces the operators for the whole program, so engine code linked into the test is counted
// too. Direct malloc calls are not.
void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return Allocate(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return Allocate(n, static_cast<std::size_t>(a)); }
// free takes memory from both malloc and aligned_alloc, so all the delete forms can share it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace engine::ui::testing {
namespace {

class SteadyFrame : public UiFixture {};

TEST_F(SteadyFrame, AllocatesNothingOnceTheScreenRuns) {
    RectTransform* panel = AddRect(canvasObject, "panel", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    panel->Owner().AddComponent<CanvasGroup>()->SetAlpha(0.9f);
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

    // Drags the scroll view from x 540 to 310, lets it glide for 20 frames, then clicks the first
    // row, which spans y 90..230.
    const auto run = [&] {
        Press({540, 960});
        for (int x = 530; x > 300; x -= 10) MoveTo({static_cast<float>(x), 960});
        Release();
        for (int i = 0; i < 20; ++i) Frame();
        Click({540, 200});
        Ui().BuildDrawList();
    };
    run();  // warm-up: containers reach their sizes, glyphs enter the atlas
    allocations = 0;
    counting = true;
    run();
    // Switched off before the checks, so allocations made by the test framework don't count.
    counting = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_FALSE(Ui().GetDrawList().Empty());
}

}  // namespace
}  // namespace engine::ui::testing
