/*
 * Parses JSON sound definitions and renders them to 16-bit PCM. The parser flattens a sound into a
 * list of voices with absolute start times: fields of the sound's own object serve as defaults,
 * layers override them, and notes multiply a layer into several voices. Synthesise then adds each
 * voice into one float buffer, running oscillator, noise, low-pass filter and envelope per frame,
 * and scales the result to samples. The renderer does no range checks of its own and relies on the
 * limits the parser enforces, such as frequencies and durations above 0.
 */
#include "engine/audio/SoundDefinition.h"

#include "engine/core/JsonParse.h"
#include "engine/core/JsonWrite.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>

namespace engine::audio {
namespace {

using Json = nlohmann::ordered_json;

constexpr float kMaxLength = 10;    // seconds a sound may last
constexpr float kMinFade = 0.001f;  // every voice fades in and out at least this long (no clicks)
constexpr float kTwoPi = 6.28318530718f;

// Pairs the spelling used in JSON with its enum value. The order in the tables below is also the
// order in which error messages list the choices.
template <class E>
struct NamedValue {
    std::string_view name;
    E value;
};

constexpr std::array<NamedValue<Waveform>, 5> kWaveforms{{
    {"sine", Waveform::Sine},
    {"square", Waveform::Square},
    {"triangle", Waveform::Triangle},
    {"saw", Waveform::Saw},
    {"noise", Waveform::Noise},
}};
constexpr std::array<NamedValue<SweepCurve>, 4> kCurves{{
    {"linear", SweepCurve::Linear},
    {"exponential", SweepCurve::Exponential},
    {"easeIn", SweepCurve::EaseIn},
    {"easeOut", SweepCurve::EaseOut},
}};

// Keys a layer may hold; the sound's own object may hold them too, as defaults for its layers.
constexpr std::array<std::string_view, 18> kLayerKeys{
    "wave",  "frequency", "endFrequency", "curve",   "duration", "attack",     "decay", "sustain", "release",
    "noise", "duty",      "pan",          "vibrato", "lowpass",  "lowpassEnd", "seed",  "delay",   "notes"};
// "volume" is listed here and not among the layer keys because it means something else in a layer;
// Sound accepts and reads it there separately.
constexpr std::array<std::string_view, 5> kSoundKeys{"sampleRate", "channels", "volume", "arrange", "layers"};

// The words carry their article so that they fit after "found" in a message. Integers and floats
// both end in the default case.
std::string_view KindName(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a flag";
        case Json::value_t::string: return "a text";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        case Json::value_t::discarded: return "nothing";
        default: return "a number";
    }
}

// Reads one definition, stopping at the first fault.
class Parser {
public:
    // error may be null; Fail then reports through its return value alone.
    explicit Parser(std::string* error) : error_(error) {}

    // Unknown keys are refused before any value is read. On a fault, out may be partly filled, and
    // the caller must discard it.
    bool Sound(const Json& root, SoundDefinition& out) {
        if (!root.is_object()) return Fail("", fmt::format("expected an object, found {}", KindName(root)));
        const Json* layers = root.contains("layers") ? &root["layers"] : nullptr;
        for (auto& [key, value] : root.items()) {
            const bool soundKey = std::ranges::find(kSoundKeys, key) != kSoundKeys.end();
            const bool layerKey = std::ranges::find(kLayerKeys, key) != kLayerKeys.end();
            if (!soundKey && !layerKey) return Fail(key, "unknown field");
            // Layer reads these two from the object it is given, not from the defaults, so at the
            // top they would have no effect beside layers.
            if (layers && (key == "delay" || key == "notes"))
                return Fail(key, "belongs in a layer when the sound has layers");
        }
        if (!Int(root, "", "sampleRate", out.sampleRate)) return false;
        if (out.sampleRate != 22050 && out.sampleRate != 44100 && out.sampleRate != 48000)
            return Fail("sampleRate", "must be 22050, 44100 or 48000");
        if (!Int(root, "", "channels", out.channels)) return false;
        if (out.channels != 1 && out.channels != 2) return Fail("channels", "must be 1 or 2");
        if (!Number(root, "", "volume", out.volume, 0, 1)) return false;
        bool sequence = false;
        if (!Arrangement(root, sequence)) return false;

        // Fields of the sound's own object land here and are copied into every layer before that
        // layer's own fields are read.
        Voice defaults;
        if (!VoiceFields(root, "", defaults)) return false;
        // Without layers the sound's object is itself the one layer. Its volume was already read
        // as the sound's gain, so the voice keeps gain 1.
        if (!layers) return Layer(root, "", defaults, 0, out);
        if (!layers->is_array() || layers->empty()) return Fail("layers", "expected a list of at least one layer");
        float cursor = 0;
        for (std::size_t i = 0; i < layers->size(); ++i) {
            const std::string path = fmt::format("layers[{}]", i);
            const Json& layer = (*layers)[i];
            if (!layer.is_object()) return Fail(path, fmt::format("expected an object, found {}", KindName(layer)));
            for (auto& [key, value] : layer.items())
                if (key != "volume" && std::ranges::find(kLayerKeys, key) == kLayerKeys.end())
                    return Fail(path + "." + key, "unknown field");
            Voice voice = defaults;
            // Layers get seeds 7919 apart, so their noise differs: from seed 1, layer 1 starts at
            // 7920. The gap leaves room for the notes, which count up by one. A layer's own "seed"
            // replaces this.
            voice.seed = defaults.seed + static_cast<std::uint32_t>(i) * 7919u;
            if (!VoiceFields(layer, path, voice)) return false;
            // A layer's own gain; the sound's "volume" is the gain of the whole sound.
            if (!Number(layer, path, "volume", voice.volume, 0, 1)) return false;
            const float origin = sequence ? cursor : 0;
            if (!Layer(layer, path, voice, origin, out)) return false;
            // Within a layer the last voice ends last, and Layer adds at least one, so back() is
            // valid. Three notes of 0.12 s from 0 end at 0.36, where the next layer of a sequence
            // begins. The max keeps the cursor from going back when a negative delay makes a layer
            // end before an earlier one.
            cursor = std::max(cursor, out.voices.back().start + out.voices.back().duration);
        }
        if (out.Length() > kMaxLength)
            return Fail("layers", fmt::format("the sound lasts {:.2f} s; at most {} s", out.Length(), kMaxLength));
        return true;
    }

private:
    // A layer becomes one voice, or one voice per note played one after another.
    bool Layer(const Json& obj, const std::string& path, Voice voice, float origin, SoundDefinition& out) {
        float delay = 0;
        if (!Number(obj, path, "delay", delay, -kMaxLength, kMaxLength)) return false;
        // A negative delay lets a layer of a sequence overlap the one before: origin 0.36 with
        // delay -0.1 starts at 0.26.
        voice.start = origin + delay;
        if (voice.start < 0) return Fail(Join(path, "delay"), "starts before the sound begins");
        if (voice.start + voice.duration > kMaxLength)
            return Fail(Join(path, "duration"), fmt::format("the sound would last beyond {} s", kMaxLength));
        if (!obj.contains("notes")) {
            out.voices.push_back(voice);
            return true;
        }
        const Json& notes = obj["notes"];
        const std::string notesPath = Join(path, "notes");
        if (!notes.is_array() || notes.empty()) return Fail(notesPath, "expected a list of at least one note");
        // Each note keeps the layer's sweep as a ratio, not as a fixed end. A sweep from 880 to
        // 220 gives 0.25, so the note A4 slides from 440 to 110. The frequency is at least 1 here,
        // so the division holds.
        const float sweepRatio = voice.endFrequency / voice.frequency;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            Voice note = voice;
            if (!Frequency(notes[i], fmt::format("{}[{}]", notesPath, i), note.frequency)) return false;
            note.endFrequency = note.frequency * sweepRatio;
            // duration is the length of one note, not of the whole run.
            note.start = voice.start + static_cast<float>(i) * voice.duration;
            note.seed = voice.seed + static_cast<std::uint32_t>(i);
            if (note.start + note.duration > kMaxLength)
                return Fail(notesPath, fmt::format("the notes would last beyond {} s", kMaxLength));
            out.voices.push_back(note);
        }
        return true;
    }

    // Overwrites just the fields present in obj; the readers below return true and leave the value
    // alone when a key is absent. That is how a layer inherits what v already holds.
    bool VoiceFields(const Json& obj, const std::string& path, Voice& v) {
        const bool hadEnd = obj.contains("endFrequency");
        if (!Named(obj, path, "wave", kWaveforms, v.wave)) return false;
        if (obj.contains("frequency") && !Frequency(obj["frequency"], Join(path, "frequency"), v.frequency))
            return false;
        if (hadEnd && !Frequency(obj["endFrequency"], Join(path, "endFrequency"), v.endFrequency)) return false;
        // A new frequency without an end means a steady pitch. With a sound sweeping 880 to 220, a
        // layer that sets just 440 stays at 440 instead of sliding to the inherited 220.
        if (!hadEnd && obj.contains("frequency")) v.endFrequency = v.frequency;
        if (!Named(obj, path, "curve", kCurves, v.curve)) return false;
        if (!Number(obj, path, "duration", v.duration, 0.001f, kMaxLength)) return false;
        if (!Number(obj, path, "attack", v.attack, 0, kMaxLength)) return false;
        if (!Number(obj, path, "decay", v.decay, 0, kMaxLength)) return false;
        if (!Number(obj, path, "sustain", v.sustain, 0, 1)) return false;
        if (!Number(obj, path, "release", v.release, 0, kMaxLength)) return false;
        if (!Number(obj, path, "noise", v.noise, 0, 1)) return false;
        if (!Number(obj, path, "duty", v.duty, 0.01f, 0.99f)) return false;
        if (!Number(obj, path, "pan", v.pan, -1, 1)) return false;
        const bool hadLowpassEnd = obj.contains("lowpassEnd");
        if (!Cutoff(obj, path, "lowpass", v.lowpass)) return false;
        if (hadLowpassEnd && !Cutoff(obj, path, "lowpassEnd", v.lowpassEnd)) return false;
        // As with frequency, a new cutoff resets the end, so "lowpass": 0 in a layer switches an
        // inherited filter off completely.
        if (!hadLowpassEnd && obj.contains("lowpass")) v.lowpassEnd = v.lowpass;
        // The cutoff sweeps by the ratio of end to start, which has no meaning when one of them is
        // 0.
        if ((v.lowpass == 0) != (v.lowpassEnd == 0))
            return Fail(Join(path, "lowpassEnd"), "lowpass and lowpassEnd are both 0 or both set");
        if (!Vibrato(obj, path, v)) return false;
        int seed = static_cast<int>(v.seed);
        if (!Int(obj, path, "seed", seed)) return false;
        if (seed < 0) return Fail(Join(path, "seed"), "must be 0 or more");
        v.seed = static_cast<std::uint32_t>(seed);
        return true;
    }

    // Rate and depth are inherited separately: a layer that gives just "depth" keeps the sound's
    // rate.
    bool Vibrato(const Json& obj, const std::string& path, Voice& v) {
        if (!obj.contains("vibrato")) return true;
        const Json& vib = obj["vibrato"];
        const std::string vibPath = Join(path, "vibrato");
        if (!vib.is_object()) return Fail(vibPath, fmt::format("expected an object, found {}", KindName(vib)));
        for (auto& [key, value] : vib.items())
            if (key != "rate" && key != "depth") return Fail(vibPath + "." + key, "unknown field");
        return Number(vib, vibPath, "rate", v.vibratoRate, 0, 50) &&
               Number(vib, vibPath, "depth", v.vibratoDepth, 0, 12);
    }

    bool Arrangement(const Json& root, bool& sequence) {
        if (!root.contains("arrange")) return true;
        const Json& a = root["arrange"];
        // A value that is not a string compares unequal to both words and so ends in the same
        // error.
        if (a == "sequence") sequence = true;
        else if (a != "together") return Fail("arrange", "must be \"together\" or \"sequence\"");
        return true;
    }

    bool Frequency(const Json& value, const std::string& path, float& out) {
        if (value.is_string()) {
            // Note names need no range check: the lowest, Cb0, is about 15.4 Hz and the highest,
            // B#9, about 16744 Hz.
            const auto f = NoteFrequency(value.get<std::string>());
            if (!f)
                return Fail(
                    path, fmt::format("\"{}\" is not a note name such as \"A4\" or \"C#5\"", value.get<std::string>()));
            out = *f;
            return true;
        }
        if (!value.is_number())
            return Fail(path, fmt::format("expected a frequency in Hz or a note name, found {}", KindName(value)));
        const double f = value.get<double>();
        // Written as a negated range so that a NaN would fail as well.
        if (!(f >= 1 && f <= 20000)) return Fail(path, "must lie between 1 and 20000 Hz");
        out = static_cast<float>(f);
        return true;
    }

    bool Cutoff(const Json& obj, const std::string& path, std::string_view key, float& out) {
        if (!Number(obj, path, key, out, 0, 20000)) return false;
        // Number has already limited the value to 0..20000; this closes the gap between off and
        // 20, so 10 is refused.
        if (out != 0 && out < 20) return Fail(Join(path, key), "must be 0 (off) or between 20 and 20000 Hz");
        return true;
    }

    // Both limits are inclusive. out keeps its value when the key is absent or the check fails.
    bool Number(const Json& obj, const std::string& path, std::string_view key, float& out, float lo, float hi) {
        const auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_number()) return Fail(Join(path, key), fmt::format("expected a number, found {}", KindName(*it)));
        const double v = it->get<double>();
        if (!(v >= lo && v <= hi)) return Fail(Join(path, key), fmt::format("must lie between {} and {}", lo, hi));
        out = static_cast<float>(v);
        return true;
    }

    bool Int(const Json& obj, const std::string& path, std::string_view key, int& out) {
        const auto it = obj.find(key);
        if (it == obj.end()) return true;
        // Goes by the JSON type, so 44100.0 is refused although its value is whole.
        if (!it->is_number_integer())
            return Fail(Join(path, key), fmt::format("expected a whole number, found {}", KindName(*it)));
        // Read in 64 bits so that 3000000000 is reported as out of range instead of wrapping in an
        // int.
        const auto v = it->get<long long>();
        if (v < -2147483647LL || v > 2147483647LL) return Fail(Join(path, key), "out of range");
        out = static_cast<int>(v);
        return true;
    }

    // Matches the exact spelling, case included. A value that is not a string falls through to the
    // same message as an unknown word.
    template <class E, std::size_t N>
    bool Named(const Json& obj, const std::string& path, std::string_view key,
               const std::array<NamedValue<E>, N>& names, E& out) {
        const auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (it->is_string()) {
            const std::string text = it->get<std::string>();
            for (const auto& n : names)
                if (n.name == text) {
                    out = n.value;
                    return true;
                }
        }
        std::string expected;
        // Builds a list such as "linear", "exponential", "easeIn" or "easeOut", with "or" before
        // the last.
        for (std::size_t i = 0; i < N; ++i)
            expected += fmt::format("{}\"{}\"", i == 0 ? "" : (i + 1 == N ? " or " : ", "), names[i].name);
        return Fail(Join(path, key), fmt::format("{} is not one of {}", json::Dump(*it), expected));
    }

    // An empty path stands for the sound's own object, giving "frequency" there and
    // "layers[2].frequency" in a layer.
    static std::string Join(const std::string& path, std::string_view key) {
        return path.empty() ? std::string(key) : path + "." + std::string(key);
    }

    // Returns false so that a check can record its message and leave in one statement.
    bool Fail(std::string_view path, std::string_view what) {
        if (error_) *error_ = path.empty() ? std::string(what) : fmt::format("{}: {}", path, what);
        return false;
    }

    std::string* error_;
};

// Maps elapsed time to distance covered, both 0..1. Halfway through, EaseIn has covered 0.25 and
// EaseOut 0.75. SweepValue handles Exponential before calling this.
float SweepFraction(SweepCurve curve, float u) {
    switch (curve) {
        case SweepCurve::Linear: return u;
        case SweepCurve::EaseIn: return u * u;
        case SweepCurve::EaseOut: return 1 - (1 - u) * (1 - u);
        case SweepCurve::Exponential: break;
    }
    return u;
}

// The exponential curve covers equal musical intervals in equal times: 880 to 220 passes 440 at
// the midpoint, where linear passes 550. It needs from and to above 0.
float SweepValue(SweepCurve curve, float from, float to, float u) {
    if (curve == SweepCurve::Exponential) return from * std::pow(to / from, u);
    return from + (to - from) * SweepFraction(curve, u);
}

// Attack, decay and release fit inside the voice; each fades at least kMinFade.
struct Envelope {
    float attack, decay, sustain, release, duration;

    explicit Envelope(const Voice& v) : sustain(v.sustain), duration(v.duration) {
        attack = std::max(v.attack, kMinFade);
        decay = v.decay;
        release = std::max(v.release, kMinFade);
        // Phases too long for the voice shrink in proportion. Attack 0.005, decay 0.05 and release
        // 0.1 total 0.155; in a voice of 0.0775 s each is halved, so the release still ends with
        // the voice.
        const float total = attack + decay + release;
        if (total > duration) {
            const float k = duration / total;
            attack *= k;
            decay *= k;
            release *= k;
        }
    }

    // The branch order avoids dividing by a zero decay, as the second test then cannot pass. With
    // the default voice, the release starts at 0.15 s and the level at 0.2 s is 0.7 * 0.05 / 0.1 =
    // 0.35.
    float At(float t) const {
        if (t < 0 || t >= duration) return 0;
        const float releaseStart = duration - release;
        float level;
        if (t < attack) level = t / attack;
        else if (t < attack + decay) level = 1 + (sustain - 1) * (t - attack) / decay;
        else level = sustain;
        // When phases were scaled to fit, rounding may start the release just before the decay
        // ends; the min stops the level from beginning above sustain.
        if (t >= releaseStart) level = std::min(level, sustain) * (duration - t) / release;
        return level;
    }
};

// A small deterministic noise stream in [-1, 1], independent of the engine's random source.
struct NoiseStream {
    std::uint32_t state;
    // The multiplication spreads neighbouring seeds apart. A state of 0 must be replaced, because
    // the shifts and XORs in Next would return 0 forever.
    explicit NoiseStream(std::uint32_t seed) : state(seed * 2654435761u + 0x9E3779B9u) {
        if (state == 0) state = 0x6D2B79F5u;
    }
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The state runs from 1 to the largest 32-bit value, so the quotient spans 0 to 2 before 1
        // is taken off.
        return static_cast<float>(state) / 2147483647.5f - 1.f;
    }
};

// phase is the position within one period and must lie in [0, 1). The triangle rises from -1 at 0
// to 1 at 0.5 and falls back. The noise wave ignores phase and draws from the voice's stream.
float Oscillator(Waveform wave, float phase, float duty, NoiseStream& noise) {
    switch (wave) {
        case Waveform::Sine: return std::sin(kTwoPi * phase);
        case Waveform::Square: return phase < duty ? 1.f : -1.f;
        case Waveform::Triangle: return phase < 0.5f ? 4 * phase - 1 : 3 - 4 * phase;
        case Waveform::Saw: return 2 * phase - 1;
        case Waveform::Noise: return noise.Next();
    }
    return 0;
}

// Adds the voice to what mix already holds, so voices overlap freely. mix must already have the
// size of the whole sound.
void RenderVoice(const Voice& v, int sampleRate, int channels, std::vector<float>& mix) {
    const Envelope envelope(v);
    NoiseStream noise(v.seed);
    const float rate = static_cast<float>(sampleRate);
    const std::size_t frames = mix.size() / static_cast<std::size_t>(channels);
    const auto first = static_cast<std::size_t>(std::lround(v.start * rate));
    const auto count = static_cast<std::size_t>(std::lround(v.duration * rate));
    // Panning lowers the far side alone: 0 leaves both at 1, and 0.5 gives left 0.5 and right 1.
    // Mono sounds ignore it.
    const float left = std::min(1.f, 1 - v.pan);
    const float right = std::min(1.f, 1 + v.pan);
    float phase = 0;
    float filtered[2] = {0, 0};
    // Start and length are rounded separately and may reach a frame past the end. A voice starting
    // at frame 0.5 and lasting 0.5 rounds to 1 + 1, while the total rounds to 1; the second test
    // stops it there.
    for (std::size_t i = 0; i < count && first + i < frames; ++i) {
        const float t = static_cast<float>(i) / rate;
        const float u = t / v.duration;
        float f = SweepValue(v.curve, v.frequency, v.endFrequency, u);
        // Depth is in semitones either way: 12 swings the pitch between half and double.
        if (v.vibratoDepth > 0) f *= std::exp2(v.vibratoDepth / 12 * std::sin(kTwoPi * v.vibratoRate * t));
        float s = Oscillator(v.wave, phase, v.duty, noise);
        // Crossfades rather than adds, so the mix stays within -1..1.
        if (v.noise > 0) s = s * (1 - v.noise) + noise.Next() * v.noise;
        if (v.lowpass > 0) {
            // The cutoff sweeps exponentially whatever the voice's curve, and is held below half
            // the sample rate: at 22050 Hz, a cutoff of 20000 becomes 9922.5.
            const float cutoff =
                std::min(SweepValue(SweepCurve::Exponential, v.lowpass, v.lowpassEnd, u), rate * 0.45f);
            const float alpha = 1 - std::exp(-kTwoPi * cutoff / rate);
            // Two one-pole stages in a row. filtered carries over from frame to frame, so it must
            // live outside the loop.
            filtered[0] += alpha * (s - filtered[0]);
            filtered[1] += alpha * (filtered[0] - filtered[1]);
            s = filtered[1];
        }
        s *= envelope.At(t) * v.volume;
        // Phase is accumulated instead of computed from t, so a changing frequency bends the wave
        // without jumps. Taking off the floor keeps it in [0, 1), even when a step exceeds a whole
        // period.
        phase += f / rate;
        phase -= std::floor(phase);
        const std::size_t at = (first + i) * static_cast<std::size_t>(channels);
        if (channels == 1) mix[at] += s;
        else {
            mix[at] += s * left;
            mix[at + 1] += s * right;
        }
    }
}

}  // namespace

float SoundDefinition::Length() const {
    float end = 0;
    for (const Voice& v : voices) end = std::max(end, v.start + v.duration);
    return end;
}

// Synthesise sizes its buffer with this, and a clip reports it before its samples exist, so both
// must use the same rounding. 0.15 s at 44100 Hz is 6615 frames.
int SoundDefinition::FrameCount() const {
    return static_cast<int>(std::lround(Length() * static_cast<float>(sampleRate)));
}

std::optional<SoundDefinition> ParseSoundDefinition(std::string_view text, std::string* error) {
    Json root;
    if (!engine::json::Parse(text, root, error)) return std::nullopt;
    SoundDefinition definition;
    Parser parser(error);
    if (!parser.Sound(root, definition)) return std::nullopt;
    return definition;
}

std::vector<std::int16_t> Synthesise(const SoundDefinition& definition) {
    const auto channels = static_cast<std::size_t>(definition.channels);
    std::vector<float> mix(static_cast<std::size_t>(definition.FrameCount()) * channels, 0.f);
    for (const Voice& v : definition.voices) RenderVoice(v, definition.sampleRate, definition.channels, mix);

    float peak = 0;
    for (float s : mix) peak = std::max(peak, std::abs(s));
    // Layers that add up beyond full scale are brought back under it rather than clipped.
    const float gain = definition.volume * (peak > 1 ? 1 / peak : 1.f);
    std::vector<std::int16_t> pcm(mix.size());
    // The clamp catches rounding just past full scale. Scaling by 32767 maps -1 to -32767, so both
    // signs fit in 16 bits.
    for (std::size_t i = 0; i < mix.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(mix[i] * gain, -1.f, 1.f) * 32767.f));
    return pcm;
}

std::optional<float> NoteFrequency(std::string_view name) {
    // Semitones above C, where each octave number begins; that is why A and B come out at 9 and
    // 11.
    static constexpr std::array<int, 7> kSemitone{9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return std::nullopt;
    int semitone = kSemitone[static_cast<std::size_t>(name[0] - 'A')];
    std::size_t i = 1;
    // An accidental may cross the octave: Cb4 has semitone -1 and becomes note 59, the same as B3.
    // The length check above makes name[1] readable.
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        --semitone;
        ++i;
    }
    // Exactly one digit must remain, so "C10" is refused. For "C#" the length test fails first,
    // and name[i] is not read past the end.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return std::nullopt;
    const int octave = name[i] - '0';
    // A4 comes out as 69, the reference for 440 Hz. Eb3 is 4 * 12 + 3 = 51, 18 semitones lower,
    // about 155.6 Hz.
    const int midi = (octave + 1) * 12 + semitone;
    return 440.f * std::exp2(static_cast<float>(midi - 69) / 12.f);
}

}  // namespace engine::audio
