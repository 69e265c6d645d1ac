#pragma once
// Per-world settings of the rendered look: ambient light and fog.
//
//   auto& settings = RenderSettings::Current();
//   settings.fog = true;
//   settings.fogMode = FogMode::Linear;
//   settings.fogStartDistance = 80;
#include "engine/math/Math.h"

#include <span>
#include <string_view>

namespace engine {

class World;

enum class FogMode { Linear, Exponential, ExponentialSquared };

inline std::span<const std::string_view> EnumNames(FogMode) {
    static constexpr std::string_view kNames[] = {"Linear", "Exponential", "ExponentialSquared"};
    return kNames;
}

struct RenderSettings {
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogStartDistance = 0;  // linear: distance from the eye where fog begins
    float fogEndDistance = 300;  // linear: distance where fog hides everything
    float fogDensity = 0.01f;    // exponential modes
    Color ambientLight{0.4f, 0.4f, 0.45f, 1};

    // How much of a surface's own colour is left at a distance from the eye: 1 without fog,
    // down to 0 fully fogged.
    float FogFactor(float distance) const;

    static RenderSettings& Of(World& world);
    static RenderSettings& Current();
};

}  // namespace engine
