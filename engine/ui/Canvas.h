#pragma once
// The root of a screen's UI: it scales a reference resolution to the screen and gives its
// children their parent rectangle.
//
// Scale rule: the canvas keeps the reference rectangle whole on screen. The scale factor is the
// smaller of screen width / reference width and screen height / reference height, and the canvas
// grows along the other axis (a taller phone gets a taller canvas, a wider window a wider one).
// The canvas object is placed so that world space under it is screen pixels, origin bottom-left:
// position at the screen centre, uniform scale = the factor. Keep canvases at the hierarchy root.
//
// A canvas that keeps clear of the bottom inset (the default; engine::Screen::BottomInset, the
// band the ad banner covers) fits the screen above that band instead, so nothing on it can sit
// under the banner. Canvases meant to cover the whole screen, banner band included, turn it off.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine::ui {

class Canvas : public Component {
    TWINRUN_COMPONENT("Canvas")

public:
    static constexpr Vec2 kReferenceResolution{1080, 1920};

    void Reflect(Reflector& r) override;
    void OnActivate() override;
    void OnDeactivate() override;

    Vec2 ReferenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(Vec2 size) { referenceResolution_ = size; }
    // Canvases draw in this order (higher on top); equal orders draw in activation order.
    int SortingOrder() const { return sortingOrder_; }
    bool KeepsClearOfBottomInset() const { return clearOfBottomInset_; }
    void SetKeepsClearOfBottomInset(bool keep) { clearOfBottomInset_ = keep; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    // From the last layout.
    float ScaleFactor() const { return scaleFactor_; }
    Vec2 Size() const { return {rect_.width, rect_.height}; }
    const Rect& GetRect() const { return rect_; }  // in the canvas' frame, centred on its origin

    // Fits the canvas to a screen of the given pixel size whose bottom `bottomInset` pixels are
    // covered; returns its rectangle.
    const Rect& ApplyLayout(Vec2 screenSize, float bottomInset = 0);

    static float ScaleFactorFor(Vec2 screenSize, Vec2 referenceResolution);

private:
    Vec2 referenceResolution_ = kReferenceResolution;
    int sortingOrder_ = 0;
    bool clearOfBottomInset_ = true;
    float scaleFactor_ = 1;
    Rect rect_;
};

}  // namespace engine::ui
