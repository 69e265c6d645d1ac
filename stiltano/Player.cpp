/*
 * Applies formulas to the runner's height and weight and turns the new values into motion, a fall
 * and a death. A formula changes the stored number at once, while the stilt-top and the blend
 * shape glide to it over tweenTime, so the game's rules know the result before it is visible. A
 * lethal value sets dying_ and starts the fall immediately; the flying head and the result screen
 * wait until a tween ends. ConnectBone works apart from this and carries its object along with
 * another one.
 */
#include "stiltano/Player.h"

#include "stiltano/FinishLine.h"
#include "stiltano/Formula.h"
#include "stiltano/PlayerController.h"

#include "framework/Stiltano.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace Stiltano {
namespace {

constexpr float kTallLow = -0.2f, kTallHigh = 1.f;
constexpr float kWeightLow = -20.f, kWeightHigh = 100.f;
// Lies below the -20 that a weight of 0 maps to, so the shrinking goes on past an empty body.
constexpr float kShrinkWeight = -30.f;
constexpr int kPushMin = 300, kPushMax = 650;

// Linear and unclamped: the base height 0.2 gives -0.2 + 1.2 * 0.2 = 0.04 on the spline, and the
// base weight 0.2 gives -20 + 120 * 0.2 = 4 on the blend shape.
float Map(float low, float high, float v) { return low + (high - low) * v; }

}  // namespace

void ConnectBone::OnCreate() {
    if (engine::SceneObject* t = target.Get()) originOffset = GetTransform().Position() - t->GetTransform().Position();
}

void ConnectBone::OnFrame() {
    if (engine::SceneObject* t = target.Get())
        GetTransform().SetPosition(t->GetTransform().Position() + originOffset + offset);
}

Player* FindBody(engine::SceneObject& object) { return object.GetComponentInChildren<Player>(); }

void Player::Reflect(engine::Reflector& r) {
    r.Field("calculation", calculation);
    r.Field("animator", animator);
    r.Field("splineController", splineController);
    r.Field("skinnedMeshes", skinnedMeshes);
    r.Field("head", head);
}

void Player::OnCreate() {
    // Without a parent, capsule stays empty and UpdateCollider does nothing.
    if (engine::Transform* parent = GetTransform().Parent())
        capsule = parent->Owner().GetComponentInParent<engine::CharacterController>();
    if (engine::SkinnedMeshRenderer* bone = GetBone())
        bone->SharedMaterial();  // made now: a cutter dresses its piece in it
}

void Player::CalculateTall(std::string_view formula) {
    if (!formula.empty()) CalculateTall(formula::Prepared(formula, formula::kTallLayout));
}

void Player::CalculateWeight(std::string_view formula) {
    if (!formula.empty()) CalculateWeight(formula::Prepared(formula, formula::kWeightLayout));
}

void Player::CalculateTall(const formula::Prepared& formula) {
    if (formula.Tail().empty()) return;
    std::string error;
    const std::optional<float> value = formula.Apply(tall_, &error);
    if (!value) {
        engine::log::Error("{}", error);
        return;
    }
    tall_ = *value;
    UpdateTall(Map(kTallLow, kTallHigh, tall_));
}

void Player::CalculateWeight(const formula::Prepared& formula) {
    if (formula.Tail().empty()) return;
    std::string error;
    const std::optional<float> value = formula.Apply(weight_, &error);
    if (!value) {
        engine::log::Error("{}", error);
        return;
    }
    weight_ = *value;
    UpdateWeight(Map(kWeightLow, kWeightHigh, weight_));
}

// Starts from the value shown now, not from the previous target, so a second gate passed in
// mid-glide doesn't make the stilts jump. The old tween is killed first, or two would write the
// same value; the new one brings its own collider fit and death check.
void Player::UpdateTall(float newTall) {
    const engine::Ref<SplineController> spline = splineController;
    const float from = spline ? spline->tall : 0;
    tallTween.Kill();
    tallTween = engine::tween::Value(from, newTall, tweenTime,
                                     [spline](float v) {
                                         if (spline) spline->tall = v;
                                     })
                    .SetTarget(this)
                    .OnComplete([this] {
                        // Has to precede CheckDie, which may detach the head that this measures.
                        UpdateCollider();
                        CheckDie();
                    });
    FallIfDead();
}

void Player::UpdateWeight(float newWeight) {
    const float from = CurrentBlendWeight();
    weightTween.Kill();
    weightTween = engine::tween::Value(from, newWeight, tweenTime, [this](float v) { SetBlendWeight(v); })
                      .SetTarget(this)
                      .OnComplete([this] { CheckDie(); });
    FallIfDead();
}

// Records the death at the moment of the formula: if a weight of 0 is raised to 0.3 before the
// tween ends, dying_ still sends CheckDie through the whole sequence.
void Player::FallIfDead() {
    if (!Dead()) return;
    dying_ = true;
    FinishLine::Stop();
    if (engine::Animator* a = Animator()) a->SetTrigger("fall");
}

// With the head at local y 2 the height becomes 2 and the centre 1, so the capsule's foot stays in
// place while its top follows the head.
void Player::UpdateCollider() {
    engine::CharacterController* c = capsule.Get();
    engine::Rigidbody* h = Head();
    if (!c || !h) return;
    const float y = GetTransform().InverseTransformPoint(h->GetTransform().Position()).y;
    c->SetHeight(y);
    const engine::Vec3 centre = c->Center();
    c->SetCenter({centre.x, y / 2, centre.z});
}

void Player::CheckDie() {
    if (!Dying()) return;
    OpenResult();
    PlayerController::CanSwipe = false;
    if (engine::Rigidbody* h = Head()) {
        engine::Transform& t = h->GetTransform();
        // The head leaves the body first, keeping its place in the world, so hiding the meshes
        // later doesn't take it along. It must stop being kinematic before the push, as a
        // kinematic body ignores forces.
        t.SetParent(nullptr, true);
        h->SetIsKinematic(false);
        const float push = static_cast<float>(engine::Random::Range(kPushMin, kPushMax));
        h->AddForceAtPosition(t.Forward() * push, t.Position() + engine::Random::InsideUnitSphere());
    }
    const float from = CurrentBlendWeight();
    // Sharing weightTween with UpdateWeight means a weight change still under way can't fight the
    // shrinking.
    weightTween.Kill();
    weightTween = engine::tween::Value(from, kShrinkWeight, tweenTime, [this](float v) { SetBlendWeight(v); })
                      .SetEase(engine::tween::Ease::Linear)
                      .SetTarget(this)
                      .OnComplete([this] {
                          for (auto& mesh : skinnedMeshes)
                              if (mesh) mesh->Owner().SetActive(false);
                      });
}

void Player::OpenResult() {
    if (lose) return;
    // Set even when there is no SceneMaster, so Out holds from here on.
    lose = true;
    if (auto* scenes = SceneMaster::Instance()) scenes->OpenScene(SceneID::Result);
}

engine::SkinnedMeshRenderer* Player::GetBone() const {
    return skinnedMeshes.empty() ? nullptr : skinnedMeshes[0].Get();
}

float Player::CurrentBlendWeight() const {
    const engine::SkinnedMeshRenderer* bone = GetBone();
    return bone ? bone->GetBlendShapeWeight(0) : 0.f;
}

void Player::SetBlendWeight(float weight) {
    for (auto& mesh : skinnedMeshes)
        if (mesh) mesh->SetBlendShapeWeight(0, weight);
}

}  // namespace Stiltano
