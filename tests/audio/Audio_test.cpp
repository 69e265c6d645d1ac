#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Register.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/SlowDevice.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A content folder of its own with a few sound definitions.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = content::Root();
        // The test's name is part of the folder's name, which keeps the tests of one run out of
        // each other's files.
        root_ = fs::temp_directory_path() /
                ("twinrun-audio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root_ / "resources" / "Sounds");
        content::SetRoot(root_);
        Write("pop", R"({"wave": "sine", "frequency": 900, "endFrequency": 300, "duration": 0.08})");
        Write("chime", R"({"notes": ["E6", "B6"], "duration": 0.2})");
        audio::Clips::Clear();
        Audio::Shutdown();
        // Set separately because the master volume outlives Shutdown.
        Audio::SetMasterVolume(1);
    }
    void TearDown() override {
        Audio::Shutdown();
        Audio::SetDeviceOpener({});
        Audio::SetPaused(false);
        audio::Clips::Clear();
        Audio::SetMasterVolume(1);
        content::SetRoot(previousRoot_);
        fs::remove_all(root_);
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(root_ / "resources" / "Sounds" / (name + ".json")) << text;
    }
    fs::path File(const std::string& name) const { return root_ / "resources" / "Sounds" / (name + ".json"); }

    fs::path root_;
    fs::path previousRoot_;
};

TEST_F(AudioTest, ClipsLoadOnceByResourcePath) {
    const AudioClip* pop = audio::Clips::Load("Sounds/pop");
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->Path(), "Sounds/pop");
    EXPECT_EQ(pop->FrameCount(), 3528);  // 0.08 s at 44.1 kHz
    EXPECT_EQ(pop->Channels(), 1);
    EXPECT_FLOAT_EQ(pop->Length(), 0.08f);
    // The second load returns the same object, so clips can be compared by address, and the cache
    // still counts one.
    EXPECT_EQ(audio::Clips::Load("Sounds/pop"), pop);
    EXPECT_EQ(audio::Clips::Count(), 1u);
}

// The silent mixer never reads samples, so its clips make them only when asked: the same samples.
TEST_F(AudioTest, ClipsHoldTheirDefinitionsSamplesWhicheverMixerLoadsThem) {
    std::string error;
    // The text must stay the same as that of "chime" in SetUp, since its samples are the yardstick
    // for the loaded clip.
    const auto definition = audio::ParseSoundDefinition(R"({"notes": ["E6", "B6"], "duration": 0.2})", &error);
    ASSERT_TRUE(definition) << error;
    const std::vector<std::int16_t> expected = audio::Synthesise(*definition);
    for (const Audio::Mode mode : {Audio::Mode::Headless, Audio::Mode::Window}) {
        SCOPED_TRACE(mode == Audio::Mode::Headless ? "silent mixer" : "window mixer");
        // Without this the second pass would get the clip cached by the first mixer and prove
        // nothing about its own.
        audio::Clips::Clear();
        Audio::Init(mode);
        const AudioClip* chime = audio::Clips::Load("Sounds/chime");
        ASSERT_NE(chime, nullptr);
        EXPECT_EQ(chime->FrameCount(), 17640);  // two notes of 0.2 s at 44.1 kHz
        const auto samples = chime->Samples();
        EXPECT_EQ(std::vector<std::int16_t>(samples.begin(), samples.end()), expected);
        Audio::Shutdown();
    }
}

TEST_F(AudioTest, MissingClipIsNothingAndLoggedOnce) {
    LogCapture log;
    // The warning is given once per missing clip, but the failure itself isn't final: the file is
    // looked for again, which is why the clip is found once it has been written.
    EXPECT_EQ(audio::Clips::Load("Sounds/none"), nullptr);
    EXPECT_EQ(audio::Clips::Load("Sounds/none"), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.Lines()[0].text.find(File("none").string()), std::string::npos);
    // A file that appears later is found.
    Write("none", "{}");
    EXPECT_NE(audio::Clips::Load("Sounds/none"), nullptr);
}

TEST_F(AudioTest, MalformedDefinitionIsReportedWithFileAndPositionAndLoadsNothing) {
    Write("broken", "{\n  \"wave\": \"sine\"\n  \"duration\": 0.1\n}");
    Write("badvalue", R"({"layers": [{"wave": "sine"}, {"attack": "slow"}]})");
    LogCapture log;
    EXPECT_EQ(audio::Clips::Load("Sounds/broken"), nullptr);
    EXPECT_EQ(audio::Clips::Load("Sounds/broken"), nullptr);
    EXPECT_EQ(audio::Clips::Load("Sounds/badvalue"), nullptr);
    // Three loads give two lines, as the second try at "broken" isn't reported again.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    // Searching backwards from position 0 makes this a test of how the line begins, which leaves
    // the parser's own wording open.
    EXPECT_EQ(log.Lines()[0].text.rfind(File("broken").string() + ": line 3, column 12: ", 0), 0u)
        << log.Lines()[0].text;
    EXPECT_EQ(log.Lines()[1].text, File("badvalue").string() + ": layers[1].attack: expected a number, found a text");
    EXPECT_EQ(audio::Clips::Count(), 0u);
}

TEST_F(AudioTest, SilentMixerRecordsEveryPlayWithVolumeAndMasterVolume) {
    Audio::Init(Audio::Mode::Headless);
    EXPECT_EQ(Audio::DriverName(), "silent");
    World world;
    world.Frame(0.5f);
    const AudioClip* pop = audio::Clips::Load("Sounds/pop");
    const AudioClip* chime = audio::Clips::Load("Sounds/chime");
    // Two one-shots in the same frame overlap; both are recorded.
    Audio::Play(pop, 0.6f);
    Audio::Play(chime, 1);
    // Comes after two plays of this frame, and their entries must keep the master volume of 1 they
    // were made with; only the later play shows 0.
    Audio::SetMasterVolume(0);
    world.Frame(0.25f);
    Audio::Play(pop, 0.45f);
    // A null clip is ignored: it adds neither an entry nor to the count.
    Audio::Play(nullptr, 1);

    const auto played = Audio::PlayedLog();
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(Audio::PlayCount(), 3);
    EXPECT_EQ(played[0].Path(), "Sounds/pop");
    EXPECT_FLOAT_EQ(played[0].volume, 0.6f);
    EXPECT_FLOAT_EQ(played[0].masterVolume, 1);
    EXPECT_EQ(played[1].Path(), "Sounds/chime");
    EXPECT_EQ(played[1].frame, played[0].frame);
    // Entries carry the world's time: 0.5 after the first frame, 0.5 + 0.25 = 0.75 after the
    // second.
    EXPECT_DOUBLE_EQ(played[1].time, 0.5);
    EXPECT_FLOAT_EQ(played[2].volume, 0.45f);
    EXPECT_FLOAT_EQ(played[2].masterVolume, 0);
    EXPECT_DOUBLE_EQ(played[2].time, 0.75);
    EXPECT_EQ(played[2].frame, played[0].frame + 1);
}

TEST_F(AudioTest, MasterVolumeIsClampedAndOutlivesShutdown) {
    Audio::SetMasterVolume(1.7f);
    EXPECT_FLOAT_EQ(Audio::MasterVolume(), 1);
    Audio::SetMasterVolume(-2);
    EXPECT_FLOAT_EQ(Audio::MasterVolume(), 0);
    Audio::SetMasterVolume(0.25f);
    Audio::Init(Audio::Mode::Headless);
    Audio::Shutdown();
    EXPECT_FLOAT_EQ(Audio::MasterVolume(), 0.25f);
}

TEST_F(AudioTest, PlayedLogKeepsTheMostRecentPlays) {
    const AudioClip* pop = audio::Clips::Load("Sounds/pop");
    // Ten plays too many, with the index as volume, so an entry tells which play it was. The first
    // ten drop out and the log begins at volume 10, while PlayCount still counts them. Volumes are
    // logged as asked, without a limit.
    const int total = static_cast<int>(Audio::kPlayedLogCapacity) + 10;
    for (int i = 0; i < total; ++i) Audio::Play(pop, static_cast<float>(i));
    const auto played = Audio::PlayedLog();
    ASSERT_EQ(played.size(), Audio::kPlayedLogCapacity);
    EXPECT_EQ(Audio::PlayCount(), total);
    EXPECT_FLOAT_EQ(played.front().volume, 10);
    EXPECT_FLOAT_EQ(played.back().volume, static_cast<float>(total - 1));
    Audio::ClearPlayedLog();
    EXPECT_TRUE(Audio::PlayedLog().empty());
}

TEST_F(AudioTest, AudioSourceScalesOneShotsByItsVolume) {
    // The registry can create "AudioSource" by name only after this.
    RegisterAudioComponents();
    World world;
    SceneObject* o = world.CreateObject("Sound");
    auto* source = static_cast<AudioSource*>(o->AddComponent(ComponentRegistry::Instance().Create("AudioSource")));
    ASSERT_NE(source, nullptr);
    source->SetVolume(0.5f);
    const AudioClip* pop = audio::Clips::Load("Sounds/pop");
    source->PlayOneShot(pop, 0.8f);
    source->PlayOneShot(pop);
    const auto played = Audio::PlayedLog();
    ASSERT_EQ(played.size(), 2u);
    // The source's volume times that of the shot: 0.5 * 0.8 = 0.4. Without a second argument the
    // shot counts as 1, giving 0.5.
    EXPECT_FLOAT_EQ(played[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(played[1].volume, 0.5f);
}

// There is no sound card here: the window mixer must fall back to a working driver, whether the
// window waits for it or not (a play made while it opens goes to it once it is there).
TEST_F(AudioTest, WindowMixerOpensSomeDriverAndReleasesItsCopiesOnShutdown) {
    // Ten seconds, so the clip is still sounding when the device is there; a held play that is
    // over by then would be dropped and never prepared.
    Write("long", R"({"duration": 10})");
    const AudioClip* pop = audio::Clips::Load("Sounds/pop");
    const AudioClip* held = audio::Clips::Load("Sounds/long");
    for (const bool waits : {true, false}) {
        SCOPED_TRACE(waits ? "Init" : "StartOpening");
        LogCapture log;
        if (waits) {
            Audio::Init(Audio::Mode::Window);
        } else {
            Audio::StartOpening();
            Audio::Play(held, 0.5f);
            // The time limit turns a device that never opens into a failed check instead of a test
            // that hangs.
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (Audio::Opening() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
            EXPECT_TRUE(log.ContainsText("Audio: sound on "));
            EXPECT_NE(held->Prepared(), nullptr);  // the held play went to SDL_mixer
        }
        EXPECT_TRUE(Audio::IsInitialised());
        EXPECT_NE(Audio::DriverName(), "silent");
        EXPECT_NE(Audio::DriverName(), "opening");
        for (int i = 0; i < 40; ++i) Audio::Play(pop, 0.5f);  // more overlapping plays than voices
        EXPECT_NE(pop->Prepared(), nullptr);
        Audio::Shutdown();
        // Also matters for the next pass, where a prepared copy must come from that pass's own
        // device.
        EXPECT_EQ(pop->Prepared(), nullptr);
        EXPECT_EQ(Audio::DriverName(), "silent");
    }
}

// The window's device opening on a thread of its own: a stand-in that opens when let go.
class DeviceOpeningTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        // Has to follow the base SetUp, which resets Audio, and precede StartOpening, which uses
        // the opener.
        Audio::SetDeviceOpener(testsupport::SlowOpener(gate, 1, notes));
    }
    // Lets the device open and waits until it is taken over.
    void LetOpen() {
        gate.Raise();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Audio::Opening() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
        ASSERT_FALSE(Audio::Opening());
        EXPECT_FALSE(notes.gaveUp);
    }

    testsupport::Tally gate;
    testsupport::DeviceNotes notes;
    // Ten seconds (still sounding when the device is taken over) and one sample (long over by then).
    const AudioClip longClip{"Sounds/long", 44100, 1, std::vector<std::int16_t>(441000)};
    const AudioClip shortClip{"Sounds/short", 44100, 1, std::vector<std::int16_t>(1)};
};

TEST_F(DeviceOpeningTest, PlaysAreHeldUntilTheDeviceIsTakenOverThenThoseStillSoundingPlay) {
    LogCapture log;
    Audio::StartOpening();
    EXPECT_TRUE(Audio::IsInitialised());
    EXPECT_TRUE(Audio::Opening());
    EXPECT_EQ(Audio::DriverName(), "opening");
    EXPECT_TRUE(Audio::PlaysSamples());  // clips loaded meanwhile are made ready to play
    Audio::SetMasterVolume(0.5f);
    Audio::Play(&longClip, 0.7f);
    Audio::Play(&shortClip, 1);
    Audio::Play(&longClip, 3);
    EXPECT_EQ(Audio::PlayCount(), 3);                           // logged as asked, device or not
    // One millisecond is about 44 samples at 44.1 kHz, well beyond the clip's single one.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the one-sample clip is over
    // The gate is still down, so updating must neither wait for the device nor take it over.
    Audio::Update();
    EXPECT_TRUE(Audio::Opening());
    EXPECT_FALSE(log.ContainsText("test device opened"));

    LetOpen();
    using Plays = std::vector<std::pair<std::string, float>>;
    // The short clip was over and is left out; the others arrive in the order they were played.
    // The log keeps the volume of 3 as asked, but the device gets it limited to 1.
    EXPECT_EQ(notes.plays, (Plays{{"Sounds/long", 0.7f}, {"Sounds/long", 1}}));
    // The master volume set while the device was opening is passed on once, at the takeover.
    EXPECT_EQ(notes.masterVolumes, std::vector<float>{0.5f});
    EXPECT_EQ(Audio::DriverName(), "noting");
    // The opener's notes are written by the thread that takes the device over.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "test device opened"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Audio: sound on noting"));

    Audio::Play(&shortClip, 0.25f);
    EXPECT_EQ(notes.plays.back(), (std::pair<std::string, float>{"Sounds/short", 0.25f}));
    Audio::Shutdown();
    EXPECT_TRUE(notes.closed);
}

TEST_F(DeviceOpeningTest, HeldPlaysAreTheMostRecent) {
    Audio::StartOpening();
    // Five plays more than can be held, with volumes 0.00, 0.01 and so on. The first five are
    // dropped, so the device's first play is number 5 at 0.05. Dividing by 100 keeps the volumes
    // below the limit of 1, where they could no longer be told apart; a much larger capacity would
    // need another divisor.
    for (std::size_t i = 0; i < Audio::kHeldPlaysCapacity + 5; ++i)
        Audio::Play(&longClip, static_cast<float>(i) / 100.f);
    LetOpen();
    ASSERT_EQ(notes.plays.size(), Audio::kHeldPlaysCapacity);
    EXPECT_FLOAT_EQ(notes.plays.front().second, 0.05f);
    EXPECT_FLOAT_EQ(notes.plays.back().second, static_cast<float>(Audio::kHeldPlaysCapacity + 4) / 100.f);
}

// Pausing drops what was held (a device would hold it, and it would be stale on resuming); the
// device taken over while paused starts paused.
TEST_F(DeviceOpeningTest, PausingWhileOpeningDropsHeldPlaysAndTheDeviceStartsPaused) {
    Audio::StartOpening();
    Audio::Play(&longClip, 1);
    Audio::SetPaused(true);
    // Not held either: while paused, plays aren't collected for later. Only the play made after
    // resuming reaches the device.
    Audio::Play(&longClip, 1);
    LetOpen();
    EXPECT_TRUE(notes.plays.empty());
    EXPECT_EQ(notes.pauses, std::vector<bool>{true});
    Audio::SetPaused(false);
    Audio::Play(&longClip, 0.5f);
    EXPECT_EQ(notes.pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(notes.plays.size(), 1u);
}

// A window closed before its device opened waits for it and closes it: nothing is left open or
// played late.
TEST_F(DeviceOpeningTest, ShutdownWhileOpeningWaitsForTheDeviceAndClosesIt) {
    LogCapture log;
    Audio::StartOpening();
    Audio::Play(&longClip, 1);
    // The gate must be raised from another thread, as this one is stuck in Shutdown until the
    // device has opened. The short delay makes it likely that Shutdown is already waiting by then.
    std::thread letGo([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.Raise();
    });
    Audio::Shutdown();
    // A thread has to be joined before its object goes out of scope, or the program is terminated.
    letGo.join();
    EXPECT_TRUE(notes.closed);
    EXPECT_FALSE(notes.gaveUp);
    // The ten-second clip would still be sounding, so a play here would mean that held plays were
    // handed over during shutdown.
    EXPECT_TRUE(notes.plays.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "test device opened"));
    EXPECT_FALSE(Audio::IsInitialised());
    EXPECT_FALSE(Audio::Opening());
    EXPECT_EQ(Audio::DriverName(), "silent");
}

}  // namespace
