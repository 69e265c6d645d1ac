#pragma once
// The blob game's runner. The level carries its object along the track; the character moves its
// head sideways under the player's drag (or the arrow keys) and up and down in a jump arc.
#include "jellomo/Blob.h"

#include "framework/RunnerMotion.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

namespace Jellomo {

class Character : public engine::Component {
    TWINRUN_COMPONENT("Jellomo.Character")
public:
    static constexpr float RADIUS = 0.2f;

    // Scene settings.
    engine::Ref<engine::SceneObject> head;
    engine::Ref<engine::SceneObject> flowCamera;
    float swipeSpeed = 10;
    float startVelocity = 5;
    float gravity = 9.8f;
    engine::Ref<engine::Camera> mainCamera;

    engine::Transform* Head() const { return head ? &head->GetTransform() : nullptr; }
    engine::Transform* FlowCamera() const { return flowCamera ? &flowCamera->GetTransform() : nullptr; }
    Jellomo::Blob* Blob() const { return blob_.Get(); }
    bool Jumping() const { return jump_.Jumping(); }
    bool IsTouchDown() const { return drag_.Dragging(); }
    float RoadLimit() const { return roadWith; }
    float HeadY() const { return headY; }

    void Init();
    void DoFrame() { Move(); }
    void Move();
    // Steering, keyboard and jump arc of one frame.
    void DoSwpie();
    void Jump();
    void MoveTo(engine::Vec3 target);
    void Play();
    void Lose();
    void WarmUp();

    void Reflect(engine::Reflector& r) override;

private:
    void SetBodyTrigger(std::string_view trigger);
    // The primary pointer or the first touch, when one is held.
    static bool PointerHeld(engine::Vec2& position);

    engine::Ref<Jellomo::Blob> blob_;
    framework::DragSteer drag_;
    framework::JumpArc jump_;
    bool flag = false;
    float headY = 0;
    float laneTime = 0;
    float roadWith = 0;
    bool inAirLine = false;
};

// The follow camera: eases towards a target and turns with it.
class CameraControllerJM : public engine::Component {
    TWINRUN_COMPONENT("CameraControllerJM")
public:
    float velocity = 50;
    float smoothRotate = 50;
    engine::Vec3 offset{0, 0, 0};
    bool ChaseEnable = true;

    void Chase(const engine::Transform* target);
    void ChaseImmediate(const engine::Transform* target);

    void Reflect(engine::Reflector& r) override;
};

}  // namespace Jellomo

using CameraControllerJM = Jellomo::CameraControllerJM;
