#pragma once
// Audio clips: PCM synthesised from a sound definition, loaded once per resource path.
//
//   const AudioClip* pop = audio::Clips::Load("Sounds/pop");   // content/resources/Sounds/pop.json
//   if (pop) source->PlayOneShot(pop, 0.8f);
#include "engine/audio/SoundDefinition.h"

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What a mixer keeps for a clip it has played (a device-format copy of the samples).
class PreparedSound {
public:
    virtual ~PreparedSound() = default;
};

class AudioClip {
public:
    AudioClip(std::string path, int sampleRate, int channels, std::vector<std::int16_t> samples);
    // Synthesised from the definition when its samples are first read.
    AudioClip(std::string path, audio::SoundDefinition definition);

    const std::string& Path() const { return path_; }
    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }
    // Samples are interleaved by channel. Safe from any thread: the first call synthesises them,
    // a call meanwhile waits for it.
    std::span<const std::int16_t> Samples() const;
    int FrameCount() const { return frameCount_; }
    float Length() const { return static_cast<float>(FrameCount()) / static_cast<float>(sampleRate_); }

    // The mixer's copy, made on first play; mixers drop it when they close.
    PreparedSound* Prepared() const { return prepared_.get(); }
    void SetPrepared(std::unique_ptr<PreparedSound> prepared) const { prepared_ = std::move(prepared); }

private:
    std::string path_;
    int sampleRate_;
    int channels_;
    int frameCount_;
    mutable std::vector<std::int16_t> samples_;
    mutable std::unique_ptr<audio::SoundDefinition> pending_;  // until synthesised
    mutable std::once_flag synthesised_;
    mutable std::unique_ptr<PreparedSound> prepared_;
};

namespace audio {

// The clip cache. Clips live until Clear, so pointers to them stay valid across frames.
class Clips {
public:
    // The clip of content/resources/<path>.json, cached; when the mixer plays samples they are
    // synthesised beside the caller, which goes on at once (a play that comes sooner waits for
    // them). Nothing
    // when the file is missing or malformed; each such path is logged once (a malformed file with
    // its file name and the position of the fault).
    static const AudioClip* Load(std::string_view path);
    // A clip from definition text, not cached; nothing (with error set) when it is malformed.
    static std::unique_ptr<AudioClip> FromText(std::string path, std::string_view text, std::string* error);
    // Forgets every clip (and the played log, which refers to them).
    static void Clear();
    static std::size_t Count();
    // Every cached clip, for mixers that release their copies.
    static void ForEach(void (*fn)(const AudioClip&));

private:
    struct Cache {
        std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips;
        std::set<std::string, std::less<>> reported;
        std::vector<std::future<void>> synthesising;  // last: its threads end before the clips go
    };
    static Cache& State();
};

}  // namespace audio
}  // namespace engine
