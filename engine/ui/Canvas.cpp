/*
 * Registers canvases with the UI system while they are active, and derives each one's scale
 * factor, rectangle and transform together in ApplyLayout, so the three agree.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace engine::ui {

void Canvas::Reflect(Reflector& r) {
    r.Field("referenceResolution", referenceResolution_);
    r.Field("sortingOrder", sortingOrder_);
    r.Field("keepClearOfBottomInset", clearOfBottomInset_);
}

void Canvas::OnActivate() { Owner().GetWorld().GetSystem<UiSystem>().AddCanvas(*this); }

void Canvas::OnDeactivate() {
    if (auto* ui = Owner().GetWorld().FindSystem<UiSystem>()) ui->RemoveCanvas(*this);
}

float Canvas::ScaleFactorFor(Vec2 screenSize, Vec2 referenceResolution) {
    // Unusable sizes give 1, because ApplyLayout divides by the result.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    const float factor = std::min(screenSize.x / referenceResolution.x, screenSize.y / referenceResolution.y);
    return factor > 0 ? factor : 1;
}

const Rect& Canvas::ApplyLayout(Vec2 screenSize, float bottomInset) {
    // Capped at half the screen height so the area above the band can't vanish. With a 1080x2400
    // screen, an inset of 150 and a 1080x1920 reference, the area is 1080x2250, the factor 1 and
    // the position (540, 1275).
    const float inset = clearOfBottomInset_ ? std::clamp(bottomInset, 0.f, screenSize.y / 2) : 0.f;
    const Vec2 area{screenSize.x, screenSize.y - inset};
    scaleFactor_ = ScaleFactorFor(area, referenceResolution_);
    const Vec2 size = area / scaleFactor_;
    rect_ = Rect{-size.x / 2, -size.y / 2, size.x, size.y};
    Transform& t = GetTransform();
    const Vec3 position(area.x / 2, inset + area.y / 2, 0);
    const Vec3 scale(scaleFactor_, scaleFactor_, 1);
    if (t.LocalPosition() != position) t.SetLocalPosition(position);
    if (t.LocalScale() != scale) t.SetLocalScale(scale);
    if (t.LocalRotation() != math::kIdentity) t.SetLocalRotation(math::kIdentity);
    return rect_;
}

}  // namespace engine::ui
