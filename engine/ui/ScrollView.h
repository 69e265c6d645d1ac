#pragma once
// A viewport onto a larger content rectangle, dragged with the pointer and gliding on with
// inertia after release. The content stays within the viewport's bounds (no elastic overshoot).
//
// Normalised position: 0 when the content's left (bottom) edge meets the viewport's, 1 when its
// right (top) edge does; 0 on an axis where the content is no larger than the viewport.
// Velocity is in the viewport's units per second. Movement runs on real (unscaled) time.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Math.h"

namespace engine::ui {

class RectTransform;

class ScrollView : public Component {
    TWINRUN_COMPONENT("ScrollView")

public:
    void Reflect(Reflector& r) override;
    void OnActivate() override;
    void OnDeactivate() override;

    RectTransform* Content() const;
    RectTransform* Viewport() const;  // the one set, else the scroll view's own rectangle
    void SetContent(RectTransform* content);
    void SetViewport(RectTransform* viewport);
    bool Horizontal() const { return horizontal_; }
    void SetHorizontal(bool on) { horizontal_ = on; }
    bool Vertical() const { return vertical_; }
    void SetVertical(bool on) { vertical_ = on; }
    bool Inertia() const { return inertia_; }
    void SetInertia(bool on) { inertia_ = on; }
    // The share of velocity left after one second.
    float DecelerationRate() const { return decelerationRate_; }
    void SetDecelerationRate(float rate) { decelerationRate_ = rate; }

    // The content's bounds in the viewport's frame, and the viewport's own rectangle.
    Rect ContentRect() const;
    Rect ViewportRect() const;

    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(Vec2 position);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float x);
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetVerticalNormalizedPosition(float y);

    Vec2 Velocity() const { return velocity_; }
    void SetVelocity(Vec2 velocity) { velocity_ = velocity; }
    void StopMovement() { velocity_ = {0, 0}; }
    bool IsDragging() const { return dragging_; }

    // Raised with the normalised position whenever the content moves.
    Event<Vec2> onValueChanged;

    // Driven by the UI system: a drag with the pointer (screen pixels), and the glide.
    void BeginDrag(Vec2 screenPosition);
    void Drag(Vec2 screenPosition, float deltaTime);
    void EndDrag();
    void Advance(float deltaTime);

private:
    Vec2 ToViewport(Vec2 screenPosition) const;
    // Moves the content by delta (viewport frame) within bounds; returns the axes it was stopped on.
    glm::bvec2 MoveContent(Vec2 delta);
    void NotifyIfMoved();

    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    bool horizontal_ = true;
    bool vertical_ = false;
    bool inertia_ = true;
    float decelerationRate_ = 0.135f;

    Vec2 velocity_{0, 0};
    bool dragging_ = false;
    Vec2 lastDragPoint_{0, 0};
    Vec2 lastNotified_{-1, -1};
};

}  // namespace engine::ui
