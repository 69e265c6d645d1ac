#pragma once
// Sound definitions: small JSON descriptions synthesised to PCM when a clip is loaded.
//
//   { "wave": "sine", "frequency": 880, "endFrequency": 220, "duration": 0.15 }
//   { "arrange": "sequence",
//     "layers": [ { "wave": "triangle", "notes": ["C5", "E5", "G5"], "duration": 0.12 },
//                 { "wave": "sine", "frequency": "C6", "duration": 0.4, "release": 0.3 } ] }
//
// engine/audio/README.md lists every field with its default and range.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::audio {

enum class Waveform : std::uint8_t { Sine, Square, Triangle, Saw, Noise };
enum class SweepCurve : std::uint8_t { Linear, Exponential, EaseIn, EaseOut };

// One tone of a sound, placed at an absolute start time.
struct Voice {
    Waveform wave = Waveform::Sine;
    float start = 0;           // seconds from the beginning of the sound
    float duration = 0.25f;    // seconds, release included
    float frequency = 440;     // Hz at the start of the voice
    float endFrequency = 440;  // Hz at its end
    SweepCurve curve = SweepCurve::Exponential;
    float attack = 0.005f;   // seconds from silence to full level
    float decay = 0.05f;     // seconds from full to sustain level
    float sustain = 0.7f;    // level held until the release, 0..1
    float release = 0.1f;    // seconds from sustain level to silence, ending with the voice
    float noise = 0;         // share of white noise mixed into the tone, 0..1
    float volume = 1;        // 0..1
    float duty = 0.5f;       // high share of a square wave's period
    float pan = 0;           // -1 left .. 1 right (stereo sounds)
    float vibratoRate = 0;   // Hz
    float vibratoDepth = 0;  // semitones
    float lowpass = 0;       // two-pole low-pass cutoff in Hz at the start; 0 for none
    float lowpassEnd = 0;    // cutoff at the end
    std::uint32_t seed = 1;  // noise stream of this voice
};

struct SoundDefinition {
    int sampleRate = 44100;
    int channels = 1;
    float volume = 1;
    std::vector<Voice> voices;

    // Seconds until the last voice ends.
    float Length() const;
    // Frames the synthesised sound holds: Length() × sampleRate, rounded.
    int FrameCount() const;
};

// Reads a definition. On a fault returns nothing and sets error to "line L, column C: what"
// for malformed JSON or "field.path: what" for a bad value.
std::optional<SoundDefinition> ParseSoundDefinition(std::string_view text, std::string* error);

// Interleaved 16-bit samples, FrameCount() × channels of them.
std::vector<std::int16_t> Synthesise(const SoundDefinition& definition);

// Frequency of a note name such as "A4" (440 Hz), "C#5" or "Eb3"; nothing if it is not one.
std::optional<float> NoteFrequency(std::string_view name);

}  // namespace engine::audio
