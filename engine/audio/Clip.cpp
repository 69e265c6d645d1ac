/*
 * Turns sound definitions into cached clips whose samples are made at most once. Load answers from
 * one shared cache, or else reads and parses the JSON and stores a clip that holds just the parsed
 * definition. If the mixer plays samples, it also starts a task that calls Samples() early; that
 * task and any reader meet at the clip's once_flag, so the first does the work and the other
 * waits. FromText bypasses the cache and synthesises on the spot.
 */
#include "engine/audio/Clip.h"

#include "engine/audio/Audio.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"

namespace engine {

// Members initialise in declaration order, so frameCount_ reads samples before samples_ takes
// them. channels must not be 0.
AudioClip::AudioClip(std::string path, int sampleRate, int channels, std::vector<std::int16_t> samples)
    : path_(std::move(path)),
      sampleRate_(sampleRate),
      channels_(channels),
      frameCount_(static_cast<int>(samples.size()) / channels),
      samples_(std::move(samples)) {}

// The frame count is taken before the definition is moved away, so the length is known without
// synthesising.
AudioClip::AudioClip(std::string path, audio::SoundDefinition definition)
    : path_(std::move(path)),
      sampleRate_(definition.sampleRate),
      channels_(definition.channels),
      frameCount_(definition.FrameCount()),
      pending_(std::make_unique<audio::SoundDefinition>(std::move(definition))) {}

std::span<const std::int16_t> AudioClip::Samples() const {
    std::call_once(synthesised_, [this] {
        // Clips built from ready samples have no definition to synthesise.
        if (!pending_) return;
        samples_ = audio::Synthesise(*pending_);
        pending_.reset();
    });
    return samples_;
}

namespace audio {
namespace {

// A few milliseconds a clip, which a level's start would otherwise wait for.
void SynthesiseAside(std::vector<std::future<void>>& synthesising, const AudioClip& clip) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    (void)synthesising;
    clip.Samples();
#else
    // The task holds a reference, so the clip must outlive it.
    synthesising.push_back(std::async(std::launch::async, [&clip] { clip.Samples(); }));
#endif
}

}  // namespace

Clips::Cache& Clips::State() {
    static Cache cache;
    return cache;
}

const AudioClip* Clips::Load(std::string_view path) {
    Cache& cache = State();
    if (auto it = cache.clips.find(path); it != cache.clips.end()) return it->second.get();

    const auto file = content::ResourceFile(path, "json");
    const auto text = content::ReadText(file);
    // A failed path is not cached as a clip: each later Load reads the file again, silently.
    const bool firstFault = !cache.reported.contains(path);
    if (!text) {
        if (firstFault) log::Warning("No sound definition {}", file.string());
        cache.reported.emplace(path);
        return nullptr;
    }
    std::string error;
    auto definition = ParseSoundDefinition(*text, &error);
    if (!definition) {
        if (firstFault) log::Error("{}: {}", file.string(), error);
        cache.reported.emplace(path);
        return nullptr;
    }
    // A silent mixer never reads the samples: they are made only if something asks for them.
    auto clip = std::make_unique<AudioClip>(std::string(path), std::move(*definition));
    if (Audio::PlaysSamples()) SynthesiseAside(cache.synthesising, *clip);
    // The clip stays at this address when its owner moves into the map.
    const AudioClip* raw = clip.get();
    cache.clips.emplace(std::string(path), std::move(clip));
    return raw;
}

std::unique_ptr<AudioClip> Clips::FromText(std::string path, std::string_view text, std::string* error) {
    const auto definition = ParseSoundDefinition(text, error);
    if (!definition) return nullptr;
    return std::make_unique<AudioClip>(std::move(path), definition->sampleRate, definition->channels,
                                       Synthesise(*definition));
}

void Clips::Clear() {
    // Tasks end first because they still use the clips.
    State().synthesising.clear();  // waits for each
    Audio::ClearPlayedLog();
    State().clips.clear();
    State().reported.clear();
}

std::size_t Clips::Count() { return State().clips.size(); }

void Clips::ForEach(void (*fn)(const AudioClip&)) {
    for (auto& [path, clip] : State().clips) fn(*clip);
}

}  // namespace audio
}  // namespace engine
