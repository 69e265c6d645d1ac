/*
 * Enters a camera in its world's RenderWorld while it is active and converts points between world,
 * view, viewport and screen. Each conversion builds on the one below it: screen points are scaled
 * to viewport points, which the field of view and aspect turn into view points. All of them take
 * their size from PixelWidth and PixelHeight, so they follow the off-screen target when there is
 * one and the screen otherwise.
 */
#include "engine/render/Camera.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

void Camera::Reflect(Reflector& r) {
    r.Field("fieldOfView", fieldOfView_);
    r.Field("nearClipPlane", nearClipPlane_);
    r.Field("farClipPlane", farClipPlane_);
    r.Field("clearFlags", clearFlags_);
    r.Field("backgroundColor", backgroundColor_);
    r.Field("depth", depth_);
    r.Field("cullingMask", cullingMask_);
    const int w = targetWidth_, h = targetHeight_;
    r.Field("targetWidth", targetWidth_);
    r.Field("targetHeight", targetHeight_);
    // A new size drops the old target, and TargetTexture makes another when next asked. This comes
    // before the depth texture below, which is sized from that target.
    if (w != targetWidth_ || h != targetHeight_) target_.reset();
    bool depth = depthTextureEnabled_;
    r.Field("depthTexture", depth);
    // Goes through the setter so that the texture is made or released along with the flag.
    SetDepthTextureEnabled(depth);
}

void Camera::OnActivate() { RenderWorld::Of(Owner().GetWorld()).Add(*this); }
void Camera::OnDeactivate() { RenderWorld::Of(Owner().GetWorld()).Remove(*this); }

Camera* Camera::Main(World& world) {
    const auto& cameras = RenderWorld::Of(world).Cameras();
    for (Camera* c : cameras)
        if (c->Owner().CompareTag("MainCamera")) return c;
    return cameras.empty() ? nullptr : cameras.front();
}

Camera* Camera::Main() { return World::HasCurrent() ? Main(World::Current()) : nullptr; }

void Camera::AllCameras(World& world, std::vector<Camera*>& out) {
    const auto& cameras = RenderWorld::Of(world).Cameras();
    // Insertion keeps equal depths in list order without a sort's scratch buffer.
    out.clear();
    for (Camera* c : cameras) {
        // Steps back only past strictly greater depths: cameras A, B and C with depths 1, 0 and 1
        // come out as B, A, C.
        auto at = out.end();
        while (at != out.begin() && (*(at - 1))->depth_ > c->depth_) --at;
        out.insert(at, c);
    }
}

const std::shared_ptr<RenderTarget>& Camera::TargetTexture() const {
    // Made on first use, even from a const method, which is why target_ is mutable. A size of 0
    // means drawing to the screen.
    if (!target_ && targetWidth_ > 0 && targetHeight_ > 0)
        target_ = std::make_shared<RenderTarget>(targetWidth_, targetHeight_);
    return target_;
}

void Camera::SetTargetTexture(std::shared_ptr<RenderTarget> target) {
    target_ = std::move(target);
    // The sizes follow the target. Setting them to 0 for a null target keeps TargetTexture from
    // making a new one.
    targetWidth_ = target_ ? target_->Width() : 0;
    targetHeight_ = target_ ? target_->Height() : 0;
}

void Camera::SetDepthTextureEnabled(bool enabled) {
    depthTextureEnabled_ = enabled;
    if (!enabled) depthTexture_.reset();
    else if (!depthTexture_) depthTexture_ = std::make_shared<RenderTarget>(PixelWidth(), PixelHeight());
}

int Camera::PixelWidth() const {
    const auto& t = TargetTexture();
    return t ? t->Width() : Screen::Width();
}

int Camera::PixelHeight() const {
    const auto& t = TargetTexture();
    return t ? t->Height() : Screen::Height();
}

float Camera::Aspect() const { return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight()); }

Mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // The inverse of the camera's pose: move its position to the origin, then undo its rotation,
    // the conjugate being the inverse of a unit quaternion. For an unrotated camera at z = -10,
    // the world origin gets view z = 10.
    return glm::mat4_cast(glm::conjugate(t.Rotation())) * glm::translate(Mat4(1.f), -t.Position());
}

Mat4 Camera::ProjectionMatrix() const {
    return glm::perspectiveLH_NO(fieldOfView_ * math::kDeg2Rad, Aspect(), nearClipPlane_, farClipPlane_);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    const Vec4 view = ViewMatrix() * Vec4(world, 1);
    const Vec4 clip = ProjectionMatrix() * view;
    const float w = clip.w != 0 ? clip.w : 1e-20f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(PixelWidth()), v.y * static_cast<float>(PixelHeight()), v.z};
}

Vec3 Camera::ViewToWorld(Vec3 view) const {
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * view;
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
    // Half the view's height at distance 1. With a field of view of 60 and z = 10, the half height
    // is about 5.77, so viewport y = 1 lies 5.77 above the axis and y = 0.5 on it.
    const float tanHalf = std::tan(fieldOfView_ * 0.5f * math::kDeg2Rad);
    const float z = viewport.z;
    return ViewToWorld({(viewport.x * 2 - 1) * z * tanHalf * Aspect(), (viewport.y * 2 - 1) * z * tanHalf, z});
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    return ViewportToWorldPoint(
        {screen.x / static_cast<float>(PixelWidth()), screen.y / static_cast<float>(PixelHeight()), screen.z});
}

Ray Camera::ScreenPointToRay(Vec3 screen) const {
    const Vec3 onNear = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane_});
    // Any positive depth gives the same direction from the camera, so 1 is used and the direction
    // does not depend on the near plane.
    const Vec3 atOne = ScreenToWorldPoint({screen.x, screen.y, 1});
    return {onNear, math::Normalize(atOne - GetTransform().Position())};
}

}  // namespace engine
