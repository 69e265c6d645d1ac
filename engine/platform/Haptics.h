#pragma once
// The haptics stand-in: four kinds of feedback, always counted, felt as a rumble when SDL offers
// a haptic device or a game controller that rumbles.
#include <array>
#include <cstdint>
#include <string_view>

namespace engine {

enum class HapticKind : std::uint8_t { Selection, Success, Failure, LightImpact };
inline constexpr int kHapticKindCount = 4;
std::string_view HapticKindName(HapticKind kind);

class Haptics {
public:
    static void Selection() { Play(HapticKind::Selection); }
    static void Success() { Play(HapticKind::Success); }
    static void Failure() { Play(HapticKind::Failure); }
    static void LightImpact() { Play(HapticKind::LightImpact); }
    static void Play(HapticKind kind);

    static int Count(HapticKind kind);
    static int TotalCount();
    static void ResetCounts();

    // Looks for a rumbling device (window runs); false when there is none, and feedback is only counted.
    static bool OpenDevice();
    static void CloseDevice();
    static bool HasDevice();
};

}  // namespace engine
