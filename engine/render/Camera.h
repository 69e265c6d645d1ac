#pragma once
// A view into the world: perspective projection from its object's pose (looking along +z),
// drawn to the screen or into an off-screen target, in order of depth.
//
// Screen points are pixels with the origin at the bottom-left of the camera's view, x right,
// y up; a screen point's z is the distance in front of the camera along its forward axis.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/render/Texture.h"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

class World;

struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class ClearFlags { SolidColor, DepthOnly, Nothing };

inline std::span<const std::string_view> EnumNames(ClearFlags) {
    static constexpr std::string_view kNames[] = {"SolidColor", "DepthOnly", "Nothing"};
    return kNames;
}

class Camera final : public Component {
    TWINRUN_COMPONENT("Camera")
public:
    void Reflect(Reflector& r) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The camera tagged "MainCamera" that is active and enabled, else the first active camera;
    // nothing when there is none.
    static Camera* Main(World& world);
    static Camera* Main();
    // Active cameras of a world in drawing order (lower depth first, then the order they became
    // active).
    static void AllCameras(World& world, std::vector<Camera*>& out);

    float FieldOfView() const { return fieldOfView_; }  // vertical, degrees
    void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
    float NearClipPlane() const { return nearClipPlane_; }
    void SetNearClipPlane(float d) { nearClipPlane_ = d; }
    float FarClipPlane() const { return farClipPlane_; }
    void SetFarClipPlane(float d) { farClipPlane_ = d; }
    engine::ClearFlags ClearFlags() const { return clearFlags_; }
    void SetClearFlags(engine::ClearFlags flags) { clearFlags_ = flags; }
    Color BackgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(Color c) { backgroundColor_ = c; }
    float Depth() const { return depth_; }
    void SetDepth(float depth) { depth_ = depth; }
    // Layers drawn: bit n for layer n.
    int CullingMask() const { return cullingMask_; }
    void SetCullingMask(int mask) { cullingMask_ = mask; }
    bool Draws(int layer) const {
        return layer >= 0 && layer < 32 && (static_cast<unsigned>(cullingMask_) >> layer) & 1u;
    }

    // Off-screen drawing: with a target the camera draws into it instead of the screen.
    const std::shared_ptr<RenderTarget>& TargetTexture() const;
    void SetTargetTexture(std::shared_ptr<RenderTarget> target);
    // With depth-texture rendering on, the renderer also draws the view's depth (near black to
    // far white) into DepthTexture(), sized like the view.
    bool DepthTextureEnabled() const { return depthTextureEnabled_; }
    void SetDepthTextureEnabled(bool enabled);
    const std::shared_ptr<RenderTarget>& DepthTexture() const { return depthTexture_; }

    // The size in pixels of what it draws to: its target, or the screen.
    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;

    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // From the near plane through the screen point.
    Ray ScreenPointToRay(Vec3 screen) const;
    // 0..1 across the view, origin bottom-left.
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;

private:
    // A view point (metres across and up at distance z) in world space.
    Vec3 ViewToWorld(Vec3 view) const;

    float fieldOfView_ = 60;
    float nearClipPlane_ = 0.3f;
    float farClipPlane_ = 1000;
    engine::ClearFlags clearFlags_ = engine::ClearFlags::SolidColor;
    Color backgroundColor_{0.19f, 0.30f, 0.47f, 1};
    float depth_ = 0;
    int cullingMask_ = -1;
    int targetWidth_ = 0;  // scene files ask for an off-screen target by size
    int targetHeight_ = 0;
    bool depthTextureEnabled_ = false;
    mutable std::shared_ptr<RenderTarget> target_;
    std::shared_ptr<RenderTarget> depthTexture_;
};

}  // namespace engine
