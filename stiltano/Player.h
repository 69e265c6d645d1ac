#pragma once
// The stilt runner's body: height and weight in hundredths, changed by formula texts and shown by
// a stilt-top that slides between two points and by blend shape 0 of the body's meshes. A body
// whose weight reaches 0 or whose height reaches 0.1 dies: it throws off its head, shrinks away
// and opens the result screen.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"

#include <string>
#include <string_view>
#include <vector>

namespace Stiltano {

namespace formula {
class Prepared;
}

// Places its object between two local points by its spline value, unclamped.
class SplineController : public engine::Component {
    TWINRUN_COMPONENT("Stiltano.SplineController")
public:
    engine::Vec3 start{0, 0, 0};
    engine::Vec3 end{0, 1, 0};
    float tall = 0;

    void Reflect(engine::Reflector& r) override {
        r.Field("start", start);
        r.Field("end", end);
        r.Field("tall", tall);
    }
    void OnLateFrame() override { Apply(); }
    void Apply() { GetTransform().SetLocalPosition(start + (end - start) * tall); }
};

// Keeps its object at a fixed world offset from another object.
class ConnectBone : public engine::Component {
    TWINRUN_COMPONENT("Stiltano.ConnectBone")
public:
    engine::Ref<engine::SceneObject> target;
    engine::Vec3 offset{0, 0, 0};
    engine::Vec3 originOffset{0, 0, 0};

    void Reflect(engine::Reflector& r) override {
        r.Field("target", target);
        r.Field("offset", offset);
    }
    void OnCreate() override;
    void OnFrame() override;
};

class Player : public engine::Component {
    TWINRUN_COMPONENT("Stiltano.Player")
public:
    static constexpr float tweenTime = 0.45f;
    static constexpr float baseTall = 0.2f;
    static constexpr float baseWeight = 0.2f;

    std::string calculation;
    engine::Ref<engine::Animator> animator;
    engine::Ref<SplineController> splineController;
    std::vector<engine::Ref<engine::SkinnedMeshRenderer>> skinnedMeshes;
    engine::Ref<engine::Rigidbody> head;
    engine::Ref<engine::CharacterController> capsule;

    engine::tween::Tween tallTween;
    engine::tween::Tween weightTween;

    float Weight() const { return weight_; }
    void SetWeight(float weight) { weight_ = weight; }
    float Tall() const { return tall_; }
    void SetTall(float tall) { tall_ = tall; }
    engine::Animator* Animator() const { return animator.Get(); }
    engine::Rigidbody* Head() const { return head.Get(); }
    float Power() const { return (weight_ + tall_) * 0.5f; }
    bool Dead() const { return weight_ <= 0 || tall_ <= 0.1f; }
    // Dead, or left dead by a formula: a body a formula killed goes through its death sequence,
    // whatever later formulas bring back.
    bool Dying() const { return dying_ || Dead(); }
    bool Lost() const { return lose; }

    // Apply a formula text to the height or the weight; a failing formula is logged and changes
    // nothing. Prepared formulas (parsed for the same layout) evaluate without building text.
    void CalculateTall(std::string_view formula);
    void CalculateWeight(std::string_view formula);
    void CalculateTall(const formula::Prepared& formula);
    void CalculateWeight(const formula::Prepared& formula);
    // Animate the stilt-top's spline value or the meshes' blend shape 0 to a new target.
    void UpdateTall(float newTall);
    void UpdateWeight(float newWeight);
    // Fits the runner's capsule to the head's height.
    void UpdateCollider();
    // The death sequence, when the body is dead.
    void CheckDie();
    // The body mesh (first of skinnedMeshes), or nothing.
    engine::SkinnedMeshRenderer* GetBone() const;
    // Opens the result screen, once per body: the death and the finish share it.
    void OpenResult();
    // Dying, or the result screen is already open: the run is over for this body.
    bool Out() const { return Dying() || lose; }

    void Reflect(engine::Reflector& r) override;
    void OnCreate() override;

private:
    float CurrentBlendWeight() const;
    void SetBlendWeight(float weight);
    void FallIfDead();

    float weight_ = baseWeight;
    float tall_ = baseTall;
    bool dying_ = false;
    bool lose = false;
};

// The first active body on the object or below it.
Player* FindBody(engine::SceneObject& object);

}  // namespace Stiltano
