/*
 * Turns anchors, pivot, offset and size delta into a rectangle around the object's own pivot plus
 * a local position for the transform. ApplyLayout and SetAnchoredPosition share placedAt_, the
 * position last written here, so any difference from the transform's real position is read as an
 * outside move. The corner and hit queries combine the rectangle of the last layout with the
 * transform as it is now.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace engine::ui {

void RectTransform::Reflect(Reflector& r) {
    r.Field("anchorMin", anchorMin_);
    r.Field("anchorMax", anchorMax_);
    r.Field("pivot", pivot_);
    r.Field("anchoredPosition", anchoredPosition_);
    r.Field("sizeDelta", sizeDelta_);
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
    const Vec2 delta = position - anchoredPosition_;
    anchoredPosition_ = position;
    // Until the first layout there is no placed position to shift; ApplyLayout will use the new
    // offset.
    if (!placed_) return;
    Transform& t = GetTransform();
    // Shifted by the same delta, so the next layout does not add this move to the offset a second
    // time.
    placedAt_ += delta;
    t.SetLocalPosition(Vec3(placedAt_, t.LocalPosition().z));
}

const Rect& RectTransform::ApplyLayout(const Rect& parentRect) {
    Transform& t = GetTransform();
    const Vec3 local = t.LocalPosition();
    // Someone moved the object since the last layout (a tween, a script): keep that move.
    if (placed_ && Vec2(local) != placedAt_) anchoredPosition_ += Vec2(local) - placedAt_;

    const Vec2 parentMin(parentRect.x, parentRect.y);
    const Vec2 parentSize(parentRect.width, parentRect.height);
    const Vec2 low = parentMin + anchorMin_ * parentSize;
    const Vec2 high = parentMin + anchorMax_ * parentSize;
    // Example: a parent 100 wide from x = -50, anchors 0 and 1, size delta -20 gives low -50, high
    // 50 and size 80; a centred pivot lands at 0 and the rectangle runs from -40 to 40.
    const Vec2 size = high - low + sizeDelta_;
    const Vec2 pivotAt = low + (high - low) * pivot_ + anchoredPosition_;
    rect_ = Rect{-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};

    if (!placed_ || pivotAt != Vec2(local)) t.SetLocalPosition(Vec3(pivotAt, local.z));
    placedAt_ = pivotAt;
    placed_ = true;
    return rect_;
}

void RectTransform::WorldCorners(Vec3 (&corners)[4]) const {
    const Mat4& m = GetTransform().LocalToWorld();
    const Rect& r = rect_;
    const Vec2 local[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    for (int i = 0; i < 4; ++i) corners[i] = Vec3(m * Vec4(local[i], 0, 1));
}

Rect RectTransform::WorldRect() const {
    Vec3 c[4];
    WorldCorners(c);
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (const Vec3& p : c) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    return Rect{minX, minY, maxX - minX, maxY - minY};
}

bool RectTransform::ContainsScreenPoint(Vec2 point) const {
    const Transform& t = GetTransform();
    const Vec3 local = t.InverseTransformPoint(Vec3(point, t.Position().z));
    return rect_.Contains(Vec2(local));
}

}  // namespace engine::ui
