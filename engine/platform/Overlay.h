#pragma once
// What the stand-ins put on screen in a window: visible banners, the full-screen ad with its
// countdown and close control, and the toast box near the bottom.
#include "engine/render/DrawList2D.h"

#include <vector>

namespace engine::platform {

// The box a toast of this text takes on a screen of width × height pixels (origin bottom-left):
// centred across, its bottom a tenth of the height up.
Rect ToastBox(std::string_view text, int width, int height);

class OverlayBuilder {
public:
    OverlayBuilder();
    // Clears list and fills it for a screen of width × height pixels; empty when nothing shows.
    void Build(DrawList2D& list, int width, int height);

private:
    void AddBox(DrawList2D& list, const Rect& box, Color color);
    void AddText(DrawList2D& list, std::string_view text, float size, const Rect& box, TextAlign align, Color color);
    void AddBanners(DrawList2D& list, int width, int height);
    void AddAd(DrawList2D& list, int width, int height);
    void AddToast(DrawList2D& list, int width, int height);

    std::vector<GlyphQuad> glyphs_;
};

}  // namespace engine::platform
