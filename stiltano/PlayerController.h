#pragma once
// The stilt runner's controller: while a finger is down the runner walks forward and follows the
// finger's drag across the road; a jump carries it along a parabola. The follow camera keeps its
// offset to the runner in height and depth and never moves sideways.
#include "stiltano/Notification.h"

#include "framework/RunnerMotion.h"

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Camera.h"

namespace Stiltano {

class PlayerController : public engine::Component {
    TWINRUN_COMPONENT("Stiltano.PlayerController")
public:
    static constexpr float jumpAngle = 90;
    static constexpr float kTurnSmoothTime = 0.3f;
    static constexpr float kKeySteerSpeed = 8;  // sideways units per second while an arrow key is held

    // Input may move the runner; cleared by the body's death.
    static inline bool CanSwipe = true;

    engine::Ref<engine::CharacterController> character;
    float roadWidth = 5;
    float radius = 1;
    float speed = 5;
    float jumpVelocity = 20;
    float jumpGravity = 9.8f;
    float jumpSpeed = 10;
    Notification startRunEvent;
    Notification startIdleEvent;
    Notification startJumpEvent;
    bool CanJump = true;

    float Speed() const { return speed; }
    bool Jumping() const { return jump_.Jumping(); }
    // The run has begun: the runner was told to walk at least once.
    bool Started() const { return started_; }
    float JumpTime() const { return jump_.Time(); }
    float JumpTotalTime() const { return jump_.TotalTime(); }
    float YPosition() const { return yPosition; }
    float XPosition() const { return xPosition; }
    float Angle() const { return angle; }

    // Starts a jump unless one is in progress.
    void Jump();

    void Reflect(engine::Reflector& r) override;
    void OnCreate() override;
    void OnActivate() override;
    void OnFrame() override;

private:
    void SampleInput();
    void SteerByKeys(engine::Vec3 local, float delta);
    void RaiseAnimationNotices();
    void Steer(engine::Vec3 local, float smoothDelta);
    void MoveAndTurn(engine::Vec3 local, float delta);
    void AdvanceJump(float delta);
    engine::Camera* MainCamera();

    framework::DragSteer drag_;
    framework::JumpArc jump_;
    bool flag = false;
    float xPosition = 0;
    float yPosition = 0;
    float zPosition = 0;
    float turnVelocity = 0;
    float targetAngle = 0;
    float angle = 0;
    engine::Vec3 target{0, 0, 0};
    engine::Vec3 direction{0, 0, 0};
    engine::Ref<engine::Camera> mainCamera_;
    bool pointerSteers_ = false;  // the pointer is held; without it, the arrow keys steer
    bool walkHeld_ = false;       // the pointer or an arrow key held, last frame
    bool started_ = false;
};

class CameraController : public engine::Component {
    TWINRUN_COMPONENT("Stiltano.CameraController")
public:
    static CameraController* Instance() { return instance_.Get(); }

    engine::Ref<engine::SceneObject> target;
    engine::Vec3 offset{0, 0, 0};
    engine::Vec3 targetPosition{0, 0, 0};

    // Follows another object from here on, keeping the present offset to it.
    void SetTarget(engine::SceneObject* object);

    void Reflect(engine::Reflector& r) override { r.Field("target", target); }
    void OnCreate() override;
    void OnLateFrame() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<CameraController> instance_;
};

}  // namespace Stiltano
