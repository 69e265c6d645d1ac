#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Register.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A content folder of its own with a few sound definitions.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = content::Root();
        root_ = fs::temp_directory_path() /
                ("twinrun-audio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root_ / "resources" / "Sounds");
        content::SetRoot(root_);
        Write("pop", R"({"wave": "sine", "frequency": 900, "endFrequency": 300, "duration": 0.08})");
        Write("chime", R"({"notes": ["E6", "B6"], "duration": 0.2})");
        audio::Clips::Clear();
        Audio::Shutdown();
        Audio::SetMasterVolume(1);
    }
    void TearDown() override {
        Audio::Shutdown();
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
    EXPECT_EQ(audio::Clips::Load("Sounds/pop"), pop);
    EXPECT_EQ(audio::Clips::Count(), 1u);
}

// The silent mixer never reads samples, so its clips make them only when asked: the same samples.
TEST_F(AudioTest, ClipsHoldTheirDefinitionsSamplesWhicheverMixerLoadsThem) {
    std::string error;
    const auto definition = audio::ParseSoundDefinition(R"({"notes": ["E6", "B6"], "duration": 0.2})", &error);
    ASSERT_TRUE(definition) << error;
    const std::vector<std::int16_t> expected = audio::Synthesise(*definition);
    for (const Audio::Mode mode : {Audio::Mode::Headless, Audio::Mode::Window}) {
        SCOPED_TRACE(mode == Audio::Mode::Headless ? "silent mixer" : "window mixer");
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
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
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
    Audio::SetMasterVolume(0);
    world.Frame(0.25f);
    Audio::Play(pop, 0.45f);
    Audio::Play(nullptr, 1);

    const auto played = Audio::PlayedLog();
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(Audio::PlayCount(), 3);
    EXPECT_EQ(played[0].Path(), "Sounds/pop");
    EXPECT_FLOAT_EQ(played[0].volume, 0.6f);
    EXPECT_FLOAT_EQ(played[0].masterVolume, 1);
    EXPECT_EQ(played[1].Path(), "Sounds/chime");
    EXPECT_EQ(played[1].frame, played[0].frame);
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
    EXPECT_FLOAT_EQ(played[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(played[1].volume, 0.5f);
}

// There is no sound card here: the window mixer must fall back to a working driver.
TEST_F(AudioTest, WindowMixerOpensSomeDriverAndReleasesItsCopiesOnShutdown) {
    Audio::Init(Audio::Mode::Window);
    EXPECT_TRUE(Audio::IsInitialised());
    EXPECT_NE(Audio::DriverName(), "silent");
    const AudioClip* pop = audio::Clips::Load("Sounds/pop");
    for (int i = 0; i < 40; ++i) Audio::Play(pop, 0.5f);  // more overlapping plays than voices
    EXPECT_NE(pop->Prepared(), nullptr);
    EXPECT_EQ(Audio::PlayCount(), 40);
    Audio::Shutdown();
    EXPECT_EQ(pop->Prepared(), nullptr);
    EXPECT_EQ(Audio::DriverName(), "silent");
}

}  // namespace
