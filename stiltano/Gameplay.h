#pragma once
// One stilt level per load of the gameplay scene: the layout chosen by the player's level, the
// runner's loader that puts on the equipped skin, and the small scene helpers around them.
#include "stiltano/Player.h"

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

namespace Stiltano {

// Puts the equipped skin's body in place of the built-in one and turns the controller's
// notifications into animation triggers.
class PlayerLoader : public engine::Component {
    TWINRUN_COMPONENT("Stiltano.PlayerLoader")
public:
    engine::Ref<Stiltano::Player> Player;

    void Idle() { Trigger("idle"); }
    void Run() { Trigger("run"); }
    void Jump() { Trigger("jump"); }

    void Reflect(engine::Reflector& r) override;
    void OnCreate() override;

private:
    void Trigger(std::string_view trigger);
};

class Gameplay : public engine::Component {
    TWINRUN_COMPONENT("Stiltano.Gameplay")
public:
    static Gameplay* Instance() { return instance_.Get(); }

    // Level templates by resource path; entry i lays out levels i+1, i+1+n, ...
    std::vector<std::string> levels;

    Stiltano::PlayerLoader* PlayerLoader() const { return playerLoader_.Get(); }
    // The template index for a level number (counting from 1).
    static int TemplateIndex(int level, int templateCount);

    void Init();

    void Reflect(engine::Reflector& r) override { r.Field("levels", levels); }
    void OnCreate() override;
    void OnDestroy() override;

private:
    void CreateLevel();
    void FollowRunner();

    static inline engine::Ref<Gameplay> instance_;
    engine::Ref<Stiltano::PlayerLoader> playerLoader_;
};

// The stilt game's layer pairs that never touch: the runner and broken or thrown-off pieces, the
// items and the ground.
class PhysicsLayers : public engine::Component {
    TWINRUN_COMPONENT("Stiltano.PhysicsLayers")
public:
    static constexpr int kItemLayer = 0;  // gates, hazards, gems, jump pads and the finish line

    void OnCreate() override;
};

// The boot scene's last step: loads the gameplay scene.
class Boot : public engine::Component {
    TWINRUN_COMPONENT("Stiltano.Boot")
public:
    void OnStart() override;
};

}  // namespace Stiltano
