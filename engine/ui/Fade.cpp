/*
 * Builds opacity tweens whose callbacks hold the group through a Ref, so once it is gone they read
 * 0 and write nothing.
 */
#include "engine/ui/Fade.h"

#include "engine/ui/CanvasGroup.h"

namespace engine::ui {

tween::Tween FadeGroup(CanvasGroup& group, float to, float duration) {
    const Ref<CanvasGroup> ref(&group);
    auto get = [ref] { return ref ? ref->Alpha() : 0.f; };
    auto set = [ref](float alpha) {
        if (CanvasGroup* g = ref.Get()) g->SetAlpha(alpha);
    };
    return tween::To(get, set, to, duration).SetTarget(&group);
}

}  // namespace engine::ui
