/*
 * Turns the current banners, full-screen ad and toast into coloured and textured quads, rebuilding
 * the whole list on each Build. Later quads are meant to cover earlier ones, so the order of the
 * Add calls is the stacking order: banners, then the ad, then the toast. Positions are pixels with
 * y pointing up. The ad and toast state is only read here, and the builder itself keeps nothing
 * between calls but a reusable glyph buffer.
 */
#include "engine/platform/Overlay.h"

#include "engine/platform/Ads.h"
#include "engine/platform/Native.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine::platform {
namespace {

const Color kBackdrop{0.07f, 0.07f, 0.1f, 0.96f};
const Color kText{1, 1, 1, 1};
const Color kDimText{0.75f, 0.75f, 0.8f, 1};
const Color kCloseFill{0.25f, 0.25f, 0.3f, 1};
const Color kToastFill{0.15f, 0.15f, 0.15f, 0.88f};

Rect Inset(const Rect& r, float by) { return {r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by}; }
// Four percent of the shorter side, but at least 14: 1080 × 1920 gives 43.2, while 320 × 480 would
// give 12.8 and gets 14.
float ToastFontSize(int width, int height) {
    return std::max(14.f, static_cast<float>(std::min(width, height)) * 0.04f);
}

}  // namespace

// AddText clears and refills this buffer for each text, so reserving up front spares repeated
// allocations.
OverlayBuilder::OverlayBuilder() { glyphs_.reserve(128); }

void OverlayBuilder::Build(DrawList2D& list, int width, int height) {
    list.Clear();
    AddBanners(list, width, height);
    AddAd(list, width, height);
    AddToast(list, width, height);
}

void OverlayBuilder::AddBox(DrawList2D& list, const Rect& box, Color color) {
    list.SetPlainColour();
    const Vec2 corners[4] = {{box.x, box.y},
                             {box.x + box.width, box.y},
                             {box.x + box.width, box.y + box.height},
                             {box.x, box.y + box.height}};
    const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    list.AddQuad(corners, uvs, color);
}

void OverlayBuilder::AddText(DrawList2D& list, std::string_view text, float size, const Rect& box, TextAlign align,
                             Color color) {
    const Font& font = Font::Default();
    // Layout output is collected in the shared buffer, so it has to be emptied first or the
    // previous text would be drawn again.
    glyphs_.clear();
    font.Layout(text, size, box, align, glyphs_, box.width);
    if (glyphs_.empty()) return;
    list.SetDistanceField(&font.Atlas());
    for (const GlyphQuad& g : glyphs_) {
        const Vec2 corners[4] = {g.min, {g.max.x, g.min.y}, g.max, {g.min.x, g.max.y}};
        // Corners run from the bottom left, counterclockwise, while the glyph's texture rectangle
        // is given from its top left. The v coordinates are therefore crossed: the bottom-left
        // corner takes the left u and the bottom v.
        const Vec2 uvs[4] = {
            {g.uvTopLeft.x, g.uvBottomRight.y}, g.uvBottomRight, {g.uvBottomRight.x, g.uvTopLeft.y}, g.uvTopLeft};
        list.AddQuad(corners, uvs, color);
    }
}

void OverlayBuilder::AddBanners(DrawList2D& list, int width, int height) {
    ads::AdSdk::Instance().ForEachBanner([&](const ads::BannerView& b) {
        // All three flags are needed; a banner that is loaded but hidden, for instance, adds no
        // quads.
        if (!b.created || !b.loaded || !b.visible) return;
        const Rect r = ads::BannerRect(b, width, height);
        AddBox(list, r, b.background);
        AddText(list, b.format == ads::Format::MRec ? "Ad" : "Banner ad", r.height * 0.35f, r, TextAlign::MiddleCenter,
                kDimText);
    });
}

void OverlayBuilder::AddAd(DrawList2D& list, int width, int height) {
    const auto showing = ads::AdSdk::Instance().Showing();
    if (!showing) return;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float unit = std::min(w, h);
    AddBox(list, {0, 0, w, h}, kBackdrop);
    const bool rewarded = ads::IsRewarded(showing->format);
    AddText(list, rewarded ? "Rewarded ad" : "Advertisement", unit * 0.08f, {0, h * 0.45f, w, h * 0.15f},
            TextAlign::MiddleCenter, kText);

    // Seconds are rounded up, so 4.2 shows as 5 and 0.3 as 1, and zero does not appear while time
    // remains.
    char countdown[32];
    if (showing->finished) std::snprintf(countdown, sizeof countdown, "%s", rewarded ? "Reward earned" : "Done");
    else std::snprintf(countdown, sizeof countdown, "%d", static_cast<int>(std::ceil(showing->secondsLeft)));
    const ads::OverlayLayout layout = ads::LayoutOverlay(width, height);
    AddText(list, countdown, layout.countdown.height * 0.6f, layout.countdown, TextAlign::MiddleLeft, kDimText);
    AddBox(list, layout.closeButton, kCloseFill);
    AddText(list, "X", layout.closeButton.height * 0.6f, layout.closeButton, TextAlign::MiddleCenter, kText);
}

// On a 1000 × 500 screen the font size is 20 and the padding 12, so a text measuring 100 × 24 gets
// a box of 124 × 48 at x 438, y 50. The width is capped at 900 there.
Rect ToastBox(std::string_view text, int width, int height) {
    const float w = static_cast<float>(width);
    const float size = ToastFontSize(width, height);
    const float pad = size * 0.6f;
    const Vec2 extent = Font::Default().Measure(text, size);
    const float boxWidth = std::min(w * 0.9f, extent.x + 2 * pad);
    return {(w - boxWidth) / 2, static_cast<float>(height) * 0.1f, boxWidth, extent.y + 2 * pad};
}

void OverlayBuilder::AddToast(DrawList2D& list, int width, int height) {
    const auto toast = native::Toasts::Current();
    if (!toast) return;
    const float size = ToastFontSize(width, height);
    const Rect box = ToastBox(toast->text, width, height);
    AddBox(list, box, kToastFill);
    // The inset repeats ToastBox's padding factor of 0.6, which leaves the measured text extent
    // inside. Change the two together.
    AddText(list, toast->text, size, Inset(box, size * 0.6f), TextAlign::MiddleCenter, kText);
}

}  // namespace engine::platform
