/*
 * Plays a short rumble for each kind of feedback and counts every request, with or without a
 * device. OpenDevice settles on one output, a haptic device or else a game controller, and Play
 * sends pulses to whichever is held. CloseDevice releases it, while the counts last until
 * ResetCounts.
 */
#include "engine/platform/Haptics.h"

#include "engine/core/Log.h"

#include <SDL.h>

namespace engine {
namespace {

struct Pulse {
    float strength;  // 0..1
    std::uint32_t milliseconds;
};

// Indexed by HapticKind, so rows must follow the enum's order.
constexpr std::array<Pulse, kHapticKindCount> kPulses{{
    {0.3f, 20},   // selection
    {0.6f, 120},  // success
    {0.9f, 250},  // failure
    {0.25f, 30},  // light impact
}};

struct State {
    std::array<int, kHapticKindCount> counts{};
    SDL_Haptic* haptic = nullptr;
    SDL_GameController* controller = nullptr;
    // True while this code holds its SDL subsystem reference, so that each successful init is
    // matched by one quit.
    bool subsystems = false;
};

State& TheState() {
    static State state;
    return state;
}

SDL_Haptic* OpenRumbleHaptic() {
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        // SDL needs rumble initialised before it can be played, so a device qualifies only if that
        // succeeds too; others are closed before trying the next.
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) return h;
        SDL_HapticClose(h);
    }
    return nullptr;
}

SDL_GameController* OpenRumbleController() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        // Indices cover all joysticks, and only those SDL can treat as game controllers can be
        // opened as one.
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (!c) continue;
        if (SDL_GameControllerHasRumble(c) == SDL_TRUE) return c;
        SDL_GameControllerClose(c);
    }
    return nullptr;
}

}  // namespace

std::string_view HapticKindName(HapticKind kind) {
    static constexpr std::array<std::string_view, kHapticKindCount> kNames{"selection", "success", "failure",
                                                                           "light impact"};
    return kNames[static_cast<std::size_t>(kind)];
}

void Haptics::Play(HapticKind kind) {
    State& s = TheState();
    ++s.counts[static_cast<std::size_t>(kind)];
    const Pulse& pulse = kPulses[static_cast<std::size_t>(kind)];
    if (s.haptic) SDL_HapticRumblePlay(s.haptic, pulse.strength, pulse.milliseconds);
    else if (s.controller) {
        // Scales 0..1 to SDL's 16-bit range, truncating: 0.6 gives 39321. Both motors get the same
        // level.
        const auto level = static_cast<Uint16>(pulse.strength * 0xFFFF);
        SDL_GameControllerRumble(s.controller, level, level, pulse.milliseconds);
    }
}

int Haptics::Count(HapticKind kind) { return TheState().counts[static_cast<std::size_t>(kind)]; }

int Haptics::TotalCount() {
    int total = 0;
    for (int c : TheState().counts) total += c;
    return total;
}

void Haptics::ResetCounts() { TheState().counts = {}; }

bool Haptics::OpenDevice() {
    State& s = TheState();
    // Repeated calls keep the device already open.
    if (s.haptic || s.controller) return true;
    if (!s.subsystems) {
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) != 0) {
            log::Info("Haptics: SDL has no haptics here ({}); feedback is only counted", SDL_GetError());
            return false;
        }
        // Stays set even if no device is found below, so a retry searches again without a second
        // init.
        s.subsystems = true;
    }
    s.haptic = OpenRumbleHaptic();
    if (!s.haptic) s.controller = OpenRumbleController();
    if (!s.haptic && !s.controller) log::Info("Haptics: no device rumbles; feedback is only counted");
    return HasDevice();
}

void Haptics::CloseDevice() {
    State& s = TheState();
    // Devices are closed before the subsystems they depend on; with nothing open, the whole call
    // does nothing.
    if (s.haptic) SDL_HapticClose(s.haptic);
    if (s.controller) SDL_GameControllerClose(s.controller);
    s.haptic = nullptr;
    s.controller = nullptr;
    if (s.subsystems) SDL_QuitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER);
    s.subsystems = false;
}

bool Haptics::HasDevice() { return TheState().haptic || TheState().controller; }

}  // namespace engine
