#pragma once
// The audio output: a mixer behind one interface, the master volume, and a log of what played.
//
// The window mixer plays through SDL2_mixer (falling back to SDL's dummy driver when no device
// opens); the headless mixer is silent. Both record every play in the played log, which tests
// and the headless run's report read. Before Init, plays go to the silent mixer.
//
//   Audio::Init(Audio::Mode::Window);
//   Audio::SetMasterVolume(0);          // e.g. while a rewarded ad shows
//
// The window opens its device without waiting for it (StartOpening) and takes it over at a frame
// boundary (Update) once it has opened.
#include "engine/audio/Clip.h"
#include "engine/core/Log.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

struct PlayRecord {
    const AudioClip* clip = nullptr;
    float volume = 0;        // as asked by the caller
    float masterVolume = 0;  // the master volume at the time
    double time = 0;         // real seconds of the current world's clock
    long long frame = 0;

    std::string_view Path() const { return clip ? std::string_view(clip->Path()) : std::string_view(); }
};

namespace audio {
// Where the sound goes; Audio owns one.
class Mixer {
public:
    virtual ~Mixer() = default;
    virtual std::string_view Driver() const = 0;
    // Whether Play reads the clip's samples (the silent mixer doesn't).
    virtual bool PlaysSamples() const { return true; }
    // volume is the caller's, clamped to 0..1; the master volume applies on top.
    virtual void Play(const AudioClip& clip, float volume) = 0;
    virtual void SetMasterVolume(float volume) = 0;
    // Holds (or lets go on with) everything playing.
    virtual void SetPaused(bool) {}
};
// What opening a device gave: its mixer (nothing when no device opened) and what there is to say
// about it, for the log on the thread that takes the mixer over (the log is single-threaded).
struct OpenedMixer {
    std::unique_ptr<Mixer> mixer;
    std::vector<LogLine> notes;
};
using MixerOpener = std::function<OpenedMixer()>;
// Opens the default device, else SDL's dummy driver; no mixer when neither opens. It may run on a
// thread of its own while the window runs: it starts and stops SDL's audio only and sets no hint.
OpenedMixer OpenSdlMixer();
}  // namespace audio

class Audio {
public:
    enum class Mode { Window, Headless };
    static constexpr std::size_t kPlayedLogCapacity = 1024;

    static constexpr std::size_t kHeldPlaysCapacity = 32;

    // Window mode never fails: without any device it goes on silently. It waits for the device.
    static void Init(Mode mode);
    // Window mode at once, its device opening on a thread of its own. Until the device is taken
    // over, plays are held (the most recent kHeldPlaysCapacity, none while paused); taking it over
    // plays those that would still be sounding and drops the rest.
    static void StartOpening();
    // Takes the device over once it has opened (the window asks each frame; every call below
    // that reaches the mixer asks too).
    static void Update();
    // Whether the device StartOpening began has yet to be taken over.
    static bool Opening();
    // Waits for a device still opening and closes it.
    static void Shutdown();
    static bool IsInitialised();
    // How window mode opens its device: OpenSdlMixer unless replaced (an empty opener puts it back).
    static void SetDeviceOpener(audio::MixerOpener opener);
    // "silent" for the headless mixer, "opening" until the device is taken over, else the SDL
    // audio driver in use ("alsa", "dummy"...).
    static std::string_view DriverName();
    static bool PlaysSamples();

    // Clamped to 0..1. Kept across Init and Shutdown.
    static void SetMasterVolume(float volume);
    static float MasterVolume();

    // While paused (the window minimised or unfocused) what plays holds and new plays are only
    // logged; resuming lets the held sounds go on.
    static void SetPaused(bool paused);
    static bool Paused();

    // Plays a clip once, overlapping whatever plays. A null clip plays nothing.
    static void Play(const AudioClip* clip, float volume);

    // The most recent plays, oldest first (at most kPlayedLogCapacity), and the count since cleared.
    static std::vector<PlayRecord> PlayedLog();
    static long long PlayCount();
    static void ClearPlayedLog();
};

}  // namespace engine
