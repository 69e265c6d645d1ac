/*
 * Sends clips to a mixer and keeps a log of the latest requests. All calls share one static state
 * whose mixer is never null: a silent one serves before Init, after Shutdown and when no device
 * opens, so callers needn't check. Master volume and play log belong to that state rather than to
 * the mixer, and so outlast Init and Shutdown.
 */
#include "engine/audio/Audio.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

class SilentMixer final : public audio::Mixer {
public:
    std::string_view Driver() const override { return "silent"; }
    bool PlaysSamples() const override { return false; }
    void Play(const AudioClip&, float) override {}
    void SetMasterVolume(float) override {}
};

struct AudioState {
    std::unique_ptr<audio::Mixer> mixer = std::make_unique<SilentMixer>();
    bool initialised = false;
    float masterVolume = 1;
    bool paused = false;
    std::array<PlayRecord, Audio::kPlayedLogCapacity> played{};
    long long playCount = 0;
};

AudioState& State() {
    static AudioState state;
    return state;
}

}  // namespace

void Audio::Init(Mode mode) {
    AudioState& s = State();
    // A second Init closes the old device first, which also clears what clips had prepared for it.
    if (s.initialised) Shutdown();
    std::unique_ptr<audio::Mixer> mixer;
    if (mode == Mode::Window) mixer = audio::OpenSdlMixer();
    if (!mixer) {
        if (mode == Mode::Window) log::Warning("Audio: no audio device could be opened; sound is silent");
        mixer = std::make_unique<SilentMixer>();
    }
    s.mixer = std::move(mixer);
    // A volume set before Init, or under an earlier mixer, carries over to the new one.
    s.mixer->SetMasterVolume(s.masterVolume);
    s.initialised = true;
}

void Audio::Shutdown() {
    AudioState& s = State();
    // Mixer copies of the clips belong to the device being closed.
    audio::Clips::ForEach([](const AudioClip& clip) { clip.SetPrepared(nullptr); });
    s.mixer = std::make_unique<SilentMixer>();
    s.initialised = false;
}

bool Audio::IsInitialised() { return State().initialised; }
std::string_view Audio::DriverName() { return State().mixer->Driver(); }
bool Audio::PlaysSamples() { return State().mixer->PlaysSamples(); }

void Audio::SetPaused(bool paused) {
    AudioState& s = State();
    // The mixer hears only of real changes.
    if (s.paused == paused) return;
    s.paused = paused;
    s.mixer->SetPaused(paused);
}

bool Audio::Paused() { return State().paused; }

void Audio::SetMasterVolume(float volume) {
    AudioState& s = State();
    s.masterVolume = std::clamp(volume, 0.f, 1.f);
    s.mixer->SetMasterVolume(s.masterVolume);
}

float Audio::MasterVolume() { return State().masterVolume; }

// A null clip is ignored and not counted. Anything else is logged with the volume as asked for,
// even while paused or silent; only the value given to the mixer is clamped. The log holds the
// bare clip pointer and doesn't keep the clip alive.
void Audio::Play(const AudioClip* clip, float volume) {
    if (!clip) return;
    AudioState& s = State();
    // The log is a ring: once full, each play overwrites the oldest record.
    PlayRecord& r = s.played[static_cast<std::size_t>(s.playCount) % kPlayedLogCapacity];
    r.clip = clip;
    r.volume = volume;
    r.masterVolume = s.masterVolume;
    if (World::HasCurrent()) {
        const Clock& clock = World::Current().GetClock();
        r.time = clock.realTime;
        r.frame = clock.frameCount;
    } else {
        r.time = 0;
        r.frame = 0;
    }
    ++s.playCount;
    if (!s.paused) s.mixer->Play(*clip, std::clamp(volume, 0.f, 1.f));
}

std::vector<PlayRecord> Audio::PlayedLog() {
    const AudioState& s = State();
    const auto count = static_cast<std::size_t>(s.playCount);
    const std::size_t kept = std::min(count, kPlayedLogCapacity);
    std::vector<PlayRecord> out;
    out.reserve(kept);
    // Runs from oldest to newest. Were the capacity 4, after 6 plays i would go from 2 to 5 and
    // read slots 2, 3, 0, 1.
    for (std::size_t i = count - kept; i < count; ++i) out.push_back(s.played[i % kPlayedLogCapacity]);
    return out;
}

long long Audio::PlayCount() { return State().playCount; }

void Audio::ClearPlayedLog() {
    AudioState& s = State();
    s.played.fill({});
    // Also restarts the ring at slot 0 and PlayCount at 0.
    s.playCount = 0;
}

}  // namespace engine
