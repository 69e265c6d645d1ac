#pragma once
// The first frame that draws the game proper, for start-up timings: a scene other than the boot
// scene loaded after the boot scene was.
#include "engine/core/World.h"

#include <string>
#include <utility>

namespace engine::app {

class FirstGameFrame {
public:
    explicit FirstGameFrame(std::string bootScene) : bootScene_(std::move(bootScene)) {}

    bool Shown() const { return shown_; }
    // Asked before a drawn frame runs: true for the first one past the boot scene.
    bool Due(World& world) {
        if (shown_) return false;
        bool other = false;
        for (const Scene* scene : world.LoadedScenes()) {
            if (scene->Name() == bootScene_) bootSeen_ = true;
            else if (!scene->IsUnloading()) other = true;
        }
        shown_ = bootSeen_ && other;
        return shown_;
    }

private:
    std::string bootScene_;
    bool bootSeen_ = false;
    bool shown_ = false;
};

}  // namespace engine::app
