#pragma once
// The end of a stilt level: the runner who reaches it wins, earns a bonus by its power, rushes to
// a jump point, leaps onto the boss and kicks it away; then the result screen opens.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Animator.h"
#include "engine/tween/Tween.h"

#include <vector>

namespace Stiltano {

class FinishLine : public engine::Component {
    TWINRUN_COMPONENT("Stiltano.FinishLine")
public:
    static constexpr float fallSpeed = 16;
    static constexpr float rushTime = 3.5f;
    static constexpr float kLeapHeight = 2;
    static constexpr float kLeapTime = 1.8f;
    static constexpr float kFlightHeight = 3;
    static constexpr float kMaxExtraDistance = 15;

    // Won (true) or lost, for the result screen.
    static inline bool Finished = false;

    engine::Ref<engine::SceneObject> jumpPoint;
    engine::Ref<engine::SceneObject> kickPoint;
    engine::Ref<engine::Animator> boss;
    std::vector<engine::Ref<engine::SceneObject>> fx;
    engine::Ref<engine::SceneObject> minDistance;
    engine::Ref<engine::SceneObject> maxDistance;
    engine::Ref<engine::Collider> col;
    engine::tween::Tween rushTween;
    engine::RoutineHandle finishRoutine;

    // Stops a running finish at the next frame.
    static void Stop();
    static bool StopRequested() { return stop; }

    // The gems a runner of this power earns at the finish.
    static int Bonus(float power);
    bool Running() const;

    void Reflect(engine::Reflector& r) override;
    void OnCreate() override;
    void OnFrame() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    // Made when the line is created, so that starting it at the finish allocates nothing; it
    // carries the runner that entered.
    engine::Routine IEFinish();
    engine::Vec3 LandingPoint(float power) const;

    static inline bool stop = false;
    bool entered_ = false;
    engine::Ref<engine::Collider> entering_;
    engine::Routine finish_;
};

}  // namespace Stiltano
