// The window mixer: SDL2_mixer on the default device, or on SDL's dummy driver when none opens.
#include "engine/audio/Audio.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <array>
#include <cstring>
#include <vector>

namespace engine::audio {
namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kChunkFrames = 1024;
constexpr int kVoices = 32;  // one-shots that may overlap before the oldest is cut

// Owns one chunk in the device's format and frees it when the clip drops or replaces its prepared
// copy.
class MixChunk final : public PreparedSound {
public:
    explicit MixChunk(Mix_Chunk* chunk) : chunk_(chunk) {}
    ~MixChunk() override { Mix_FreeChunk(chunk_); }
    Mix_Chunk* Get() const { return chunk_; }

private:
    Mix_Chunk* chunk_;
};

// Writes the low bytes of value, lowest first: 44100 (0xAC44) in 4 bytes becomes 44 AC 00 00.
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The clip as an in-memory WAV file, which SDL2_mixer converts to the device's format.
std::vector<std::uint8_t> WavBytes(const AudioClip& clip) {
    const auto samples = clip.Samples();
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    const auto channels = static_cast<std::uint32_t>(clip.Channels());
    const auto rate = static_cast<std::uint32_t>(clip.SampleRate());
    std::vector<std::uint8_t> wav;
    // The header takes 44 bytes: 12 for RIFF and WAVE, 24 for the format block, 8 before the data.
    wav.reserve(44 + dataBytes);
    for (char c : std::string_view("RIFF")) wav.push_back(static_cast<std::uint8_t>(c));
    // This size leaves out the 8 bytes up to and including itself, hence 36 rather than 44.
    PutLe(wav, 36 + dataBytes, 4);
    for (char c : std::string_view("WAVEfmt ")) wav.push_back(static_cast<std::uint8_t>(c));
    PutLe(wav, 16, 4);
    PutLe(wav, 1, 2);  // integer PCM
    PutLe(wav, channels, 2);
    PutLe(wav, rate, 4);
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    PutLe(wav, rate * channels * 2, 4);
    PutLe(wav, channels * 2, 2);
    PutLe(wav, 16, 2);
    for (char c : std::string_view("data")) wav.push_back(static_cast<std::uint8_t>(c));
    PutLe(wav, dataBytes, 4);
    for (std::int16_t s : samples) PutLe(wav, static_cast<std::uint16_t>(s), 2);
    return wav;
}

bool OpenMixer() { return Mix_OpenAudio(kRate, AUDIO_S16SYS, kChannels, kChunkFrames) == 0; }

class SdlMixer final : public Mixer {
public:
    // The device must be open already. The driver name may be null, which a std::string cannot be
    // built from.
    SdlMixer() : driver_(SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "unknown") {
        Mix_AllocateChannels(kVoices);
    }
    // Undoes OpenSdlMixer in reverse order, including the audio subsystem it started.
    ~SdlMixer() override {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::string_view Driver() const override { return driver_; }

    void Play(const AudioClip& clip, float volume) override {
        Mix_Chunk* chunk = ChunkOf(clip);
        if (!chunk) return;
        const int channel = FreeChannel();
        // Set before playing, since the channel still has the level of its last sound. 0.8 gives
        // 0.8 * 128 + 0.5 = 102.9, cut to 102.
        Mix_Volume(channel, static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f));
        Mix_PlayChannel(channel, chunk, 0);
    }

    void SetMasterVolume(float volume) override { Mix_MasterVolume(static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f)); }
    void SetPaused(bool paused) override { paused ? Mix_Pause(-1) : Mix_Resume(-1); }

private:
    Mix_Chunk* ChunkOf(const AudioClip& clip) {
        // The cast gives null both for a clip not yet prepared and for a copy of another type;
        // either way a new chunk is made and stored.
        if (auto* prepared = dynamic_cast<MixChunk*>(clip.Prepared())) return prepared->Get();
        const auto wav = WavBytes(clip);
        // The chunk gets its own converted data, so wav need only last through this call. The
        // final 1 makes the loader close the stream.
        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
        if (!chunk) {
            log::Error("Audio: {} could not be prepared for the device: {}", clip.Path(), Mix_GetError());
            return nullptr;
        }
        clip.SetPrepared(std::make_unique<MixChunk>(chunk));
        return chunk;
    }

    // An idle channel, else the one that has played longest (cut to make room).
    int FreeChannel() {
        // The search starts after the channel last handed out. With next_ at 31 and channel 31
        // busy, it wraps to 0; if that is idle, next_ becomes 1.
        for (int i = 0; i < kVoices; ++i) {
            const int channel = (next_ + i) % kVoices;
            if (!Mix_Playing(channel)) {
                next_ = (channel + 1) % kVoices;
                return channel;
            }
        }
        int oldest = Mix_GroupOldest(-1);
        // Sounds may end between the scan and this query, leaving none playing and a negative
        // result.
        if (oldest < 0) oldest = next_;
        Mix_HaltChannel(oldest);
        return oldest;
    }

    std::string driver_;
    int next_ = 0;
};

}  // namespace

// Messages are returned as notes beside the mixer, which stays empty on failure. Each failure
// after the subsystem has started must quit it here, as no SdlMixer exists yet to do so.
OpenedMixer OpenSdlMixer() {
    OpenedMixer opened;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        opened.notes.push_back({LogLevel::Warning, fmt::format("Audio: no audio driver started ({})", SDL_GetError())});
        return opened;
    }
    if (!OpenMixer()) {
        opened.notes.push_back(
            {LogLevel::Info,
             fmt::format("Audio: the default device did not open ({}); using the dummy driver", Mix_GetError())});
        // The driver is swapped under the started subsystem: a hint naming it would be written
        // while the window's thread may read hints.
        if (SDL_AudioInit("dummy") != 0 || !OpenMixer()) {
            opened.notes.push_back(
                {LogLevel::Warning, fmt::format("Audio: the dummy driver did not open either ({})", SDL_GetError())});
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return opened;
        }
    }
    // Made only once a device is open; from here its destructor closes everything.
    opened.mixer = std::make_unique<SdlMixer>();
    return opened;
}

}  // namespace engine::audio
