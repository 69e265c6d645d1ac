#pragma once
// The engine's showcase scene: a road slab and primitives under fog, particles, 3D text and a
// UI panel whose button plays a sound and shows a toast.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

#include <string>

namespace tools {

// Builds the scene's road slabs when it starts and answers the panel's button.
class DemoScene : public engine::Component {
    TWINRUN_COMPONENT("DemoScene")
public:
    std::string sound = "Sounds/collect";
    std::string toast = "Hello from twinrun!";
    int clicks = 0;

    void Reflect(engine::Reflector& r) override;
    void OnStart() override;
    void OnPlayClicked();
};

// Turns its object about a local axis, degrees per second.
class Spinner : public engine::Component {
    TWINRUN_COMPONENT("Spinner")
public:
    engine::Vec3 degreesPerSecond{0, 45, 0};

    void Reflect(engine::Reflector& r) override { r.Field("degreesPerSecond", degreesPerSecond); }
    void OnFrame() override;
};

}  // namespace tools
