/*
 * Moves the runner from input each frame and keeps a camera at its distance. The order in OnFrame
 * matters: input decides flag and who steers, the notices update started_ and walkHeld_, steering
 * sets xPosition, the move uses it, and then the jump advances and gives the height for the next
 * move. CanSwipe is shared by all controllers; clearing it stops walking and steering, but not a
 * jump under way.
 */
#include "stiltano/PlayerController.h"

#include "stiltano/Player.h"

#include "framework/Stiltano.h"

#include "engine/core/Clock.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

namespace Stiltano {
namespace {

bool ArrowHeld() { return engine::Input::KeyHeld(engine::Key::Left) || engine::Input::KeyHeld(engine::Key::Right); }

}  // namespace

void PlayerController::Reflect(engine::Reflector& r) {
    r.Field("character", character);
    r.Field("roadWidth", roadWidth);
    r.Field("radius", radius);
    r.Field("speed", speed);
    r.Field("jumpVelocity", jumpVelocity);
    r.Field("jumpGravity", jumpGravity);
    r.Field("jumpSpeed", jumpSpeed);
    r.Field("startRunEvent", startRunEvent);
    r.Field("startIdleEvent", startIdleEvent);
    r.Field("startJumpEvent", startJumpEvent);
    r.Field("CanJump", CanJump);
    r.Handler("Jump", [this] { Jump(); });
}

void PlayerController::OnCreate() {
    if (!character) character = Owner().GetComponent<engine::CharacterController>();
    for (Notification* notice : {&startRunEvent, &startIdleEvent, &startJumpEvent}) notice->Reserve();
}

// CanSwipe is static and outlives a runner that died, so a newly activated one has to turn input
// back on.
void PlayerController::OnActivate() { CanSwipe = true; }

void PlayerController::OnFrame() {
    const float delta = engine::Time::Delta();
    const engine::Vec3 local = GetTransform().LocalPosition();
    SampleInput();
    RaiseAnimationNotices();
    // The drag is also released when CanSwipe is off, even with the finger still down.
    if (flag && pointerSteers_) Steer(local, engine::Time::SmoothDelta());
    else drag_.Release();
    if (flag && !pointerSteers_) SteerByKeys(local, delta);
    MoveAndTurn(local, delta);
    AdvanceJump(delta);
    // Before the first walk the runner waits; the space key starts nothing.
    if (started_ && engine::Input::KeyPressed(engine::Key::Space)) Jump();
    // Computed after the move, so MoveAndTurn works with the height from the frame before.
    yPosition = jump_.Height(jumpVelocity, jumpGravity);
}

// The pointer walks and steers the runner; without it, a held arrow key does, as a finger would.
void PlayerController::SampleInput() {
    // When the pointer and an arrow key are both held, the pointer steers and the key is ignored.
    pointerSteers_ = engine::Input::PointerHeld();
    flag = (pointerSteers_ || ArrowHeld()) && CanSwipe;
}

void PlayerController::RaiseAnimationNotices() {
    const bool held = engine::Input::PointerHeld() || ArrowHeld();
    // A key counts as pressed in the first frame it is held, judged by last frame's walkHeld_;
    // going from Left to Right without a gap raises nothing.
    const bool pressed = engine::Input::PointerPressed() || (held && !walkHeld_);
    const bool released = engine::Input::PointerReleased() || (!held && walkHeld_);
    // Kept up to date during a jump too, since AdvanceJump chooses run or idle by it.
    walkHeld_ = held;
    if (pressed) started_ = true;
    if (Jumping()) return;
    if (pressed) startRunEvent.Raise();
    // Jumping is asked again because a run handler may itself start a jump. Lifting the finger
    // with an arrow key still down raises no idle.
    if (!Jumping() && released && !held) startIdleEvent.Raise();
}

void PlayerController::SteerByKeys(engine::Vec3 local, float delta) {
    const float way = (engine::Input::KeyHeld(engine::Key::Right) ? 1.f : 0.f) -
                      (engine::Input::KeyHeld(engine::Key::Left) ? 1.f : 0.f);
    // With roadWidth 5 and radius 1 the limit is 4: from x 3.9, 0.02 s to the right gives 3.9 + 8
    // * 0.02 = 4.06, cut to 4. roadWidth must not be less than radius, since clamp needs an
    // ordered range.
    const float limit = roadWidth - radius;
    xPosition = std::clamp(local.x + way * kKeySteerSpeed * delta, -limit, limit);
}

void PlayerController::Steer(engine::Vec3 local, float smoothDelta) {
    engine::Camera* camera = MainCamera();
    // Without a camera xPosition keeps its last value.
    if (!camera) return;
    const engine::Vec3 finger =
        camera->ScreenToWorldPoint(framework::DragSteer::TouchPoint(engine::Input::PointerPosition()));
    xPosition = drag_.Follow(finger, local, roadWidth - radius, smoothDelta);
}

void PlayerController::MoveAndTurn(engine::Vec3 local, float delta) {
    // A jump carries the runner forward without any input; on the ground it advances only while
    // flag is set.
    if (Jumping()) zPosition = local.z + jumpSpeed * delta;
    else if (flag) zPosition = local.z + speed * delta;
    else zPosition = local.z;
    target = {xPosition, yPosition, zPosition};
    engine::Transform& t = GetTransform();
    direction = target - t.Position();
    const engine::Vec3 extra = Jumping() ? engine::math::kUp * yPosition : engine::Physics::Gravity();
    if (engine::CharacterController* c = character.Get(); c && c->IsInPhysics()) c->Move(direction + extra);

    // An angle of 0 looks along +z, and the factor turns radians into degrees: equal steps in x
    // and z give 45. With no step in either the target is 0, so a resting runner turns to face
    // ahead.
    targetAngle = std::atan2(direction.x, direction.z) * 57.29578f;
    angle = engine::math::SmoothDampAngle(t.EulerAngles().y, targetAngle, turnVelocity, kTurnSmoothTime, delta);
    t.SetRotation(engine::math::Euler({0, angle, 0}));
}

void PlayerController::AdvanceJump(float delta) {
    if (!jump_.Advance(delta, CanJump)) return;
    if (walkHeld_) startRunEvent.Raise();
    else startIdleEvent.Raise();
}

// A body that is dead or whose run is over doesn't jump.
void PlayerController::Jump() {
    // Scene data can call this through the Jump handler, which skips the started_ test made for
    // the space key.
    if (Jumping()) return;
    if (const Player* body = FindBody(Owner()); body && body->Out()) return;
    startJumpEvent.Raise();
    jump_.Start(jumpVelocity, jumpGravity);
    if (auto* sound = SoundManager::Instance()) sound->PlaySFX("jump-02", 0.6f);
}

engine::Camera* PlayerController::MainCamera() {
    // The cached camera serves until it is gone or switched off; then the world is asked again,
    // and the answer may be null.
    if (engine::Camera* c = mainCamera_.Get(); c && c->IsActiveAndEnabled()) return c;
    mainCamera_ = engine::Camera::Main(Owner().GetWorld());
    return mainCamera_.Get();
}

void CameraController::OnCreate() {
    instance_ = this;
    if (engine::SceneObject* t = target.Get()) offset = GetTransform().Position() - t->GetTransform().Position();
}

void CameraController::OnLateFrame() {
    engine::SceneObject* t = target.Get();
    if (!t) return;
    targetPosition = t->GetTransform().Position() + offset;
    targetPosition.x = GetTransform().Position().x;
    GetTransform().SetPosition(targetPosition);
}

// A null object ends the following, as OnLateFrame then returns early, and leaves offset as it
// was.
void CameraController::SetTarget(engine::SceneObject* object) {
    target = object;
    if (object) offset = GetTransform().Position() - object->GetTransform().Position();
}

void CameraController::OnDestroy() {
    // Cleared only by its holder: if a new camera was created before the old one goes, Instance
    // must keep pointing to the new one.
    if (instance_.Get() == this) instance_.Reset();
}

}  // namespace Stiltano
