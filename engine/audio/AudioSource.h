#pragma once
// Plays clips as one-shots; plays overlap and need no source of their own.
#include "engine/audio/Audio.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
    TWINRUN_COMPONENT("AudioSource")
public:
    void Reflect(Reflector& r) override;

    float Volume() const { return volume_; }
    void SetVolume(float volume) { volume_ = volume; }

    // Plays clip once at volume × volumeScale (the master volume applies on top).
    void PlayOneShot(const AudioClip* clip, float volumeScale = 1);

private:
    float volume_ = 1;
};

}  // namespace engine
