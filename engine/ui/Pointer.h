#pragma once
// Pointer events the UI delivers to components. A component that derives from PointerReceiver
// as well as from Component hears the presses and clicks aimed at its object: the topmost
// raycast target under the pointer, or its nearest ancestor that has receivers.
#include "engine/math/Math.h"

namespace engine::ui {

struct PointerEvent {
    Vec2 position{0, 0};       // screen pixels, origin bottom-left
    Vec2 pressPosition{0, 0};  // where the press began
};

class PointerReceiver {
public:
    virtual ~PointerReceiver() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    // After a press: released, or taken over by a drag.
    virtual void OnPointerUp(const PointerEvent&) {}
    // Pressed and released on the same object without dragging.
    virtual void OnPointerClick(const PointerEvent&) {}
};

}  // namespace engine::ui
