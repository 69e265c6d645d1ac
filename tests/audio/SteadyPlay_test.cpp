// Once a clip has played, playing it again allocates nothing, with either mixer.
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t n, std::size_t align = 0) {
    if (counting) ++allocations;
    void* p = align ? std::aligned_alloc(align, (n + align - 1) / align * align) : std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return Allocate(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return Allocate(n, static_cast<std::size_t>(a)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace engine {
namespace {

TEST(SteadyPlay, OneShotsAllocateNothingOnceTheirClipHasPlayed) {
    std::string error;
    const auto pop = audio::Clips::FromText("Sounds/pop", R"({"frequency": 900, "endFrequency": 300, "duration": 0.05})", &error);
    const auto chime = audio::Clips::FromText("Sounds/chime", R"({"notes": ["E6", "B6"], "duration": 0.05})", &error);
    ASSERT_TRUE(pop && chime) << error;
    for (Audio::Mode mode : {Audio::Mode::Headless, Audio::Mode::Window}) {
        Audio::Init(mode);
        World world;
        AudioSource* source = world.CreateObject("Sound")->AddComponent<AudioSource>();
        source->PlayOneShot(pop.get());
        source->PlayOneShot(chime.get());
        world.Frame(1 / 60.f);

        allocations = 0;
        counting = true;
        for (int frame = 0; frame < 60; ++frame) {
            for (int i = 0; i < 5; ++i) source->PlayOneShot(i % 2 ? pop.get() : chime.get(), 0.2f * i);
            Audio::SetMasterVolume(frame % 2 ? 1.f : 0.5f);
            world.Frame(1 / 60.f);
        }
        counting = false;
        EXPECT_EQ(allocations, 0) << Audio::DriverName();
        EXPECT_GE(Audio::PlayCount(), 300);
        pop->SetPrepared(nullptr);
        chime->SetPrepared(nullptr);
        Audio::Shutdown();
        Audio::SetMasterVolume(1);
        Audio::ClearPlayedLog();
    }
}

}  // namespace
}  // namespace engine
