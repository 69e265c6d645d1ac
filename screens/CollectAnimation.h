#pragma once
// Bursts a set of icons out of a point, lets them hang, then flies them one after another to a
// target, reporting each arrival with its place in the sequence (0 to 1) and then the end.
//
// The icons are copies of the object's first child (the template), made once at creation.
// Distances are world units; under a canvas they are the canvas' reference units divided by
// unitLength, so a flight takes the same time on every screen size.
#include "screens/ScreenGames.h"

#include "engine/assets/Instantiate.h"
#include "engine/core/Event.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"

#include <functional>
#include <memory>
#include <vector>

namespace screens {

// Seconds from the start of a run of n icons flying for `travel` seconds until its end report.
inline float CollectEndTime(float travel, int n) { return travel + 0.6f + static_cast<float>(n) * 0.05f; }
// The place of icon i of n in the sequence; a lone icon reports 1 (the run is complete).
inline float CollectStep(int i, int n) { return n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 1.f; }

template <class S>
class CollectAnimation : public engine::Component {
    TWINRUN_COMPONENT(S::kCollectAnimationType)
public:
    static constexpr float EXPLODE_TIME = 0.6f;
    static constexpr float ICON_INTERVAL = 0.08f;

    engine::Ref<engine::SceneObject> target;
    int amount = 10;
    float radius = 10;
    bool autoStart = false;
    float moveSpeed = 1000;
    float delay = 0;
    float unitLength = 1;  // reference units of a canvas that count as one unit of distance

    engine::Event<> completeEvent;
    engine::Event<float> stepEvent;

    const std::vector<engine::Ref<engine::SceneObject>>& Icons() const { return icons; }

    void Reflect(engine::Reflector& r) override {
        r.Field("target", target);
        r.Field("amount", amount);
        r.Field("radius", radius);
        r.Field("autoStart", autoStart);
        r.Field("moveSpeed", moveSpeed);
        r.Field("delay", delay);
        r.Field("unitLength", unitLength);
    }

    void OnCreate() override {
        engine::Transform* first = GetTransform().GetChild(0);
        if (!first) return;
        engine::SceneObject& iconTemplate = first->Owner();
        iconTemplate.SetActive(false);
        icons.reserve(static_cast<std::size_t>(amount > 0 ? amount : 0));
        for (int i = 0; i < amount; ++i)
            if (engine::SceneObject* icon = engine::assets::Copy(iconTemplate, &GetTransform())) {
                icon->SetActive(false);
                icons.emplace_back(icon);
            }
    }

    void OnActivate() override {
        if (!autoStart) return;
        if (delay > 0)
            engine::tween::DelayedCall(delay, [this] { Collect({}, {}, moveSpeed); }).SetRealTime().SetTarget(&Owner());
        else Collect({}, {}, moveSpeed);
    }

    // Runs the animation once; both callbacks may be empty.
    void Collect(std::function<void()> onComplete, std::function<void(float)> onStep, float speed) {
        const engine::Vec3 end = target ? target->GetTransform().Position() : GetTransform().Position();
        const float travel = speed > 0 ? Distance(end) / speed : 0;
        const int n = static_cast<int>(icons.size());
        auto step = std::make_shared<std::function<void(float)>>(std::move(onStep));
        for (int i = 0; i < n; ++i) Launch(i, n, end, travel, step);
        engine::tween::DelayedCall(CollectEndTime(travel, n),
                                   [this, done = std::move(onComplete)] {
                                       if (done) done();
                                       completeEvent.Raise();
                                   })
            .SetRealTime()
            .SetTarget(&Owner());
    }

private:
    float Distance(engine::Vec3 end) {
        float distance = glm::length(end - GetTransform().Position());
        if (auto* canvas = Owner().template GetComponentInParent<engine::ui::Canvas>())
            if (canvas->ScaleFactor() > 0) distance /= canvas->ScaleFactor();
        return unitLength > 0 ? distance / unitLength : distance;
    }

    void Launch(int i, int n, engine::Vec3 end, float travel, const std::shared_ptr<std::function<void(float)>>& step) {
        engine::SceneObject* icon = icons[static_cast<std::size_t>(i)].Get();
        if (!icon) return;
        engine::Transform& t = icon->GetTransform();
        engine::tween::KillAll(t);
        icon->SetActive(true);
        t.SetLocalPosition({0, 0, 0});
        engine::tween::MoveLocal(t, engine::Random::InsideUnitSphere() * radius, EXPLODE_TIME);
        const float p = CollectStep(i, n);
        engine::tween::Move(t, end, travel)
            .SetDelay(EXPLODE_TIME + static_cast<float>(i) * ICON_INTERVAL)
            .OnComplete([this, step, p, iconRef = engine::Ref<engine::SceneObject>(icon)] {
                if (*step) (*step)(p);
                stepEvent.Raise(p);
                if (iconRef) iconRef->SetActive(false);
            });
    }

    std::vector<engine::Ref<engine::SceneObject>> icons;
};

}  // namespace screens
