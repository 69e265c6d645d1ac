#pragma once
// The stilt road's trigger items: formula gates, the scaler pickup, hazards (bomb, cutter,
// barrier), gems and the jump pad, each acting once on the runner; and the spinning and
// patrolling movers of hazard parts.
#include "stiltano/Formula.h"

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/tween/Tween.h"

#include <string>

namespace Stiltano {

class Player;

// Whether the collider belongs to the runner (the game's player tag).
bool IsRunner(const engine::Collider& other);

// A gate that applies its formula to the runner's height (Tall) or weight.
class FormulaGate : public engine::Component {
    TWINRUN_COMPONENT_BASE()

    std::string calculation;
    engine::Ref<engine::TextMesh> calculationTextMesh;
    engine::Ref<engine::SceneObject> red;
    engine::Ref<engine::SceneObject> blue;

    // Editing tool: writes the label and shows red or blue for the formula, while the gate is active.
    void RefreshLabel();
    // The same, whether the gate is active or not (for tools that build levels).
    void ShowFormula();

    void Reflect(engine::Reflector& r) override;
    void OnCreate() override;
    void OnTriggerEnter(engine::Collider& other) override;

protected:
    explicit FormulaGate(bool wrapValue) : formula_(wrapValue) {}
    virtual void Apply(Player& body, const formula::Prepared& formula) = 0;

private:
    formula::Prepared formula_;
};

class TallGate final : public FormulaGate {
    TWINRUN_COMPONENT("Stiltano.TallGate", FormulaGate)
public:
    TallGate() : FormulaGate(formula::kTallLayout) {}

protected:
    void Apply(Player& body, const formula::Prepared& formula) override;
};

class WeightGate final : public FormulaGate {
    TWINRUN_COMPONENT("Stiltano.WeightGate", FormulaGate)
public:
    WeightGate() : FormulaGate(formula::kWeightLayout) {}

protected:
    void Apply(Player& body, const formula::Prepared& formula) override;
};

// An item that hides its model and shows its effect when it is spent.
class ModelItem : public engine::Component {
    TWINRUN_COMPONENT_BASE()

    engine::Ref<engine::SceneObject> model;
    engine::Ref<engine::SceneObject> fx;
    engine::Ref<engine::Collider> col;

    void OnCreate() override;

protected:
    void Spend();
    void ReflectModel(engine::Reflector& r);
};

class Scaler final : public ModelItem {
    TWINRUN_COMPONENT("Stiltano.Scaler", ModelItem)
public:
    std::string calculationTall;
    std::string calculationWeight;
    void Reflect(engine::Reflector& r) override;
    void OnCreate() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    formula::Prepared tallFormula_{formula::kTallLayout};
    formula::Prepared weightFormula_{formula::kWeightLayout};
};

class Bomb final : public ModelItem {
    TWINRUN_COMPONENT("Stiltano.Bomb", ModelItem)
public:
    std::string calculation;
    void Reflect(engine::Reflector& r) override;
    void OnCreate() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    formula::Prepared tallFormula_{formula::kTallLayout};
    formula::Prepared weightFormula_{formula::kWeightLayout};
};

class Gem final : public ModelItem {
    TWINRUN_COMPONENT("Stiltano.Gem", ModelItem)
public:
    static constexpr int kValue = 5;
    // The run's gems.
    static inline int Earned = 0;
    void Reflect(engine::Reflector& r) override { ReflectModel(r); }
    void OnTriggerEnter(engine::Collider& other) override;
};

// A blade that cuts the runner's height; its effect is the cut-off piece, dressed like the body.
class Cutter final : public engine::Component {
    TWINRUN_COMPONENT("Stiltano.Cutter")
public:
    std::string calculation;
    engine::Ref<engine::SkinnedMeshRenderer> fx;
    engine::Ref<engine::Collider> col;
    void Reflect(engine::Reflector& r) override;
    void OnCreate() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void ShowPiece(Player& body, engine::Collider& other);
    formula::Prepared tallFormula_{formula::kTallLayout};
};

// A breakable wall that flies aside, alternately left and right.
class Barrier final : public engine::Component {
    TWINRUN_COMPONENT("Stiltano.Barrier")
public:
    // Shared by every barrier for the whole program run.
    static inline bool pushLeft = true;

    std::string calculation;
    engine::Ref<engine::SceneObject> leftDirection;
    engine::Ref<engine::SceneObject> rightDirection;
    float force = 100;
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::Collider> col;
    bool active = true;

    void Reflect(engine::Reflector& r) override;
    void OnCreate() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void FlyOff();
    formula::Prepared tallFormula_{formula::kTallLayout};
    formula::Prepared weightFormula_{formula::kWeightLayout};
};

// A jump pad.
class Kicker final : public engine::Component {
    TWINRUN_COMPONENT("Stiltano.Kicker")
public:
    engine::Ref<engine::Collider> col;
    void OnCreate() override { col = Owner().GetComponent<engine::Collider>(); }
    void OnTriggerEnter(engine::Collider& other) override;
};

// Turns a part to the given Euler angles again and again.
class Spin final : public engine::Component {
    TWINRUN_COMPONENT("Stiltano.Spin")
public:
    engine::Vec3 end{0, 360, 0};
    float time = 5;
    engine::tween::Ease ease = engine::tween::Ease::Linear;
    engine::Ref<engine::SceneObject> move;
    engine::tween::Tween tween;
    engine::tween::Tween mySequence;
    void Reflect(engine::Reflector& r) override;
    void OnCreate() override;
};

// Slides a part between two local points, resting at each end.
class Patrol final : public engine::Component {
    TWINRUN_COMPONENT("Stiltano.Patrol")
public:
    engine::Vec3 start{0, 0, 0};
    engine::Vec3 end{0, 0, 0};
    float time = 1;
    float sleep = 0.25f;
    float delay = 0;
    engine::tween::Ease ease = engine::tween::Ease::Linear;
    engine::Ref<engine::SceneObject> move;
    engine::tween::Tween mySequence;
    void Reflect(engine::Reflector& r) override;
    void OnCreate() override;
};

}  // namespace Stiltano
