#pragma once
// Sound effects by name, gated by the player's sound setting; clips load once and stay cached.
#include "framework/Profile.h"
#include "framework/Singleton.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/Clip.h"

#include <map>
#include <string>
#include <string_view>

namespace framework {

template <class Game>
class SoundManager : public Singleton<SoundManager<Game>, Game> {
    TWINRUN_COMPONENT(Game::kSoundManager, Singleton<SoundManager<Game>, Game>)
public:
    static constexpr std::string_view resourceFolder = "Sounds";

    void OnCreate() override {
        if (sfxAS) return;
        sfxAS = this->Owner().template GetComponent<engine::AudioSource>();
        if (!sfxAS) sfxAS = this->Owner().template AddComponent<engine::AudioSource>();
    }

    void PlaySFX(std::string_view key, float volume) {
        if (!settings::ReadFlag("SoundOn")) return;
        auto it = Dict().find(key);
        if (it == dict.end()) {
            const engine::AudioClip* clip = engine::audio::Clips::Load(ClipPath(key));
            if (!clip) {
                engine::log::Error("{} not exist", ClipPath(key));
                return;
            }
            it = dict.emplace(std::string(key), clip).first;
        }
        if (auto* source = sfxAS.Get()) source->PlayOneShot(it->second, volume);
    }

    // Loads every effect the game plays (Game::kSounds) into the cache, so play never loads one.
    // Nothing while the sound setting is off; a missing clip is left for PlaySFX to report.
    void Preload() {
        if (!settings::ReadFlag("SoundOn")) return;
        for (std::string_view key : Game::kSounds) {
            if (Dict().contains(key)) continue;
            if (const engine::AudioClip* clip = engine::audio::Clips::Load(ClipPath(key)))
                dict.emplace(std::string(key), clip);
        }
    }

    std::map<std::string, const engine::AudioClip*, std::less<>>& Dict() { return dict; }
    void Serialize() {}

    void Reflect(engine::Reflector& r) override { r.Field("sfxAS", sfxAS); }

private:
    static std::string ClipPath(std::string_view key) { return std::string(resourceFolder) + "/" + std::string(key); }

    engine::Ref<engine::AudioSource> sfxAS;
    std::map<std::string, const engine::AudioClip*, std::less<>> dict;
};

}  // namespace framework
