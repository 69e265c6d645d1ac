/*
 * Steers the runner sideways, moves it through its jump and lets the camera follow. The init and
 * play states call DoSwpie, which turns a drag or the arrow keys into laneTime and writes it, with
 * the jump height, to the head's local position; movement along the track is not done here. Init
 * must come first, because it sets the road limit and finds the blob whose animator the triggers
 * go to.
 */
#include "jellomo/Character.h"

#include "jellomo/Blob.h"
#include "jellomo/Gameplay.h"
#include "jellomo/Level.h"

#include "engine/core/Clock.h"
#include "engine/input/Input.h"

#include <algorithm>

namespace Jellomo {

void Character::Reflect(engine::Reflector& r) {
    r.Field("head", head);
    r.Field("flowCamera", flowCamera);
    r.Field("swipeSpeed", swipeSpeed);
    r.Field("startVelocity", startVelocity);
    r.Field("gravity", gravity);
    r.Field("mainCamera", mainCamera);
}

// Expects the level to be initialised, since RoadWidth reads its current part. A width of 3 less
// the RADIUS of 0.2 lets the head go 2.8 to either side of the centre.
void Character::Init() {
    blob_ = Owner().GetComponentInChildren<Jellomo::Blob>();
    if (Jellomo::Blob* blob = blob_.Get()) blob->Init();
    else engine::log::Error("Character '{}' has no Blob below it", Owner().Name());
    jump_ = {};
    const Gameplay* game = Gameplay::Instance();
    roadWith = (game ? game->RoadWidth() : 3.f) - RADIUS;
}

void Character::Move() {
    const Gameplay* game = Gameplay::Instance();
    const ::Level* level = game ? game->Level() : nullptr;
    const LevelPart* part = level ? level->CurrentPart() : nullptr;
    inAirLine = part && part->IsAirLine();
}

// The primary pointer wins over touches, and ended touches are skipped. When nothing is held,
// position keeps the caller's value.
bool Character::PointerHeld(engine::Vec2& position) {
    const engine::InputSystem& input = engine::Input::State();
    if (input.PointerHeld()) {
        position = input.PointerPosition();
        return true;
    }
    for (const engine::Touch& touch : input.Touches())
        if (touch.phase != engine::TouchPhase::Ended) {
            position = touch.position;
            return true;
        }
    return false;
}

void Character::DoSwpie() {
    engine::Transform* headTransform = Head();
    if (!headTransform) return;
    const engine::InputSystem& input = engine::Input::State();
    engine::Vec2 pointer{0, 0};
    flag = PointerHeld(pointer);
    if (flag) {
        const engine::Vec3 touch = framework::DragSteer::TouchPoint(pointer);
        const engine::Camera* camera = mainCamera ? mainCamera.Get() : engine::Camera::Main();
        // Without any camera the unconverted touch point is used.
        const engine::Vec3 finger = camera ? camera->ScreenToWorldPoint(touch) : touch;
        laneTime = drag_.Follow(finger, headTransform->LocalPosition(), roadWith, engine::Time::SmoothDelta());
    } else {
        drag_.Release();
    }

    const float dt = engine::Time::Delta();
    // The keys stop at the road's edge, as the drag does: a figure beside the road misses the finish.
    if (input.KeyHeld(engine::Key::Left)) laneTime = std::max(laneTime - dt * swipeSpeed, -roadWith);
    if (input.KeyHeld(engine::Key::Right)) laneTime = std::min(laneTime + dt * swipeSpeed, roadWith);
    headTransform->SetLocalPosition({laneTime, headY, headTransform->LocalPosition().z});

    // Time advances before a new jump may start, so a jump isn't moved on in the frame that begins
    // it. The height found here reaches the head in the next call.
    jump_.Advance(dt);
    if (input.KeyPressed(engine::Key::Space)) Jump();
    headY = jump_.Height(startVelocity, gravity);
}

void Character::Jump() {
    // A press in mid-air is ignored, so jumps can't be stacked.
    if (jump_.Jumping()) return;
    jump_.Start(startVelocity, gravity);
    SoundManager::Instance()->PlaySFX("DM-CGS-47", 0.6f);
}

void Character::MoveTo(engine::Vec3 target) { GetTransform().SetPosition(target); }

void Character::SetBodyTrigger(std::string_view trigger) {
    if (Jellomo::Blob* blob = blob_.Get())
        if (engine::Animator* animator = blob->Animator()) animator->SetTrigger(trigger);
}

void Character::Play() { SetBodyTrigger("run"); }
void Character::Lose() { SetBodyTrigger("dead"); }
void Character::WarmUp() { SetBodyTrigger("idle"); }

void CameraControllerJM::Reflect(engine::Reflector& r) {
    r.Field("velocity", velocity);
    r.Field("smoothRotate", smoothRotate);
    r.Field("offset", offset);
    r.Field("ChaseEnable", ChaseEnable);
}

void CameraControllerJM::Chase(const engine::Transform* target) {
    if (!ChaseEnable || !target) return;
    const float smooth = engine::Time::SmoothDelta();
    engine::Transform& t = GetTransform();
    // The clamp keeps the camera from overshooting: at velocity 50 a frame of 0.01 s closes half
    // the gap, and one of 0.02 s or longer closes all of it.
    const float k = engine::math::Clamp01(velocity * smooth);
    const engine::Vec3 p = t.Position();
    t.SetPosition(p + (target->Position() + offset - p) * k);
    t.SetRotation(engine::math::Slerp(t.Rotation(), target->Rotation(), smoothRotate * smooth));
}

// Jumps to the target without easing and ignores ChaseEnable, which suits placing the camera at
// the start of a run.
void CameraControllerJM::ChaseImmediate(const engine::Transform* target) {
    if (!target) return;
    GetTransform().SetPosition(target->Position() + offset);
    GetTransform().SetRotation(target->Rotation());
}

}  // namespace Jellomo
