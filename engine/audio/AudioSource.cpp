/*
 * Forwards one-shots to Audio with the source's volume multiplied in, and reflects that volume.
 */
#include "engine/audio/AudioSource.h"

#include "engine/core/Reflect.h"

namespace engine {

void AudioSource::Reflect(Reflector& r) { r.Field("volume", volume_); }

void AudioSource::PlayOneShot(const AudioClip* clip, float volumeScale) { Audio::Play(clip, volume_ * volumeScale); }

}  // namespace engine
