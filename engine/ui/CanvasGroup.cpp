/*
 * Exposes a group's opacity, input and pointer-blocking settings to the reflector.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Reflect.h"

namespace engine::ui {

void CanvasGroup::Reflect(Reflector& r) {
    r.Field("alpha", alpha_);
    r.Field("interactable", interactable_);
    r.Field("blocksRaycasts", blocksRaycasts_);
}

}  // namespace engine::ui
