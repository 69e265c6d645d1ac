// Once a clip has played, playing it again allocates nothing, with either mixer.
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "support/CountingNew.h"

namespace engine {
namespace {

TEST(SteadyPlay, OneShotsAllocateNothingOnceTheirClipHasPlayed) {
    std::string error;
    const auto pop =
        audio::Clips::FromText("Sounds/pop", R"({"frequency": 900, "endFrequency": 300, "duration": 0.05})", &error);
    const auto chime = audio::Clips::FromText("Sounds/chime", R"({"notes": ["E6", "B6"], "duration": 0.05})", &error);
    ASSERT_TRUE(pop && chime) << error;
    for (Audio::Mode mode : {Audio::Mode::Headless, Audio::Mode::Window}) {
        Audio::Init(mode);
        World world;
        AudioSource* source = world.CreateObject("Sound")->AddComponent<AudioSource>();
        source->PlayOneShot(pop.get());
        source->PlayOneShot(chime.get());
        world.Frame(1 / 60.f);

        // The count starts after both clips have played once and a frame has run, so whatever a
        // first play allocates stays outside the measured stretch.
        const long long before = CountingNew::Allocations();
        for (int frame = 0; frame < 60; ++frame) {
            // Each frame plays the chime at volumes 0, 0.4 and 0.8 and the pop at 0.2 and 0.6, so
            // silent and overlapping shots are measured too. Sixty frames of five plays make the
            // 300 expected below.
            for (int i = 0; i < 5; ++i) source->PlayOneShot(i % 2 ? pop.get() : chime.get(), 0.2f * i);
            Audio::SetMasterVolume(frame % 2 ? 1.f : 0.5f);
            world.Frame(1 / 60.f);
        }
        EXPECT_EQ(CountingNew::Allocations() - before, 0) << Audio::DriverName();
        EXPECT_GE(Audio::PlayCount(), 300);
        // The clips outlive both passes of the loop, so what was prepared under one mode is
        // dropped before the next mode starts.
        pop->SetPrepared(nullptr);
        chime->SetPrepared(nullptr);
        Audio::Shutdown();
        Audio::SetMasterVolume(1);
        Audio::ClearPlayedLog();
    }
}

}  // namespace
}  // namespace engine
