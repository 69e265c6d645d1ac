#pragma once
// Easing curves: map a tween's linear progress (0 to 1) onto the progress of its value.
#include <cstdint>
#include <span>
#include <string_view>

namespace engine::tween {

enum class Ease : std::uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased progress for t in [0, 1]; Back and Elastic leave [0, 1] on the way.
float Evaluate(Ease ease, float t);

// Names as scene files spell them, indexed by value ("Linear", "OutQuad", ...); the reflector
// finds them, so an Ease setting is listed with a plain r.Field("ease", ease).
std::span<const std::string_view> EnumNames(Ease);

}  // namespace engine::tween
