#include "engine/audio/Clip.h"

#include "engine/audio/Audio.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"

namespace engine {

AudioClip::AudioClip(std::string path, int sampleRate, int channels, std::vector<std::int16_t> samples)
    : path_(std::move(path)), sampleRate_(sampleRate), channels_(channels), samples_(std::move(samples)) {}

namespace audio {

Clips::Cache& Clips::State() {
    static Cache cache;
    return cache;
}

const AudioClip* Clips::Load(std::string_view path) {
    Cache& cache = State();
    if (auto it = cache.clips.find(path); it != cache.clips.end()) return it->second.get();

    const auto file = content::ResourceFile(path, "json");
    const auto text = content::ReadText(file);
    const bool firstFault = !cache.reported.contains(path);
    if (!text) {
        if (firstFault) log::Warning("No sound definition {}", file.string());
        cache.reported.emplace(path);
        return nullptr;
    }
    std::string error;
    auto clip = FromText(std::string(path), *text, &error);
    if (!clip) {
        if (firstFault) log::Error("{}: {}", file.string(), error);
        cache.reported.emplace(path);
        return nullptr;
    }
    const AudioClip* raw = clip.get();
    cache.clips.emplace(std::string(path), std::move(clip));
    return raw;
}

std::unique_ptr<AudioClip> Clips::FromText(std::string path, std::string_view text, std::string* error) {
    const auto definition = ParseSoundDefinition(text, error);
    if (!definition) return nullptr;
    return std::make_unique<AudioClip>(std::move(path), definition->sampleRate, definition->channels, Synthesise(*definition));
}

void Clips::Clear() {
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
