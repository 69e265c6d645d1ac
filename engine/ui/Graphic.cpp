/*
 * Names a graphic's stored fields for the reflector, leaving out the tint, and multiplies colours
 * channel by channel.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Reflect.h"

namespace engine::ui {

void Graphic::Reflect(Reflector& r) {
    r.Field("color", color_);
    r.Field("raycastTarget", raycastTarget_);
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace engine::ui
