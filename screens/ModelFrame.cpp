/*
 * Measures how much of a camera's view a model's drawn meshes cover, and scales and moves the
 * model until that area fills the view up to a margin. Extent does the measuring for the rest:
 * ViewportBounds hands out its rectangle, FitInView measures again on each step and also uses its
 * depths, and Framed judges the rectangle against the same Room that the fit aims for. Nothing is
 * kept between calls, so a result holds only for the transforms and camera of that moment.
 */
#include "screens/ModelFrame.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace screens {
namespace {

struct ViewExtent {
    engine::Rect rect;
    float nearest = 0;  // distances in front of the camera
    float farthest = 0;
};

// Mesh bounds corners below the ground are lifted onto it (in root's frame) when only what stands
// above it is framed.
std::optional<ViewExtent> Extent(const engine::Camera& camera, engine::SceneObject& root, FramedPart part) {
    const engine::Mat4& rootToWorld = root.GetTransform().LocalToWorld();
    const engine::Mat4 worldToRoot = glm::inverse(rootToWorld);
    constexpr float kInf = std::numeric_limits<float>::infinity();
    engine::Vec3 lo{kInf, kInf, kInf};
    engine::Vec3 hi{-kInf, -kInf, -kInf};
    bool drawn = false;
    root.VisitDepthFirst(false, [&](engine::SceneObject& object) {
        if (!camera.Draws(object.Layer())) return true;
        for (const auto& component : object.Components()) {
            const auto* renderer = dynamic_cast<const engine::Renderer*>(component.get());
            if (!renderer || !renderer->IsActiveAndEnabled()) continue;
            const engine::Mesh* mesh = renderer->DrawnMesh();
            if (!mesh || mesh->VertexCount() == 0) continue;
            const engine::Bounds local = renderer->LocalBounds();
            const engine::Mat4& toWorld = object.GetTransform().LocalToWorld();
            for (int corner = 0; corner < 8; ++corner) {
                // The three bits of corner pick the signs: 5 (binary 101) gives +x, -y, +z.
                const engine::Vec3 sign{corner & 1 ? 1.f : -1.f, corner & 2 ? 1.f : -1.f, corner & 4 ? 1.f : -1.f};
                engine::Vec3 world{toWorld * engine::Vec4(local.center + sign * local.extents, 1)};
                // Lifting keeps x and z, so a mesh wholly below the ground still counts, flattened
                // to its footprint.
                if (part == FramedPart::AboveGround) {
                    engine::Vec3 inRoot{worldToRoot * engine::Vec4(world, 1)};
                    inRoot.y = std::max(inRoot.y, 0.f);
                    world = engine::Vec3{rootToWorld * engine::Vec4(inRoot, 1)};
                }
                const engine::Vec3 v = camera.WorldToViewportPoint(world);
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
            drawn = true;
        }
        return true;
    });
    // One corner at or behind the near plane voids the whole measurement, since its projection
    // would distort the rectangle.
    if (!drawn || lo.z <= camera.NearClipPlane()) return std::nullopt;
    return ViewExtent{{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}, lo.z, hi.z};
}

// The share of the view left between both margins: 0.1 gives 0.8. The clamp keeps it at 0.1 or
// more, so FitInView can divide by it.
float Room(float margin) { return 1 - 2 * std::clamp(margin, 0.f, 0.45f); }

}  // namespace

std::optional<engine::Rect> ViewportBounds(const engine::Camera& camera, engine::SceneObject& root, FramedPart part) {
    const auto extent = Extent(camera, root, part);
    if (!extent) return std::nullopt;
    return extent->rect;
}

// Perspective makes the projected size grow faster than the scale when the model is deep (its
// near side comes closer), so each step scales by the power the previous steps measured (a
// secant step on the logarithms) until the bounds stop moving.
void FitInView(const engine::Camera& camera, engine::SceneObject& holder, float margin, FramedPart part) {
    constexpr int kSteps = 16;
    constexpr float kSettled = 1e-4f;
    const float room = Room(margin);
    engine::Transform& t = holder.GetTransform();
    float logScale = 0;
    float lastLogScale = 0, lastLogSize = 0;
    bool measured = false;
    for (int step = 0; step < kSteps; ++step) {
        const auto extent = Extent(camera, holder, part);
        if (!extent) return;
        const engine::Rect& r = extent->rect;
        const float size = std::max(r.width, r.height);
        // Written as a negated comparison so that NaN also stops here, before the logarithms and
        // the division.
        if (!(size > 1e-6f) || !std::isfinite(size)) return;
        const float offCentre = std::max(std::abs(r.x + r.width * 0.5f - 0.5f), std::abs(r.y + r.height * 0.5f - 0.5f));
        if (std::abs(size / room - 1) < kSettled && offCentre < kSettled) return;
        float power = 1;
        // For room 0.8, a size of 0.4 first scales by 2; if the size then reads 1.0, power is ln
        // 2.5 / ln 2, about 1.32, and the next scale is about 0.84. A step that barely changed the
        // scale, such as a pure recentring, keeps power 1 instead of dividing by almost zero.
        if (measured && std::abs(logScale - lastLogScale) > 1e-6f)
            power = std::clamp((std::log(size) - lastLogSize) / (logScale - lastLogScale), 0.25f, 4.f);
        const float scale = std::clamp(std::exp(std::log(room / size) / power), 1e-3f, 1e3f);
        lastLogScale = logScale;
        lastLogSize = std::log(size);
        logScale += std::log(scale);
        measured = true;

        const float depth = (extent->nearest + extent->farthest) * 0.5f;
        // Both points share the middle depth, so their difference is a move across the view and
        // not towards the camera.
        const engine::Vec3 centre = camera.ViewportToWorldPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f, depth});
        const engine::Vec3 target = camera.ViewportToWorldPoint({0.5f, 0.5f, depth});
        // Scaling works about the holder's own position, so its offset from the measured centre is
        // scaled too; that lands the centre on target.
        t.SetPosition(target + (t.Position() - centre) * scale);
        t.SetLocalScale(t.LocalScale() * scale);
    }
}

// With margin 0.1, room is 0.8 and edge 0.05: the model must stay within 0.05 to 0.95 and its
// larger side must reach 0.72. With nothing measurable it answers true, as FitInView could not
// improve it.
bool Framed(const engine::Camera& camera, engine::SceneObject& holder, float margin, FramedPart part) {
    const auto bounds = ViewportBounds(camera, holder, part);
    if (!bounds) return true;
    const float room = Room(margin);
    const float edge = (1 - room) * 0.25f;
    const engine::Rect& r = *bounds;
    const bool inside = r.x >= edge && r.y >= edge && r.x + r.width <= 1 - edge && r.y + r.height <= 1 - edge;
    return inside && std::max(r.width, r.height) >= room * 0.9f;
}

}  // namespace screens
