#pragma once
// What the element kinds do to the run: reach the runner's body, play effects and sounds, switch
// their own colliders off.
#include "jellomo/elements/Element.h"

#include "engine/math/Math.h"

#include <string_view>

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace Jellomo {

class Blob;
class BlobMuscle;
class Character;

namespace elements {

// The controller's runner and its body; nothing when there is no live controller.
Character* Runner();
Blob* RunnerBlob();

// The body part behind a hit, when it is one.
BlobMuscle* AsMuscle(IPlayerCollider& collider);
// Where the touching collider is.
engine::Transform* TransformOf(IPlayerCollider& collider);

void PlaySound(std::string_view name, float volume);

// Disables every collider on root and its descendants, inactive ones included.
void SwitchOffColliders(engine::SceneObject& root);

// Moves a collect effect under the pool object (keeping its world placement), shows it and
// plays its burst, so that it outlives the element that hides itself.
void ShowParkedEffect(engine::SceneObject* fx);
// Makes room below the pool object for the collect effects of every pickup under root.
void ReserveEffectParking(engine::SceneObject& root);

// World Euler angles R·(1, 1, 1)·m for a random rotation R and a random whole m in [30, 89]:
// the tumble of a bursting cube or fragment.
engine::Vec3 RandomTumble();

// The error placeholder kinds report.
void ReportNotImplemented(std::string_view kind);

}  // namespace elements
}  // namespace Jellomo
