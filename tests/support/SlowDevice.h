#pragma once
// A stand-in sound device that opens only when the test lets it, and notes what reaches it.
//
//   testsupport::Tally frames;
//   testsupport::DeviceNotes notes;
//   Audio::SetDeviceOpener(testsupport::SlowOpener(frames, 3, notes));  // opens once frames reach 3
//   Audio::StartOpening();
#include "engine/audio/Audio.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A count one thread raises and another waits for; past the limit the wait gives up, so a broken
// test fails instead of hanging.
class Tally {
public:
    void Raise() {
        {
            std::lock_guard lock(mutex_);
            ++count_;
        }
        changed_.notify_all();
    }
    bool WaitFor(int count, std::chrono::seconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return count_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

// What reached the device, written and read on the main thread only (gaveUp: by the opening
// thread, read once the device is taken over or shut down).
struct DeviceNotes {
    std::vector<std::pair<std::string, float>> plays;  // clip path, volume
    std::vector<float> masterVolumes;
    std::vector<bool> pauses;
    bool closed = false;
    bool gaveUp = false;
};

class NotingMixer final : public engine::audio::Mixer {
public:
    explicit NotingMixer(DeviceNotes& notes) : notes_(notes) {}
    ~NotingMixer() override { notes_.closed = true; }
    std::string_view Driver() const override { return "noting"; }
    void Play(const engine::AudioClip& clip, float volume) override { notes_.plays.emplace_back(clip.Path(), volume); }
    void SetMasterVolume(float volume) override { notes_.masterVolumes.push_back(volume); }
    void SetPaused(bool paused) override { notes_.pauses.push_back(paused); }

private:
    DeviceNotes& notes_;
};

// Opens a NotingMixer once `gate` has reached `count` (noting gaveUp when it never does).
inline engine::audio::MixerOpener SlowOpener(Tally& gate, int count, DeviceNotes& notes) {
    return [&gate, count, &notes] {
        notes.gaveUp = !gate.WaitFor(count);
        return engine::audio::OpenedMixer{std::make_unique<NotingMixer>(notes),
                                          {{engine::LogLevel::Info, "test device opened"}}};
    };
}

}  // namespace testsupport
