#pragma once
// Something a canvas draws: an image or a text. A graphic that is a raycast target catches the
// pointer (and hides what lies below it from the pointer).
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {
class DrawList2D;
}

namespace engine::ui {

class RectTransform;

class Graphic : public Component {
    TWINRUN_COMPONENT_BASE()

    void Reflect(Reflector& r) override;

    Color GetColor() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool target) { raycastTarget_ = target; }
    // A colour a button lays over the graphic (pressed, dimmed); white leaves it as it is.
    Color Tint() const { return tint_; }
    void SetTint(Color tint) { tint_ = tint; }

    // Appends the graphic's triangles for its local rectangle, mapped by toScreen; the graphic's
    // colour is multiplied by multiplier (its tint and its groups' opacity).
    virtual void Build(DrawList2D& list, const Rect& rect, const Mat4& toScreen, Color multiplier) = 0;

protected:
    Color color_{1, 1, 1, 1};
    bool raycastTarget_ = true;
    Color tint_{1, 1, 1, 1};
};

Color Multiply(Color a, Color b);

}  // namespace engine::ui
