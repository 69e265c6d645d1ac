#include "engine/audio/Audio.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>

namespace engine {
namespace {

using SteadyClock = std::chrono::steady_clock;

class SilentMixer final : public audio::Mixer {
public:
    std::string_view Driver() const override { return "silent"; }
    bool PlaysSamples() const override { return false; }
    void Play(const AudioClip&, float) override {}
    void SetMasterVolume(float) override {}
};

// A device opening on a thread of its own: the thread writes `opened`, then sets `done`; the
// main thread reads `opened` only once it has seen `done`, or after joining.
struct DeviceOpening {
    audio::OpenedMixer opened;
    std::atomic<bool> done = false;
    std::thread thread;
};

// A play made while the device was opening.
struct HeldPlay {
    const AudioClip* clip = nullptr;
    float volume = 0;
    SteadyClock::time_point at;
};

struct AudioState {
    std::unique_ptr<audio::Mixer> mixer = std::make_unique<SilentMixer>();
    bool initialised = false;
    float masterVolume = 1;
    bool paused = false;
    std::array<PlayRecord, Audio::kPlayedLogCapacity> played{};
    long long playCount = 0;
    audio::MixerOpener opener;
    std::unique_ptr<DeviceOpening> opening;
    std::vector<HeldPlay> held;
};

AudioState& State() {
    static AudioState state;
    return state;
}

audio::OpenedMixer OpenDevice(const audio::MixerOpener& opener) { return opener ? opener() : audio::OpenSdlMixer(); }

void Install(AudioState& s, audio::OpenedMixer opened) {
    for (const LogLine& note : opened.notes) log::Write(note.level, note.text);
    if (!opened.mixer) {
        log::Warning("Audio: no audio device could be opened; sound is silent");
        opened.mixer = std::make_unique<SilentMixer>();
    }
    s.mixer = std::move(opened.mixer);
    s.mixer->SetMasterVolume(s.masterVolume);
}

// Waits for the opening thread; what it opened is the caller's.
audio::OpenedMixer FinishOpening(AudioState& s) {
    s.opening->thread.join();
    audio::OpenedMixer opened = std::move(s.opening->opened);
    s.opening.reset();
    return opened;
}

// The held plays whose clip would still be sounding now go to the mixer; the rest are dropped.
void PlayHeld(AudioState& s) {
    const SteadyClock::time_point now = SteadyClock::now();
    for (const HeldPlay& play : s.held) {
        const auto length = std::chrono::duration<double>(play.clip->Length());
        if (now - play.at < length) s.mixer->Play(*play.clip, play.volume);
    }
    s.held.clear();
}

// The state, with the device taken over if it has opened since last asked.
AudioState& Settled() {
    AudioState& s = State();
    if (s.opening && s.opening->done.load(std::memory_order_acquire)) {
        Install(s, FinishOpening(s));
        log::Info("Audio: sound on {}", s.mixer->Driver());
        if (s.paused) s.mixer->SetPaused(true);
        PlayHeld(s);
    }
    return s;
}

}  // namespace

void Audio::Init(Mode mode) {
    AudioState& s = State();
    if (s.initialised) Shutdown();
    Install(s, mode == Mode::Window ? OpenDevice(s.opener) : audio::OpenedMixer{std::make_unique<SilentMixer>(), {}});
    s.initialised = true;
}

void Audio::StartOpening() {
    AudioState& s = State();
    if (s.initialised) Shutdown();
    s.held.reserve(kHeldPlaysCapacity);
    s.opening = std::make_unique<DeviceOpening>();
    DeviceOpening* opening = s.opening.get();
    opening->thread = std::thread([opening, opener = s.opener] {
        opening->opened = OpenDevice(opener);
        SDL_TLSCleanup();  // SDL's error text for this thread
        opening->done.store(true, std::memory_order_release);
    });
    s.initialised = true;
}

void Audio::Update() { Settled(); }

bool Audio::Opening() { return Settled().opening != nullptr; }

void Audio::Shutdown() {
    AudioState& s = State();
    // A device still opening is waited for, then closed with the rest.
    if (s.opening) {
        audio::OpenedMixer opened = FinishOpening(s);
        for (const LogLine& note : opened.notes) log::Write(note.level, note.text);
    }
    s.held.clear();
    // Mixer copies of the clips belong to the device being closed.
    audio::Clips::ForEach([](const AudioClip& clip) { clip.SetPrepared(nullptr); });
    s.mixer = std::make_unique<SilentMixer>();
    s.initialised = false;
}

void Audio::SetDeviceOpener(audio::MixerOpener opener) { State().opener = std::move(opener); }

bool Audio::IsInitialised() { return State().initialised; }

std::string_view Audio::DriverName() {
    const AudioState& s = Settled();
    return s.opening ? "opening" : s.mixer->Driver();
}

// A device still opening will play them.
bool Audio::PlaysSamples() {
    const AudioState& s = Settled();
    return s.opening || s.mixer->PlaysSamples();
}

void Audio::SetPaused(bool paused) {
    AudioState& s = Settled();
    if (s.paused == paused) return;
    s.paused = paused;
    s.mixer->SetPaused(paused);
    // Held plays would be held by the device too, and stale by the time play resumes.
    if (paused) s.held.clear();
}

bool Audio::Paused() { return State().paused; }

void Audio::SetMasterVolume(float volume) {
    AudioState& s = Settled();
    s.masterVolume = std::clamp(volume, 0.f, 1.f);
    s.mixer->SetMasterVolume(s.masterVolume);
}

float Audio::MasterVolume() { return State().masterVolume; }

void Audio::Play(const AudioClip* clip, float volume) {
    if (!clip) return;
    AudioState& s = Settled();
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
    if (s.paused) return;
    if (!s.opening) return s.mixer->Play(*clip, std::clamp(volume, 0.f, 1.f));
    if (s.held.size() == kHeldPlaysCapacity) s.held.erase(s.held.begin());
    s.held.push_back({clip, std::clamp(volume, 0.f, 1.f), SteadyClock::now()});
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
