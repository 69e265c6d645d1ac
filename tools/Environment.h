#pragma once
// Scene presets of the rendered look: fog, an optional reference camera and light; the custom
// cursor; depth rendering of a camera.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"

namespace tools {

class EnvironmentSettings : public engine::Component {
    TWINRUN_COMPONENT("EnvironmentSettings")
public:
    bool fog = false;
    engine::Color fogColor{0.5f, 0.5f, 0.5f, 1};
    engine::FogMode fogMode = engine::FogMode::Linear;
    float fogStart = 50;
    float fogEnd = 200;
    float fogDensity = 0.004f;
    bool overrideCanmeraSettings = false;
    engine::Ref<engine::Camera> cameraConfig;
    bool overrideLightSettings = false;
    engine::Ref<engine::Light> lightConfig;

    void Reflect(engine::Reflector& r) override;
    void OnStart() override;

    void ApplyFog();
    // Copies the reference camera among this object's children onto cam (the main camera when null).
    void ApplyCameraSettings(engine::Camera* cam);
    void ApplyLightSettings(engine::Light* light);
};

class CustomCursor : public engine::Component {
    TWINRUN_COMPONENT("CustomCursor")
public:
    engine::Ref<engine::SceneObject> customCursor;

    void Reflect(engine::Reflector& r) override { r.Field("customCursor", customCursor); }
    void OnCreate() override;
    void OnFrame() override;
};

class EnableDepth : public engine::Component {
    TWINRUN_COMPONENT("EnableDepth")
public:
    engine::Ref<engine::Camera> cam;

    void Reflect(engine::Reflector& r) override { r.Field("cam", cam); }
    void OnStart() override;
};

}  // namespace tools
