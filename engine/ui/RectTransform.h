#pragma once
// The rectangle of a UI object, placed inside its parent's rectangle.
//
// Anchors are fractions of the parent's rectangle; the anchored position is the offset of the
// pivot from the anchors' reference point; the size delta is what the rectangle adds to the
// distance between the anchors. The layout pass turns these into the object's local position
// (the pivot, in the parent's frame, whose origin is the parent's pivot), so transform tweens
// work on UI objects: a moved local position is read back into the anchored position.
//
// Units are canvas units; y grows upwards. The defaults (anchors and pivot at the centre, no
// size delta) make an empty rectangle; stretched anchors (0,0)-(1,1) alone fill the parent.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine::ui {

class RectTransform : public Component {
    TWINRUN_COMPONENT("RectTransform")

public:
    void Reflect(Reflector& r) override;

    Vec2 AnchorMin() const { return anchorMin_; }
    Vec2 AnchorMax() const { return anchorMax_; }
    Vec2 Pivot() const { return pivot_; }
    Vec2 AnchoredPosition() const { return anchoredPosition_; }
    Vec2 SizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vec2 v) { anchorMin_ = v; }
    void SetAnchorMax(Vec2 v) { anchorMax_ = v; }
    void SetAnchors(Vec2 min, Vec2 max) { anchorMin_ = min, anchorMax_ = max; }
    void SetPivot(Vec2 v) { pivot_ = v; }
    // Moves the object at once (its local position follows), not only at the next layout.
    void SetAnchoredPosition(Vec2 position);
    void SetSizeDelta(Vec2 size) { sizeDelta_ = size; }

    // The rectangle in the object's own frame (the pivot at the origin), from the last layout.
    const Rect& GetRect() const { return rect_; }
    float Width() const { return rect_.width; }
    float Height() const { return rect_.height; }
    // The rectangle's corners in world space (screen pixels under a canvas): bottom-left,
    // bottom-right, top-right, top-left.
    void WorldCorners(Vec3 (&corners)[4]) const;
    // Axis-aligned bounds of the world corners.
    Rect WorldRect() const;
    // Whether a screen point falls inside the rectangle (in the object's plane).
    bool ContainsScreenPoint(Vec2 point) const;

    // Places the rectangle inside the parent's local rectangle; returns the object's own rectangle.
    const Rect& ApplyLayout(const Rect& parentRect);
    // On a canvas' own object: the canvas places the object, the rectangle is the canvas'.
    void TakeCanvasRect(const Rect& rect) { rect_ = rect, placed_ = false; }

private:
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{0, 0};
    Vec2 sizeDelta_{0, 0};

    Rect rect_;
    Vec2 placedAt_{0, 0};  // the local position the last layout wrote
    bool placed_ = false;
};

}  // namespace engine::ui
