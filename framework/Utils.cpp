/*
 * Holds the helpers that need no game type, so each Utils instantiation forwards to the same code.
 */
#include "framework/Utils.h"

#include <cmath>

namespace framework {

void SetLayerRecursively(engine::SceneObject* obj, int newLayer) {
    if (!obj) return;
    obj->VisitDepthFirst(true, [newLayer](engine::SceneObject& o) {
        o.SetLayer(newLayer);
        return true;
    });
}

// A draw of 0 gives -1, a draw of 1 gives 1.
int RandomSign() { return engine::Random::Range(0, 2) * 2 - 1; }

engine::Vec2 RandomWithinTriangle(const std::array<engine::Vec2, 3>& t) {
    const float r1 = engine::Random::Value(), r2 = engine::Random::Value();
    // The square root makes up for the triangle widening away from t[0]; with plain r1, points
    // would crowd there.
    const float s = std::sqrt(r1);
    return (1 - s) * t[0] + s * (1 - r2) * t[1] + s * r2 * t[2];
}

}  // namespace framework
