#pragma once
// Group settings for a UI subtree: an opacity that multiplies everything below, whether its
// controls take input, and whether its graphics catch the pointer at all.
#include "engine/core/Component.h"

namespace engine::ui {

class CanvasGroup : public Component {
    TWINRUN_COMPONENT("CanvasGroup")

public:
    void Reflect(Reflector& r) override;

    float Alpha() const { return alpha_; }
    void SetAlpha(float alpha) { alpha_ = alpha; }
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool interactable) { interactable_ = interactable; }
    bool BlocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool blocks) { blocksRaycasts_ = blocks; }

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
};

// Clips the drawing of its descendants to its rectangle (axis-aligned on screen); the pointer
// doesn't reach what is clipped away. Scroll views put one on their viewport.
class RectMask : public Component {
    TWINRUN_COMPONENT("RectMask")
};

}  // namespace engine::ui
