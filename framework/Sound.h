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
    TWINRUN_COMPONENT(Game::kSoundManager)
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
            const std::string path = std::string(resourceFolder) + "/" + std::string(key);
            const engine::AudioClip* clip = engine::audio::Clips::Load(path);
            if (!clip) {
                engine::log::Error("{} not exist", path);
                return;
            }
            it = dict.emplace(std::string(key), clip).first;
        }
        if (auto* source = sfxAS.Get()) source->PlayOneShot(it->second, volume);
    }

    std::map<std::string, const engine::AudioClip*, std::less<>>& Dict() { return dict; }
    void Serialize() {}

    void Reflect(engine::Reflector& r) override { r.Field("sfxAS", sfxAS); }

private:
    engine::Ref<engine::AudioSource> sfxAS;
    std::map<std::string, const engine::AudioClip*, std::less<>> dict;
};

}  // namespace framework
