/*
 * Pushes a scene's look onto the engine's shared state. At start the fog values go to the world's
 * render settings, and the camera values are copied from a reference camera if the override is on.
 * The light is set only when a caller passes one in. Two small components beside it move a cursor
 * object with the pointer and switch on a camera's depth texture.
 */
#include "tools/Environment.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace tools {

void EnvironmentSettings::Reflect(engine::Reflector& r) {
    r.Field("fog", fog);
    r.Field("fogColor", fogColor);
    r.Field("fogMode", fogMode);
    r.Field("fogStart", fogStart);
    r.Field("fogEnd", fogEnd);
    r.Field("fogDensity", fogDensity);
    r.Field("overrideCanmeraSettings", overrideCanmeraSettings);
    r.Field("overrideLightSettings", overrideLightSettings);
}

void EnvironmentSettings::OnStart() {
    ApplyFog();
    ApplyCameraSettings(nullptr);
}

void EnvironmentSettings::ApplyFog() {
    engine::RenderSettings& settings = engine::RenderSettings::Of(Owner().GetWorld());
    settings.fog = fog;
    settings.fogMode = fogMode;
    settings.fogDensity = fogDensity;
    settings.fogStartDistance = fogStart;
    settings.fogEndDistance = fogEnd;
    settings.fogColor = fogColor;
}

void EnvironmentSettings::ApplyCameraSettings(engine::Camera* cam) {
    if (!overrideCanmeraSettings) return;
    // Searches inactive children too, so the reference camera can stay switched off. The lookup
    // replaces whatever the field held before.
    cameraConfig = Owner().GetComponentInChildren<engine::Camera>(true);
    if (!cam) cam = engine::Camera::Main(Owner().GetWorld());
    engine::Camera* config = cameraConfig.Get();
    // The main camera may itself be the child found here; then there is nothing to copy.
    if (!cam || !config || cam == config) return;
    cam->GetTransform().SetPosition(config->GetTransform().Position());
    cam->GetTransform().SetLocalRotation(config->GetTransform().LocalRotation());
    cam->SetClearFlags(config->ClearFlags());
    cam->SetBackgroundColor(config->BackgroundColor());
    cam->SetFieldOfView(config->FieldOfView());
    cam->SetNearClipPlane(config->NearClipPlane());
    cam->SetFarClipPlane(config->FarClipPlane());
}

// Has no fallback as the camera version does: a null light, like a missing reference light, leaves
// everything unchanged.
void EnvironmentSettings::ApplyLightSettings(engine::Light* light) {
    if (!overrideLightSettings || !light) return;
    lightConfig = Owner().GetComponentInChildren<engine::Light>(true);
    engine::Light* config = lightConfig.Get();
    if (!config) return;
    light->GetTransform().SetLocalRotation(config->GetTransform().LocalRotation());
    light->SetColor(config->Color());
    light->SetIntensity(config->Intensity());
}

void CustomCursor::OnCreate() {
    if (auto* cursor = customCursor.Get()) cursor->SetActive(false);
}

void CustomCursor::OnFrame() {
    if (auto* cursor = customCursor.Get()) {
        const engine::Vec2 p = engine::Input::PointerPosition();
        cursor->GetTransform().SetPosition({p.x, p.y, 0});
    }
}

void EnableDepth::OnStart() {
    // A camera already assigned wins; the owner's own is only the fallback.
    if (!cam) cam = Owner().GetComponent<engine::Camera>();
    if (auto* camera = cam.Get()) camera->SetDepthTextureEnabled(true);
}

}  // namespace tools
