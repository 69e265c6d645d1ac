/*
 * Plays the end of a level as one coroutine, set off by the first runner to enter the trigger
 * whose body isn't out. OnCreate builds the coroutine and OnTriggerEnter starts it; IEFinish then
 * pays the bonus, moves the runner, throws the boss to LandingPoint and opens the result. Stop
 * only raises a static flag, and OnFrame acts on it by ending the rush and the coroutine.
 */
#include "stiltano/FinishLine.h"

#include "stiltano/Items.h"
#include "stiltano/Player.h"
#include "stiltano/PlayerController.h"

#include "framework/Amounts.h"
#include "framework/Stiltano.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace Stiltano {

void FinishLine::Stop() {
    stop = true;
    engine::log::Error("Stop");
}

// Power counts in hundredths on top of a flat 10: a power of 0.5 gives 50 + 10 = 60 gems.
int FinishLine::Bonus(float power) {
    return framework::AddAmounts(engine::math::RoundToInt(power * 100), 10, "the finish bonus");
}

bool FinishLine::Running() const { return finishRoutine && Owner().GetWorld().Routines().IsRunning(finishRoutine); }

void FinishLine::Reflect(engine::Reflector& r) {
    r.Field("jumpPoint", jumpPoint);
    r.Field("kickPoint", kickPoint);
    r.Field("boss", boss);
    r.Field("fx", fx);
    r.Field("minDistance", minDistance);
    r.Field("maxDistance", maxDistance);
}

void FinishLine::OnCreate() {
    col = Owner().GetComponent<engine::Collider>();
    Finished = false;
    finish_ = IEFinish();
}

void FinishLine::OnFrame() {
    if (!stop) return;
    // Lowered as it is consumed, so one request ends one finish. The tween is killed separately
    // because it isn't part of the routine and would go on moving the runner.
    stop = false;
    rushTween.Kill();
    if (finishRoutine) StopRoutine(finishRoutine);
    finishRoutine = {};
}

// Later entries of the runner are ignored: one finish per level. A dead body doesn't finish.
void FinishLine::OnTriggerEnter(engine::Collider& other) {
    if (!IsRunner(other) || entered_) return;
    if (const Player* body = FindBody(other.Owner()); body && body->Out()) return;
    // Set only after both checks, so a body that is out doesn't use up the finish. It also guards
    // the move below, since finish_ can be started just once.
    entered_ = true;
    Finished = true;
    // IEFinish takes no argument and finds its runner here, so this has to be set before the
    // start.
    entering_ = &other;
    finishRoutine = StartRoutine(std::move(finish_));
}

engine::Vec3 FinishLine::LandingPoint(float power) const {
    const engine::SceneObject* from = minDistance.Get();
    const engine::SceneObject* to = maxDistance.Get();
    const engine::Vec3 base = from ? from->GetTransform().Position() : GetTransform().Position();
    const engine::Vec3 forward = from ? from->GetTransform().Forward() : engine::math::kForward;
    // The near end lies a random 0 to 15 units ahead of minDistance, and power blends from there
    // to maxDistance. With near at 6 and far at 46 along the track, a power of 0.5 lands at 26.
    // Without maxDistance both ends coincide and power changes nothing.
    const engine::Vec3 near = base + forward * engine::Random::Range(0.f, kMaxExtraDistance);
    const engine::Vec3 far = to ? to->GetTransform().Position() : near;
    return near + (far - near) * engine::math::Clamp01(power);
}

engine::Routine FinishLine::IEFinish() {
    engine::Collider* entering = entering_.Get();
    if (!entering) co_return;
    engine::Ref<PlayerController> controller = entering->Owner().GetComponent<PlayerController>();
    if (!controller) co_return;
    engine::Ref<Player> body = FindBody(entering->Owner());
    if (!body) co_return;
    engine::Ref<engine::SceneObject> runner = &entering->Owner();

    Gem::Earned = framework::AddAmounts(Gem::Earned, Bonus(body->Power()), "Gem.Earned");
    controller->SetEnabled(false);
    if (engine::SceneObject* point = jumpPoint.Get())
        rushTween = engine::tween::Move(runner->GetTransform(), point->GetTransform().Position(), rushTime)
                        .SetEase(engine::tween::Ease::Linear);
    // Waits the full rushTime even when there is no jump point. Objects can vanish during a wait,
    // hence the references are tested again afterwards.
    co_await engine::WaitSeconds(rushTime);

    for (auto& effect : fx)
        if (effect) effect->SetActive(true);
    if (body)
        if (engine::Animator* a = body->Animator()) a->SetTrigger("kick");
    if (runner && kickPoint) {
        co_await engine::tween::Jump(runner->GetTransform(), kickPoint->GetTransform().Position(), kLeapHeight, 1,
                                     kLeapTime)
            .SetEase(engine::tween::Ease::Linear)
            .Completion();
    }

    engine::Animator* bossAnimator = boss.Get();
    if (!bossAnimator) {
        engine::log::Error("FinishLine '{}' has no boss; the result opens without the kick", Owner().Name());
        if (body) body->OpenResult();
        co_return;
    }
    bossAnimator->SetTrigger("knock");
    engine::Transform& bossTransform = bossAnimator->GetTransform();
    if (CameraController* camera = CameraController::Instance()) {
        camera->SetTarget(&bossAnimator->Owner());
        engine::tween::Rotate(camera->GetTransform(), {35, 0, 0}, 0.5f, engine::tween::RotateMode::Shortest);
    }
    const engine::Vec3 landing = LandingPoint(body ? body->Power() : 0.f);
    if (auto* sounds = SoundManager::Instance()) sounds->PlaySFX("block", 1);
    // The speed is fixed, so the duration follows the distance: 32 units at 16 per second take 2
    // seconds.
    const float flightTime = engine::math::Distance(bossTransform.Position(), landing) * (1 / fallSpeed);
    co_await engine::tween::Jump(bossTransform, landing, kFlightHeight, 1, flightTime)
        .SetEase(engine::tween::Ease::Linear)
        .Completion();

    if (boss) boss->SetTrigger("stop");
    if (body) body->OpenResult();
}

}  // namespace Stiltano
