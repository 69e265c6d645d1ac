#pragma once
// A stretch of track: where the runner is and which way it faces at a fraction of its length.
#include "track/Environment.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"

#include <vector>

namespace track {

template <class Track>
class TrackPart : public engine::Component {
    TWINRUN_COMPONENT_BASE()

    // Fastest a part may carry the runner, in units a second.
    static constexpr float MAX_SPEED = 1000;
    float speed = 10;
    float Width = 3;  // half-width of the track, the steering limit
    engine::Ref<TrackPart> Backward;
    engine::Ref<TrackPart> Next;

    float Speed() const { return speed; }

    virtual void Init() = 0;
    virtual engine::Vec3 GetPointAtTime(float t) = 0;
    virtual engine::Quat GetDirectionAtTime(float t) = 0;
    virtual float Length() const = 0;
    virtual engine::Vec3 EndPoint() const = 0;
    virtual engine::Vec3 OutDirection() const = 0;
    virtual bool IsAirLine() const = 0;
    virtual void Enter() {}
    virtual void Exit() {}

    // Shows or hides every scenery holder below the part (inactive ones included). The holders
    // are found on the first call, when the level starts, so switching parts in play allocates
    // nothing.
    void SetActiveEnvironment(bool active) {
        if (!environmentFound_) {
            std::vector<EnvironmentPart<Track>*> found;
            Owner().GetComponentsInChildren(found, true);
            environment_.assign(found.begin(), found.end());
            environmentFound_ = true;
        }
        for (auto& holder : environment_)
            if (holder) holder->Owner().SetActive(active);
    }

    void Reflect(engine::Reflector& r) override {
        r.Field(
            "speed", speed, [](float v) { return v > 0 && v <= MAX_SPEED; }, "must be above 0 and at most 1000");
        r.Field("Width", Width);
    }

private:
    std::vector<engine::Ref<EnvironmentPart<Track>>> environment_;
    bool environmentFound_ = false;
};

}  // namespace track
