#pragma once
// Framing a 3D model in a camera's view by the bounds of what it draws: the skin previews of the
// shop, the reward screens and the chest room, and the pictures of the skin capture tool.
//
//   if (!screens::Framed(camera, holder, margin)) screens::FitInView(camera, holder, margin);
#include "engine/math/Math.h"
#include "engine/render/Camera.h"

#include <optional>

namespace engine {
class SceneObject;
}

namespace screens {

// What of a model is framed: all it draws, or only what stands above its ground (the plane y = 0
// of the framed holder, where the road is in play: a stilt runner's poles reach far below it).
enum class FramedPart { Whole, AboveGround };

// The part of the camera's view (0..1 across and up, origin bottom-left) that root's drawn meshes
// cover: the corners of the mesh bounds of every active renderer under root that the camera
// draws. Nothing when there is none, or when a corner lies behind the near plane.
std::optional<engine::Rect> ViewportBounds(const engine::Camera& camera, engine::SceneObject& root,
                                           FramedPart part = FramedPart::Whole);

// Scales holder and moves it across the view so that what it draws sits centred in the view with
// margin (a fraction of the view) left on each side, touching the margin on the tighter axis.
// Nothing changes when holder draws nothing the camera sees.
void FitInView(const engine::Camera& camera, engine::SceneObject& holder, float margin,
               FramedPart part = FramedPart::Whole);

// Whether what holder draws lies inside the view with at least half the margin left on every
// side and fills the framed space within a tenth on its tighter axis: a framed model that moves
// a little (an idle animation) is left alone.
bool Framed(const engine::Camera& camera, engine::SceneObject& holder, float margin,
            FramedPart part = FramedPart::Whole);

}  // namespace screens
