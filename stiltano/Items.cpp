/*
 * Holds what the runner meets on the road, plus two movers. Items with a formula parse it in
 * OnCreate through Prepare, so that contact only has to evaluate it. OnTriggerEnter then filters
 * by IsRunner, finds the Player with FindBody and hands it the prepared formula for height, weight
 * or both. Gems add to the shared Gem::Earned and the jump pad calls the PlayerController instead.
 * Items disable themselves on use so they act once, while Spin and Patrol just start endless
 * tweens when created.
 */
#include "stiltano/Items.h"

#include "stiltano/Formula.h"
#include "stiltano/Player.h"
#include "stiltano/PlayerController.h"

#include "framework/Amounts.h"
#include "framework/Stiltano.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace Stiltano {
namespace {

void Play(std::string_view sound) {
    if (auto* sounds = SoundManager::Instance()) sounds->PlaySFX(sound, 1);
}

void SetActive(const engine::Ref<engine::SceneObject>& object, bool active) {
    if (engine::SceneObject* o = object.Get()) o->SetActive(active);
}

void Disable(const engine::Ref<engine::Collider>& collider) {
    if (engine::Collider* c = collider.Get()) c->SetEnabled(false);
}

// Parses a formula field for each layout it is applied in, before play; a formula that doesn't
// parse is reported once, with its item.
void Prepare(const engine::Component& item, std::string_view text, std::initializer_list<formula::Prepared*> layouts) {
    std::string_view why;
    // Each layout takes the text even after one has failed, but only the first reason is kept. The
    // view in why points into a Prepared's own error text, which lives as long as that Prepared
    // holds the tail.
    for (formula::Prepared* prepared : layouts)
        if (why.empty()) why = prepared->Of(text).Error();
        else prepared->Of(text);
    if (!why.empty())
        engine::log::Error("{} on '{}': the formula '{}' doesn't parse: {}", item.TypeName(), item.Owner().Name(), text,
                           why);
}

}  // namespace

// Goes by the tag alone, so a match doesn't prove there is a Player; callers that need one still
// test what FindBody returns.
bool IsRunner(const engine::Collider& other) { return other.Owner().CompareTag(GameConst::Data().playertag); }

// ---- formula gates ----

void FormulaGate::Reflect(engine::Reflector& r) {
    r.Field("calculation", calculation);
    r.Field("calculationTextMesh", calculationTextMesh);
    r.Field("red", red);
    r.Field("blue", blue);
    r.Handler("RefreshLabel", [this] { RefreshLabel(); });
}

void FormulaGate::RefreshLabel() {
    // A gate that was passed is inactive, so a refresh leaves it alone.
    if (IsActiveAndEnabled()) ShowFormula();
}

void FormulaGate::ShowFormula() {
    if (engine::TextMesh* label = calculationTextMesh.Get()) label->SetText(formula::Label(calculation));
    // The text decides the colour, not the result: "+10" shows blue, while "/2" shows red under
    // the label ":2".
    const bool shrinking = formula::IsShrinking(calculation);
    SetActive(red, shrinking);
    SetActive(blue, !shrinking);
}

void FormulaGate::OnCreate() { Prepare(*this, calculation, {&formula_}); }

void FormulaGate::OnTriggerEnter(engine::Collider& other) {
    if (!IsRunner(other)) return;
    // Comes before the body is looked up, so the gate is used up even if none is found.
    Owner().SetActive(false);
    Player* body = FindBody(other.Owner());
    if (!body) return;
    // Of parses again only if calculation has changed since OnCreate; otherwise the parser made
    // there is reused.
    Apply(*body, formula_.Of(calculation));
    Play(formula::IsShrinking(calculation) ? "punch" : "bubble");
}

// The two gates differ only in the measure they change; contact, label and sound are shared in
// FormulaGate.
void TallGate::Apply(Player& body, const formula::Prepared& formula) { body.CalculateTall(formula); }
void WeightGate::Apply(Player& body, const formula::Prepared& formula) { body.CalculateWeight(formula); }

// ---- items with a model and an effect ----

void ModelItem::OnCreate() {
    SetActive(fx, false);
    col = Owner().GetComponent<engine::Collider>();
}

// Only the collider and the model go; the owner stays active, unlike a gate, which switches off
// its whole object.
void ModelItem::Spend() {
    Disable(col);
    SetActive(model, false);
    SetActive(fx, true);
}

void ModelItem::ReflectModel(engine::Reflector& r) {
    r.Field("model", model);
    r.Field("fx", fx);
}

void Scaler::Reflect(engine::Reflector& r) {
    r.Field("calculationTall", calculationTall);
    r.Field("calculationWeight", calculationWeight);
    ReflectModel(r);
}

void Scaler::OnCreate() {
    ModelItem::OnCreate();
    Prepare(*this, calculationWeight, {&weightFormula_});
    Prepare(*this, calculationTall, {&tallFormula_});
}

void Scaler::OnTriggerEnter(engine::Collider& other) {
    if (!IsRunner(other)) return;
    Spend();
    Player* body = FindBody(other.Owner());
    if (!body) return;
    // Weight and height have separate formulas here, whereas Bomb applies one text to both.
    body->CalculateWeight(weightFormula_.Of(calculationWeight));
    body->CalculateTall(tallFormula_.Of(calculationTall));
    Play("hit-03");
}

void Bomb::Reflect(engine::Reflector& r) {
    r.Field("calculation", calculation);
    ReflectModel(r);
}

void Bomb::OnCreate() {
    ModelItem::OnCreate();
    // One text is prepared twice because weight and height use different layouts. Values count in
    // hundredths: "-20" takes 0.5 to 50 - 20 = 30, which is 0.3.
    Prepare(*this, calculation, {&weightFormula_, &tallFormula_});
}

void Bomb::OnTriggerEnter(engine::Collider& other) {
    if (!IsRunner(other)) return;
    Spend();
    Player* body = FindBody(other.Owner());
    if (!body) return;
    body->CalculateWeight(weightFormula_.Of(calculation));
    body->CalculateTall(tallFormula_.Of(calculation));
    Play("explosion");
}

void Gem::OnTriggerEnter(engine::Collider& other) {
    if (!IsRunner(other)) return;
    // Needs no body, so the gem counts for whatever collider bears the runner's tag.
    Earned = framework::AddAmounts(Earned, kValue, "Gem.Earned");
    Spend();
    Play("collect");
}

// ---- cutter ----

void Cutter::Reflect(engine::Reflector& r) {
    r.Field("calculation", calculation);
    r.Field("fx", fx);
}

void Cutter::OnCreate() {
    if (engine::SkinnedMeshRenderer* piece = fx.Get()) {
        piece->Owner().SetActive(false);
        // What ShowPiece sets is made now, not when the blade cuts: the piece's materials and its
        // blend-shape weight.
        piece->SharedMaterial();
        // Writing back the weight just read leaves the shape unchanged.
        piece->SetBlendShapeWeight(0, piece->GetBlendShapeWeight(0));
    }
    col = Owner().GetComponent<engine::Collider>();
    Prepare(*this, calculation, {&tallFormula_});
}

void Cutter::OnTriggerEnter(engine::Collider& other) {
    if (!IsRunner(other)) return;
    Player* body = FindBody(other.Owner());
    // Checked before anything is spent, so a contact without a body leaves the cutter armed.
    if (!body) return;
    // Runs before the formula, so the piece copies the bone's shape and material and the head's
    // position as they were before the cut.
    ShowPiece(*body, other);
    engine::log::Error("cut");
    body->CalculateTall(tallFormula_.Of(calculation));
    Play("tearing");
    Disable(col);
}

void Cutter::ShowPiece(Player& body, engine::Collider& other) {
    engine::SkinnedMeshRenderer* piece = fx.Get();
    if (!piece) return;
    if (engine::SkinnedMeshRenderer* bone = body.GetBone()) {
        piece->SetBlendShapeWeight(0, bone->GetBlendShapeWeight(0));
        piece->SetSharedMaterial(bone->SharedMaterial());
    }
    const engine::Rigidbody* head = body.Head();
    const engine::Vec3 headPosition = head ? head->GetTransform().Position() : body.GetTransform().Position();
    // The runner's collider supplies only x and z; the height comes from the piece's own position,
    // so the part appears at the level of the blade.
    const engine::Vec3 p = other.ClosestPoint(headPosition);
    engine::Transform& t = piece->GetTransform();
    const float y = t.Position().y;
    const engine::Vec3 f = t.Forward();
    // Moves the piece half a unit back along its forward axis: facing +z with p.z at 10, it is
    // placed at 9.5. It is shown only afterwards, already in position.
    t.SetPosition({p.x - f.x / 2, y - f.y / 2, p.z - f.z / 2});
    piece->Owner().SetActive(true);
}

// ---- barrier ----

void Barrier::Reflect(engine::Reflector& r) {
    r.Field("calculation", calculation);
    r.Field("leftDirection", leftDirection);
    r.Field("rightDirection", rightDirection);
    r.Field("force", force);
    r.Field("active", active);
}

void Barrier::OnCreate() {
    rb = Owner().GetComponent<engine::Rigidbody>();
    col = Owner().GetComponent<engine::Collider>();
    Prepare(*this, calculation, {&weightFormula_, &tallFormula_});
}

void Barrier::OnTriggerEnter(engine::Collider& other) {
    if (!IsRunner(other) || !active) return;
    // No longer a trigger, the barrier can collide as a solid body while it flies off.
    if (engine::Collider* c = col.Get()) c->SetIsTrigger(false);
    FlyOff();
    // Flipped after FlyOff, which reads it to pick the side; flipping first would throw the
    // barrier the other way.
    pushLeft = !pushLeft;
    active = false;
    Player* body = FindBody(other.Owner());
    if (!body) return;
    // Only the larger measure is hit: weight 0.6 against height 0.4 changes the weight. Equal
    // values change the height.
    if (body->Weight() > body->Tall()) body->CalculateWeight(weightFormula_.Of(calculation));
    else body->CalculateTall(tallFormula_.Of(calculation));
    Play("punch");
}

void Barrier::FlyOff() {
    engine::Rigidbody* body = rb.Get();
    if (!body) return;
    body->SetUseGravity(true);
    const engine::SceneObject* side = (pushLeft ? leftDirection : rightDirection).Get();
    // Without a direction object the push is zero and the barrier simply drops under gravity.
    const engine::Vec3 way = side ? side->GetTransform().Forward() : engine::Vec3(0);
    // The force acts at a random point one unit from the barrier's position, so it tumbles
    // differently each time instead of sliding off straight.
    body->AddForceAtPosition(way * force, GetTransform().Position() + engine::Random::OnUnitSphere());
    Owner().SetLayer(GameConst::Data().brokenLayer);
}

// ---- jump pad ----

void Kicker::OnTriggerEnter(engine::Collider& other) {
    if (!IsRunner(other)) return;
    // Disabled before the jump, so one pad gives one jump.
    Disable(col);
    if (auto* controller = other.Owner().GetComponent<PlayerController>()) controller->Jump();
}

// ---- movers ----

void Spin::Reflect(engine::Reflector& r) {
    r.Field("end", end);
    r.Field("time", time);
    r.Field("ease", ease);
    r.Field("move", move);
}

void Spin::OnCreate() {
    engine::SceneObject* part = move.Get();
    if (!part) return;
    mySequence = engine::tween::Sequence();
    mySequence
        .Append(engine::tween::RotateLocal(part->GetTransform(), end, time, engine::tween::RotateMode::Beyond360)
                    .SetEase(ease))
        .SetLoops(-1, engine::tween::LoopType::Restart)
        .SetEase(ease);
}

void Patrol::Reflect(engine::Reflector& r) {
    r.Field("start", start);
    r.Field("end", end);
    r.Field("time", time);
    r.Field("sleep", sleep);
    r.Field("delay", delay);
    r.Field("ease", ease);
    r.Field("move", move);
}

void Patrol::OnCreate() {
    engine::SceneObject* part = move.Get();
    if (!part) return;
    engine::Transform& t = part->GetTransform();
    // The part is put at start first, so the opening pause is spent there and not wherever the
    // scene left it.
    t.SetLocalPosition(start);
    mySequence = engine::tween::Sequence();
    // A cycle is pause, way out, pause, way back: with sleep 1 and time 2 it lasts 6 seconds. It
    // ends at start, so the restart makes no jump.
    mySequence.AppendInterval(sleep)
        .Append(engine::tween::MoveLocal(t, end, time).SetEase(ease))
        .AppendInterval(sleep)
        .Append(engine::tween::MoveLocal(t, start, time).SetEase(ease))
        .SetLoops(-1, engine::tween::LoopType::Restart)
        .SetEase(ease);
    if (delay > 0) mySequence.SetDelay(delay);
}

}  // namespace Stiltano
