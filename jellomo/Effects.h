#pragma once
// Small helpers of the blob game's scenes and effect templates.
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"

#include <vector>

namespace engine {
class ParticleSystem;
}

namespace Jellomo {

// Plays the particle systems below it each time its object is shown (pooled effects are shown
// again and again); it waits for the frame after it was shown, so a spawner can move it first.
class EffectPlayer : public engine::Component {
    TWINRUN_COMPONENT("Jellomo.EffectPlayer")
public:
    void OnLoaded() override { FindSystems(); }
    void OnCreate() override;
    void OnActivate() override { pending_ = true; }
    void OnFrame() override;

private:
    void FindSystems();

    std::vector<engine::Ref<engine::ParticleSystem>> systems_;
    bool found_ = false;
    bool pending_ = false;
};

// The start control: a press on it starts the run at once, so the same drag steers the run;
// hides it once the run has left the Init state.
class TapToStart : public engine::Component {
    TWINRUN_COMPONENT("Jellomo.TapToStart")
public:
    void OnFrame() override;

private:
    // A finger or the mouse button went down in this frame over this control, not over another.
    bool PressedHere() const;
};

// The blob game's boot scene: after the boot object has started, loads the gameplay scene.
class BootJM : public engine::Component {
    TWINRUN_COMPONENT("Jellomo.BootJM")
public:
    void OnStart() override;
};

}  // namespace Jellomo
