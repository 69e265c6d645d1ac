#pragma once

namespace engine {

// Registers the audio layer's component types.
void RegisterAudioComponents();

}  // namespace engine
