/*
 * Adds AudioSource to the shared component registry.
 */
#include "engine/audio/Register.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"

namespace engine {

void RegisterAudioComponents() { ComponentRegistry::Instance().Add<AudioSource>(); }

}  // namespace engine
