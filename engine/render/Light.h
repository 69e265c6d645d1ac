#pragma once
// A directional light: shines along its object's forward axis with a colour and intensity. The
// renderer lights surfaces with the first active light plus the world's ambient light.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class World;

class Light final : public Component {
    TWINRUN_COMPONENT("Light")
public:
    void Reflect(Reflector& r) override;
    void OnActivate() override;
    void OnDeactivate() override;

    engine::Color Color() const { return color_; }
    void SetColor(engine::Color c) { color_ = c; }
    float Intensity() const { return intensity_; }
    void SetIntensity(float intensity) { intensity_ = intensity; }
    // The way the light travels, unit length.
    Vec3 Direction() const;

    // The first active light of a world, or nothing.
    static Light* Main(World& world);
    static Light* Main();

private:
    engine::Color color_{1, 0.96f, 0.84f, 1};
    float intensity_ = 1;
};

}  // namespace engine
