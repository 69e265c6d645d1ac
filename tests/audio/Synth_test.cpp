/*
 * Checks the path from a sound's JSON text to its 16-bit samples. Most tests pass a text through
 * Make, which parses and synthesises it, and then measure the samples instead of comparing them
 * with stored audio. Zero crossings stand in for pitch and brightness, RMS for loudness, both over
 * windows chosen to isolate one part of the sound. The remaining tests call the parser directly to
 * pin its error messages, and the note-name lookup to pin its frequencies.
 */
#include "engine/audio/SoundDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace engine::audio;

namespace {

struct Sound {
    SoundDefinition definition;
    std::vector<std::int16_t> pcm;
};

Sound Make(std::string_view text) {
    std::string error;
    auto def = ParseSoundDefinition(text, &error);
    EXPECT_TRUE(def) << error << " in " << text;
    // EXPECT records the failure but carries on, so a refused text must return an empty Sound here
    // rather than dereference an empty result.
    if (!def) return {};
    return {*def, Synthesise(*def)};
}

// Zero crossings per second over frames [from, to) of a mono sound.
float CrossingRate(const Sound& s, std::size_t from, std::size_t to) {
    int crossings = 0;
    // Zero counts as positive, so silence gives no crossings. Starting at from + 1 keeps both
    // samples of each pair inside the window, which must not be empty because its length is the
    // divisor below.
    for (std::size_t i = from + 1; i < to; ++i) crossings += (s.pcm[i - 1] < 0) != (s.pcm[i] < 0);
    return static_cast<float>(crossings) * static_cast<float>(s.definition.sampleRate) / static_cast<float>(to - from);
}

// Indexes samples, which are frames only in a mono sound. The result is a fraction of full scale:
// a full-scale sine gives about 0.707.
float Rms(const Sound& s, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += double(s.pcm[i]) * s.pcm[i];
    return static_cast<float>(std::sqrt(sum / double(to - from)) / 32767.0);
}

struct LengthCase {
    const char* text;
    int frames;
    int channels;
};

TEST(SoundDefinition, LengthIsDurationTimesRate) {
    // At the default 44100 Hz, 13230 frames are 0.3 s, reached in several ways. In a sequence the
    // lengths add up and a negative delay overlaps them: 0.2 + 0.2 - 0.1. Layers played together
    // last until the latest end: 0.2 + 0.1, or the longer of 0.3 and 0.1. Notes each take the full
    // duration: 3 x 0.1.
    const LengthCase cases[] = {
        {R"({})", 11025, 1},  // the defaults: a 0.25 s sine
        {R"({"duration": 0.5})", 22050, 1},
        {R"({"sampleRate": 48000, "channels": 2, "duration": 0.1, "pan": -0.5})", 4800, 2},
        {R"({"sampleRate": 22050, "wave": "noise", "duration": 1})", 22050, 1},
        {R"({"arrange": "sequence", "layers": [{"duration": 0.1}, {"duration": 0.2}]})", 13230, 1},
        {R"({"arrange": "sequence", "layers": [{"duration": 0.2}, {"duration": 0.2, "delay": -0.1}]})", 13230, 1},
        {R"({"layers": [{"duration": 0.1}, {"duration": 0.1, "delay": 0.2}]})", 13230, 1},
        {R"({"layers": [{"duration": 0.3}, {"duration": 0.1}]})", 13230, 1},
        {R"({"wave": "triangle", "notes": ["C5", "E5", "G5"], "duration": 0.1})", 13230, 1},
        {R"({"arrange": "sequence", "duration": 0.1, "layers": [{"notes": [440, 660]}, {"frequency": "A5"}]})", 13230,
         1},
    };
    for (const auto& c : cases) {
        const Sound s = Make(c.text);
        EXPECT_EQ(s.definition.FrameCount(), c.frames) << c.text;
        EXPECT_EQ(s.definition.channels, c.channels) << c.text;
        // The buffer holds one sample per channel for each frame, so the stereo case has 4800 x 2
        // = 9600 samples.
        EXPECT_EQ(s.pcm.size(), static_cast<std::size_t>(c.frames * c.channels)) << c.text;
    }
}

TEST(SoundDefinition, EveryWaveformStartsAndEndsNearSilenceAndIsAudibleBetween) {
    // Full-scale square and saw waves start at ±1: without the envelope they would click.
    for (const char* wave : {"sine", "square", "triangle", "saw", "noise"}) {
        const std::string text =
            std::string(R"({"attack": 0, "release": 0, "duration": 0.2, "wave": ")") + wave + R"("})";
        const Sound s = Make(text);
        // Must be an ASSERT: front() and back() below are undefined on an empty buffer.
        ASSERT_EQ(s.pcm.size(), 8820u) << wave;
        // 800 is about 2.4% of full scale. The text asks for no attack or release, so the quiet
        // ends have to come from the synthesiser itself.
        EXPECT_LT(std::abs(s.pcm.front()), 800) << wave;
        EXPECT_LT(std::abs(s.pcm.back()), 800) << wave;
        EXPECT_GT(Rms(s, 0, s.pcm.size()), 0.2f) << wave;
    }
}

TEST(SoundDefinition, EnvelopeRisesHoldsAndFalls) {
    const Sound s =
        Make(R"({"duration": 1, "attack": 0.1, "decay": 0.1, "sustain": 0.5, "release": 0.3, "frequency": 1000})");
    // 50 ms at 44100 Hz. The windows below are multiples of it, so 10 to 12 covers 500 to 600 ms,
    // after the decay and before the release.
    const std::size_t ms50 = 2205;
    const float early = Rms(s, 0, ms50);              // inside the attack
    const float peak = Rms(s, 2 * ms50, 3 * ms50);    // just after the attack
    const float held = Rms(s, 10 * ms50, 12 * ms50);  // sustain
    const float tail = Rms(s, 19 * ms50, 20 * ms50);  // end of the release
    EXPECT_LT(early, peak);
    // A sine's RMS is its amplitude over the square root of 2, so a sustain of 0.5 gives about
    // 0.354.
    EXPECT_NEAR(held, 0.5f / std::sqrt(2.f), 0.02f);
    EXPECT_LT(tail, held / 4);
}

TEST(SoundDefinition, PitchSweepsShowInTheZeroCrossingRate) {
    const Sound up = Make(R"({"duration": 0.4, "frequency": 200, "endFrequency": 2000})");
    const Sound down = Make(R"({"duration": 0.4, "frequency": 2000, "endFrequency": 200, "curve": "linear"})");
    const std::size_t n = up.pcm.size();
    EXPECT_GT(CrossingRate(up, 3 * n / 4, n), 3 * CrossingRate(up, 0, n / 4));
    // A straight fall from 2000 to 200 Hz averages 1775 Hz in the first quarter and 425 Hz in the
    // last, a ratio of about 4.2, which leaves room above the 3 asked for.
    EXPECT_LT(CrossingRate(down, 3 * n / 4, n), CrossingRate(down, 0, n / 4) / 3);
    // A steady tone crosses twice per period.
    const Sound a = Make(R"({"duration": 0.5, "frequency": "A4"})");
    EXPECT_NEAR(CrossingRate(a, 0, a.pcm.size()), 880.f, 20.f);
}

TEST(SoundDefinition, LowpassSweepDarkensNoiseLikeAnExplosion) {
    const Sound boom = Make(
        R"({"wave": "noise", "duration": 0.8, "lowpass": 8000, "lowpassEnd": 150, "sustain": 1, "release": 0.05})");
    const std::size_t n = boom.pcm.size();
    EXPECT_GT(CrossingRate(boom, 0, n / 5), 4 * CrossingRate(boom, 3 * n / 5, 4 * n / 5));
    // A silent window has no crossings and would pass the check above by itself, so the dark part
    // must also still be audible.
    EXPECT_GT(Rms(boom, 3 * n / 5, 4 * n / 5), 0.01f);
}

TEST(SoundDefinition, JingleNotesRiseInPitch) {
    const Sound jingle = Make(R"({"notes": ["C5", "E5", "G5", "C6"], "duration": 0.15, "sustain": 1})");
    // Notes have equal lengths: 0.15 s is 6615 frames, a quarter of the 26460.
    const std::size_t note = jingle.pcm.size() / 4;
    float previous = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Only the middle half of each note is measured, which keeps its edges and its neighbours
        // out of the count.
        const float rate = CrossingRate(jingle, i * note + note / 4, i * note + 3 * note / 4);
        // The narrowest step, E5 to G5, is three semitones or a factor of about 1.19, so a 1.1
        // margin still tells the notes apart.
        EXPECT_GT(rate, previous * 1.1f) << "note " << i;
        previous = rate;
    }
    EXPECT_NEAR(previous, 2 * 1046.5f, 40.f);
}

TEST(SoundDefinition, LayersTogetherAreKeptUnderFullScale) {
    const Sound s = Make(
        R"({"wave": "square", "sustain": 1, "layers": [{"frequency": 300}, {"frequency": 300}, {"frequency": 300}]})");
    int peak = 0;
    // Widening to int lets a sample of -32768 count as 32768, which the upper limit below then
    // refuses.
    for (auto v : s.pcm) peak = std::max(peak, std::abs(int(v)));
    EXPECT_LE(peak, 32767);
    // Three identical layers add up to three times one of them. The lower limit makes sure the mix
    // is not scaled down further than it needs.
    EXPECT_GT(peak, 30000);
}

TEST(SoundDefinition, SameTextGivesTheSameSamples) {
    const char* text =
        R"({"wave": "noise", "noise": 0.5, "layers": [{}, {"wave": "saw", "vibrato": {"rate": 6, "depth": 1}}]})";
    // Two separate parses and syntheses, so noise that carried state over from one call to the
    // next would differ here.
    EXPECT_EQ(Make(text).pcm, Make(text).pcm);
}

TEST(SoundDefinition, MalformedTextSaysWhereAndWhat) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Each expected text is a fragment found anywhere in the message. Faults in the JSON itself
    // are placed by line and column, faults in a value by its field path, with list entries
    // counted from 0.
    const Case cases[] = {
        {"{\n  \"wave\": \"sine\",\n  \"duration\": 0.2,,\n}", "line 3, column 19"},
        {"[1, 2]", "expected an object, found a list"},
        {"{\"duration\": 1e999}", "line 1, column 14: number overflow parsing '1e999'"},
        {R"({"wave": "sinus"})", R"(wave: "sinus" is not one of "sine", "square", "triangle", "saw" or "noise")"},
        {R"({"duraton": 0.2})", "duraton: unknown field"},
        {R"({"duration": "long"})", "duration: expected a number, found a text"},
        {R"({"duration": 0})", "duration: must lie between"},
        {R"({"sustain": 1.5})", "sustain: must lie between 0 and 1"},
        {R"({"frequency": "H4"})", R"(frequency: "H4" is not a note name)"},
        {R"({"channels": 3})", "channels: must be 1 or 2"},
        {R"({"sampleRate": 8000})", "sampleRate: must be 22050, 44100 or 48000"},
        {R"({"arrange": "stacked", "layers": [{}]})", "arrange: must be"},
        {R"({"layers": []})", "layers: expected a list of at least one layer"},
        {R"({"layers": [{}, {"wave": 3}]})", "layers[1].wave: 3 is not one of"},
        {R"({"layers": [{"notes": [440, "Q"]}]})", "layers[0].notes[1]: \"Q\" is not a note name"},
        {R"({"layers": [{"vibrato": {"speed": 3}}]})", "layers[0].vibrato.speed: unknown field"},
        {R"({"delay": -0.1})", "delay: starts before the sound begins"},
        {R"({"notes": [440], "layers": [{}]})", "notes: belongs in a layer"},
        {R"({"duration": 8, "notes": [440, 880]})", "notes: the notes would last beyond 10 s"},
        {R"({"lowpass": 10})", "lowpass: must be 0 (off) or between 20 and 20000 Hz"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseSoundDefinition(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(SoundDefinition, TheFirstFaultInTheFileIsNamed) {
    std::string error;
    // Both texts hold two unknown fields whose alphabetical order is the reverse of their written
    // order, so a parser that visited sorted keys would name the wrong one.
    EXPECT_FALSE(ParseSoundDefinition(R"({"wobble": 1, "duration": 0.2, "blend": 2})", &error));
    EXPECT_EQ(error.rfind("wobble: unknown field", 0), 0u) << error;
    EXPECT_FALSE(ParseSoundDefinition(R"({"layers": [{"zip": 1, "amp": 2}]})", &error));
    EXPECT_EQ(error.rfind("layers[0].zip: unknown field", 0), 0u) << error;
}

TEST(SoundDefinition, NoteNames) {
    EXPECT_FLOAT_EQ(*NoteFrequency("A4"), 440.f);
    // C5 lies three semitones above A4: 440 x 2^(3/12) = 523.25.
    EXPECT_NEAR(*NoteFrequency("C5"), 523.25f, 0.01f);
    EXPECT_NEAR(*NoteFrequency("C#5"), *NoteFrequency("Db5"), 0.001f);
    EXPECT_NEAR(*NoteFrequency("A3"), 220.f, 0.001f);
    // Refused are a missing octave, an unknown or lower-case letter, a two-digit octave and a
    // double sharp.
    for (const char* bad : {"", "A", "H4", "a4", "A#", "A10", "C##4"}) EXPECT_FALSE(NoteFrequency(bad)) << bad;
}

}  // namespace
