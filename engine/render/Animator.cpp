/*
 * Loads animation state tables from JSON and plays them on a figure by writing local transforms to
 * its parts. Load parses a table once and shares it through a cache, and each animator holds only
 * indices into it plus two clocks, one for the current state and one for the state being left.
 * Each Advance makes sure the table and the part bindings exist, moves the clocks, may move on to
 * the next state, then blends the poses and applies them. Poses are pure functions of time and are
 * added to the rest transforms that Rebind recorded, so offsets do not pile up from frame to
 * frame.
 */
#include "engine/render/Animator.h"

#include "engine/core/Clock.h"
#include "engine/core/Content.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace engine {

namespace {

// In the order of AnimatorPart, since an index into this array is also the index into a pose,
// partNames and the bindings.
constexpr std::string_view kPartNames[kAnimatorPartCount] = {"Body", "Head", "ArmL", "ArmR", "LegL", "LegR"};
// In the order of PoseKind, because ParsePose casts the index found here straight to the enum. A
// new pose needs its name at the same position.
constexpr std::string_view kPoseNames[] = {"idle", "run",  "hop", "crawl", "jump", "fall",
                                           "dead", "kick", "win", "spin",  "still"};

PartOffset& Part(Pose& pose, AnimatorPart part) { return pose[static_cast<std::size_t>(part)]; }

// The phase counts in whole cycles, not radians: a phase of 0.25 starts the wave at its peak, so
// the idle head nod runs a quarter cycle ahead of the body's rise.
float Wave(float t, float cyclesPerSecond, float phase = 0) {
    return std::sin((t * cyclesPerSecond + phase) * 2 * math::kPi);
}

// 0 at the start of a timed move, 1 at its end (clamped).
float Progress(float t, float duration) { return duration > 0 ? math::Clamp01(t / duration) : math::Clamp01(t / 0.4f); }

// Lifts the arms sideways: degrees from hanging down.
void RaiseArms(Pose& pose, float degrees) {
    // Opposite signs mirror the two arms. Adding to z leaves a swing already set in x untouched.
    Part(pose, AnimatorPart::ArmL).euler.z -= degrees;
    Part(pose, AnimatorPart::ArmR).euler.z += degrees;
}

// Each arm swings against the leg on its own side, as in walking. The x angles are assigned, not
// added, so a pose that tilts the limbs further must do so after this call.
void SwingLimbs(Pose& pose, float t, float cycles, float legDegrees, float armDegrees) {
    const float s = Wave(t, cycles);
    Part(pose, AnimatorPart::LegL).euler.x = legDegrees * s;
    Part(pose, AnimatorPart::LegR).euler.x = -legDegrees * s;
    Part(pose, AnimatorPart::ArmL).euler.x = -armDegrees * s;
    Part(pose, AnimatorPart::ArmR).euler.x = armDegrees * s;
}

}  // namespace

// Starts from zero offsets, so a case sets only what differs from rest. Only Jump and Kick stretch
// to the duration; Fall and Dead settle in fixed times and the others run on t alone.
Pose EvaluatePose(PoseKind kind, float t, float duration) {
    Pose pose{};
    PartOffset& body = Part(pose, AnimatorPart::Body);
    switch (kind) {
        case PoseKind::Idle:
            body.position.y = 0.02f * Wave(t, 0.5f);
            Part(pose, AnimatorPart::Head).euler.x = 3 * Wave(t, 0.5f, 0.25f);
            // The arms drift between 3 and 9 degrees out, in step with the body's rise.
            RaiseArms(pose, 6 + 3 * Wave(t, 0.5f));
            break;
        case PoseKind::Run:
            SwingLimbs(pose, t, 1.8f, 40, 35);
            body.euler.x = 10;
            // Taking the absolute value doubles the rate: the legs swing 1.8 cycles a second while
            // the body bobs 3.6 times, once for each leg's stride.
            body.position.y = 0.06f * std::abs(Wave(t, 1.8f));
            break;
        case PoseKind::Hop: {
            // Both legs together, the body bouncing on each hop.
            const float hop = std::abs(Wave(t, 1.4f));
            Part(pose, AnimatorPart::LegL).euler.x = -25 * hop;
            Part(pose, AnimatorPart::LegR).euler.x = -25 * hop;
            body.position.y = 0.3f * hop;
            // The hops come at 2.8 a second and this roll at 0.7 cycles a second, so the body
            // leans to one side for two hops and to the other for the next two.
            body.euler.z = 8 * Wave(t, 0.7f);
            RaiseArms(pose, 30 + 25 * hop);
            break;
        }
        case PoseKind::Crawl:
            body.euler.x = 60;
            body.position.y = -0.3f;
            Part(pose, AnimatorPart::Head).euler.x = -40;
            SwingLimbs(pose, t, 1.2f, 20, 45);
            // Subtracted after SwingLimbs has assigned the swing of 45 degrees either way, so the
            // arms reach between -115 and -25 degrees.
            Part(pose, AnimatorPart::ArmL).euler.x -= 70;
            Part(pose, AnimatorPart::ArmR).euler.x -= 70;
            break;
        case PoseKind::Jump: {
            // The half sine is 0 at both ends, so the jump leaves and returns to rest smoothly.
            // With a duration of 0.6, t = 0.3 gives p = 0.5 and a full tuck: legs at -50 degrees,
            // arms raised 120, body up 0.2. Without a duration the move takes 0.4 seconds.
            const float p = Progress(t, duration);
            const float tuck = std::sin(p * math::kPi);
            Part(pose, AnimatorPart::LegL).euler.x = -50 * tuck;
            Part(pose, AnimatorPart::LegR).euler.x = -50 * tuck;
            RaiseArms(pose, 120 * tuck);
            body.position.y = 0.2f * tuck;
            break;
        }
        case PoseKind::Fall:
        case PoseKind::Dead: {
            // The time to topple is fixed by the kind and ignores the state's duration: 0.5
            // seconds for Dead, 0.8 for Fall. After that p stays at 1 and the body holds its final
            // lean.
            const float p = Progress(t, kind == PoseKind::Dead ? 0.5f : 0.8f);
            body.euler.x = -(kind == PoseKind::Dead ? 90.f : 70.f) * p;
            body.position.y = -0.3f * p;
            // A falling figure keeps thrashing at full strength, while a dead one fades out with
            // the topple: halfway, at 0.25 seconds, the limbs swing half as far, and from 0.5
            // seconds on they are still.
            const float flail = kind == PoseKind::Fall ? 1.f : 1 - p;
            Part(pose, AnimatorPart::ArmL).euler.x = 60 * flail * Wave(t, 3);
            Part(pose, AnimatorPart::ArmR).euler.x = -60 * flail * Wave(t, 3);
            Part(pose, AnimatorPart::LegL).euler.x = 30 * flail * Wave(t, 2.5f);
            Part(pose, AnimatorPart::LegR).euler.x = -30 * flail * Wave(t, 2.5f);
            RaiseArms(pose, 50 * p);
            break;
        }
        case PoseKind::Kick: {
            const float p = Progress(t, duration);
            // Rises and returns like the jump's tuck, with the right leg at its full -95 degrees
            // halfway through the duration.
            const float swing = std::sin(p * math::kPi);
            Part(pose, AnimatorPart::LegR).euler.x = -95 * swing;
            Part(pose, AnimatorPart::LegL).euler.x = 15 * swing;
            body.euler.x = -15 * swing;
            Part(pose, AnimatorPart::ArmL).euler.x = 40 * swing;
            Part(pose, AnimatorPart::ArmR).euler.x = 40 * swing;
            break;
        }
        case PoseKind::Win: {
            const float bounce = std::abs(Wave(t, 1.2f));
            RaiseArms(pose, 150 + 15 * Wave(t, 2.4f));
            body.position.y = 0.15f * bounce;
            Part(pose, AnimatorPart::Head).euler.z = 10 * Wave(t, 1.2f);
            break;
        }
        case PoseKind::Spin:
            // One and a half turns a second: 540 degrees after one second. The angle is not
            // wrapped and keeps growing with t.
            body.euler.x = -360 * t * 1.5f;
            RaiseArms(pose, 90);
            break;
        case PoseKind::Still: break;
    }
    return pose;
}

// ---- table ----

int AnimatorTable::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {

// A null entry stands for a table that failed to load. The transparent comparator lets a
// string_view be looked up without building a string.
std::map<std::string, std::shared_ptr<const AnimatorTable>, std::less<>>& TableCache() {
    static std::map<std::string, std::shared_ptr<const AnimatorTable>, std::less<>> cache;
    return cache;
}

// Matches the exact lower-case name and leaves out unchanged on failure. "crawl" is found at index
// 3, which is PoseKind::Crawl.
bool ParsePose(const nlohmann::ordered_json& j, PoseKind& out) {
    if (!j.is_string()) return false;
    for (std::size_t i = 0; i < std::size(kPoseNames); ++i)
        if (kPoseNames[i] == j.get<std::string>()) {
            out = static_cast<PoseKind>(i);
            return true;
        }
    return false;
}

// A missing key is not a fault: out keeps the default it came with, such as speed 1 or duration 0.
// Only a value that is present but negative or not a number fails.
bool ReadNumber(const nlohmann::ordered_json& state, const char* key, float& out, std::string& fault) {
    auto it = state.find(key);
    if (it == state.end()) return true;
    if (!it->is_number() || it->get<float>() < 0) {
        fault = fmt::format("\"{}\" must be a number of at least 0", key);
        return false;
    }
    out = it->get<float>();
    return true;
}

// An object's members in name order: states are numbered, and faults found, in that order.
std::vector<std::pair<std::string_view, const nlohmann::ordered_json*>> ByName(const nlohmann::ordered_json& object) {
    // The views and pointers refer into the JSON object, so it must outlive the returned list and
    // stay unchanged.
    std::vector<std::pair<std::string_view, const nlohmann::ordered_json*>> members;
    for (auto it = object.begin(); it != object.end(); ++it) members.emplace_back(it.key(), &it.value());
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return members;
}

// Fills the table as it reads and stops at the first fault, so after a false return the table may
// be half filled and must be dropped, as Load does.
bool ParseTable(const nlohmann::ordered_json& j, AnimatorTable& table, std::string& fault) {
    if (!j.is_object() || !j.contains("states") || !j["states"].is_object() || j["states"].empty()) {
        fault = "\"states\" must be an object naming at least one state";
        return false;
    }
    const auto states = ByName(j["states"]);
    for (const auto& [name, member] : states) {
        const nlohmann::ordered_json& s = *member;
        AnimatorState state;
        state.name = name;
        if (!s.is_object() || !s.contains("pose") || !ParsePose(s["pose"], state.pose)) {
            fault = fmt::format(
                "state \"{}\" needs a \"pose\" among idle, run, hop, crawl, jump, fall, dead, kick, win, spin, still",
                name);
            return false;
        }
        if (!ReadNumber(s, "speed", state.speed, fault) || !ReadNumber(s, "duration", state.duration, fault)) {
            // The old fault text is read while the new string is being built and is replaced only
            // afterwards, so the state's name ends up in front of it.
            fault = fmt::format("state \"{}\": {}", name, fault);
            return false;
        }
        table.states.push_back(std::move(state));
    }
    // Second pass: "next" may name a later state.
    for (const auto& [name, member] : states) {
        const nlohmann::ordered_json& s = *member;
        if (!s.contains("next")) continue;
        // A value that is not a string takes the same path as an unknown name: both give -1 and
        // the same message.
        const int next = s["next"].is_string() ? table.FindState(s["next"].get<std::string>()) : -1;
        if (next < 0) {
            fault = fmt::format("state \"{}\": \"next\" names no state", name);
            return false;
        }
        table.states[static_cast<std::size_t>(table.FindState(name))].next = next;
    }
    if (auto it = j.find("initial"); it != j.end()) {
        table.initial = it->is_string() ? table.FindState(it->get<std::string>()) : -1;
        if (table.initial < 0) {
            fault = "\"initial\" names no state";
            return false;
        }
    }
    if (auto it = j.find("triggers"); it != j.end()) {
        if (!it->is_object()) {
            fault = "\"triggers\" must be an object of trigger to state";
            return false;
        }
        for (const auto& [trigger, member] : ByName(*it)) {
            const nlohmann::ordered_json& target = *member;
            const int state = target.is_string() ? table.FindState(target.get<std::string>()) : -1;
            if (state < 0) {
                fault = fmt::format("trigger \"{}\" names no state", trigger);
                return false;
            }
            table.triggers.emplace(trigger, state);
        }
    }
    // The default names go in first, so "parts" only has to list the ones that differ.
    for (std::size_t i = 0; i < kAnimatorPartCount; ++i) table.partNames[i] = std::string(kPartNames[i]);
    if (auto it = j.find("parts"); it != j.end()) {
        if (!it->is_object()) {
            fault = "\"parts\" must be an object of part to child name";
            return false;
        }
        for (const auto& [part, member] : ByName(*it)) {
            const nlohmann::ordered_json& child = *member;
            std::size_t i = 0;
            while (i < kAnimatorPartCount && kPartNames[i] != part) ++i;
            // Reaching the count means that no part name matched. This must be tested before i is
            // used as an index below.
            if (i == kAnimatorPartCount || !child.is_string()) {
                fault =
                    fmt::format("part \"{}\" is not one of Body, Head, ArmL, ArmR, LegL, LegR with a child name", part);
                return false;
            }
            table.partNames[i] = child.get<std::string>();
        }
    }
    return true;
}

// Searches depth first and leaves out the root itself. A child is tested before its own
// descendants, and a whole branch before the next sibling, so with duplicate names the first in
// that order wins.
SceneObject* FindDescendant(SceneObject& root, std::string_view name) {
    for (Transform* child : root.GetTransform().Children()) {
        if (child->Owner().Name() == name) return &child->Owner();
        if (SceneObject* found = FindDescendant(child->Owner(), name)) return found;
    }
    return nullptr;
}

}  // namespace

// Puts a null entry in the cache before reading and replaces it only once parsing has succeeded,
// so the failing returns hand back that null. The reference to the entry stays valid because map
// insertions do not move elements.
std::shared_ptr<const AnimatorTable> AnimatorTable::Load(std::string_view resourcePath) {
    auto& cache = TableCache();
    if (auto it = cache.find(resourcePath); it != cache.end()) return it->second;
    // Failures are remembered too, so each is reported once.
    auto& entry = cache[std::string(resourcePath)];
    const auto file = content::ResourceFile(resourcePath, "json");
    std::string fault;
    const auto j = json::ReadFile(file, &fault);
    // No document and no fault text is reported as a missing file. A fault text means there was
    // something to read, and it goes into the other message.
    if (!j && fault.empty()) {
        log::Error("Animator table '{}' not found ({})", resourcePath, file.string());
        return entry;
    }
    auto table = std::make_shared<AnimatorTable>();
    if (!j || !ParseTable(*j, *table, fault)) {
        log::Error("Animator table '{}' ({}): {}", resourcePath, file.string(), fault);
        return entry;
    }
    entry = std::move(table);
    return entry;
}

// Animators that already hold a table keep it alive through their shared pointer and go on using
// it. Later loads read the files again, including those that failed before.
void AnimatorTable::ClearCache() { TableCache().clear(); }

// ---- Animator ----

void Animator::Reflect(Reflector& r) {
    // Compared before and after so that visiting the fields without changing the controller does
    // not restart the animation.
    const std::string before = controller_;
    r.Field("controller", controller_);
    r.Field("speed", speed_);
    r.Field("crossFade", crossFade_);
    if (controller_ != before) SetController(controller_);
}

// Only forgets the old table; the new one is loaded when EnsureTable next runs. Both state indices
// must go back to -1 because they index the old table. The path is taken by value, so Reflect can
// pass controller_ itself.
void Animator::SetController(std::string resourcePath) {
    controller_ = std::move(resourcePath);
    table_.reset();
    tableTried_ = false;
    state_ = previousState_ = -1;
    bound_ = false;
}

// Tries to load once per controller, so a failed table is not looked up again every frame. The
// first Enter finds state_ at -1, which leaves no previous state, and the initial state therefore
// starts without a cross-fade.
bool Animator::EnsureTable() {
    if (!tableTried_) {
        tableTried_ = true;
        table_ = AnimatorTable::Load(controller_);
        if (table_) Enter(table_->initial);
    }
    return table_ != nullptr;
}

void Animator::OnStart() { EnsureTable(); }

void Animator::OnFrame() { Advance(Time::Delta()); }

// The state being left keeps its own clock, so a timed state can restart and fade from its earlier
// run: both indices are then equal but the times differ.
void Animator::Enter(int state) {
    previousState_ = state_;
    previousTime_ = stateTime_;
    state_ = state;
    stateTime_ = 0;
}

// Loads the table if needed, so a trigger may arrive before OnStart. An unknown trigger logs a
// warning and leaves the state alone. The parts move only at the next Advance.
void Animator::SetTrigger(std::string_view trigger) {
    if (!EnsureTable()) return;
    auto it = table_->triggers.find(trigger);
    if (it == table_->triggers.end()) {
        log::Warning("Animator on '{}': no state for trigger '{}'", Owner().Name(), trigger);
        return;
    }
    const AnimatorState& target = table_->states[static_cast<std::size_t>(it->second)];
    if (it->second == state_ && target.duration <= 0) return;
    Enter(it->second);
}

const std::string& Animator::CurrentState() {
    // Static because the method returns a reference, which must outlive the call.
    static const std::string kNone;
    if (!EnsureTable() || state_ < 0) return kNone;
    return table_->states[static_cast<std::size_t>(state_)].name;
}

bool Animator::IsInState(std::string_view state) { return CurrentState() == state; }

// Whatever local pose a part has at this moment becomes the rest pose that Apply adds its offsets
// to. A part that is not found is left unbound and skipped there.
void Animator::Rebind() {
    bound_ = true;
    for (std::size_t i = 0; i < kAnimatorPartCount; ++i) {
        SceneObject* part = table_ ? FindDescendant(Owner(), table_->partNames[i]) : nullptr;
        Binding& b = parts_[i];
        b.object = part;
        if (part) {
            b.restPosition = part->GetTransform().LocalPosition();
            b.restRotation = part->GetTransform().LocalRotation();
        }
    }
    SceneObject* body = parts_[static_cast<std::size_t>(AnimatorPart::Body)].object.Get();
    for (std::size_t i = 0; i < kAnimatorPartCount; ++i) {
        SceneObject* part = parts_[i].object.Get();
        // A part that is a child of the body has another parent and gets false, since the
        // transform hierarchy already carries it.
        parts_[i].besideBody =
            body && part && part != body && part->GetTransform().Parent() == body->GetTransform().Parent();
    }
}

void Animator::Advance(float dt) {
    if (!EnsureTable() || state_ < 0) return;
    if (!bound_) Rebind();
    // The animator's speed and the state's multiply: a dt of 0.1 at speed 2 in a state of speed
    // 1.5 moves the state's clock by 0.3.
    const float step = dt * speed_;
    const AnimatorState& current = table_->states[static_cast<std::size_t>(state_)];
    stateTime_ += step * current.speed;
    // The state being left goes on moving at its own speed during the fade instead of freezing.
    if (previousState_ >= 0) previousTime_ += step * table_->states[static_cast<std::size_t>(previousState_)].speed;
    // At most one move per call, and time beyond the duration is dropped: with a duration of 0.6
    // and a clock at 0.65, the next state starts at 0. Without a next state the clock simply runs
    // on.
    if (current.duration > 0 && stateTime_ >= current.duration && current.next >= 0) Enter(current.next);
    Apply(CurrentPose());
}

Pose Animator::CurrentPose() const {
    const AnimatorState& current = table_->states[static_cast<std::size_t>(state_)];
    Pose pose = EvaluatePose(current.pose, stateTime_, current.duration);
    // The fade is measured on the state's own clock, so speeds shorten it: 0.15 at a state speed
    // of 1.5 and an animator speed of 1 lasts 0.1 seconds. Returning here also keeps k below 1.
    if (previousState_ < 0 || crossFade_ <= 0 || stateTime_ >= crossFade_) return pose;
    const AnimatorState& previous = table_->states[static_cast<std::size_t>(previousState_)];
    const Pose from = EvaluatePose(previous.pose, previousTime_, previous.duration);
    const float k = stateTime_ / crossFade_;
    for (std::size_t i = 0; i < pose.size(); ++i) {
        // Angles are blended axis by axis as plain degrees: a leg going from -50 to 40 is at -5
        // when k is 0.5.
        pose[i].euler = math::LerpUnclamped(from[i].euler, pose[i].euler, k);
        pose[i].position = math::LerpUnclamped(from[i].position, pose[i].position, k);
    }
    return pose;
}

void Animator::Apply(const Pose& pose) {
    const Binding& body = parts_[static_cast<std::size_t>(AnimatorPart::Body)];
    const PartOffset& bodyOffset = pose[static_cast<std::size_t>(AnimatorPart::Body)];
    const Quat lean = math::Euler(bodyOffset.euler);
    for (std::size_t i = 0; i < kAnimatorPartCount; ++i) {
        const Binding& b = parts_[i];
        SceneObject* part = b.object.Get();
        if (!part) continue;
        // The offset comes after the rest rotation, so a limb turns about its own rest axes. The
        // body's lean is put in front instead, turning about the parent's axes, which lets the
        // same lean serve the parts beside it.
        const Quat own = b.restRotation * math::Euler(pose[i].euler);
        const Vec3 at = b.restPosition + pose[i].position;
        if (i == static_cast<std::size_t>(AnimatorPart::Body)) {
            part->GetTransform().SetLocalPose(at, lean * b.restRotation);
        } else if (b.besideBody) {
            const Vec3 pivot = body.restPosition;
            // Swings the part around the body's rest position and adds the body's lift. At the end
            // of Dead, with a lean of 90 degrees, a part resting 0.6 straight above the body ends
            // up level with it, 0.6 away along z. Both rest positions share one parent, so they
            // can be subtracted.
            part->GetTransform().SetLocalPose(pivot + bodyOffset.position + lean * (at - pivot), lean * own);
        } else {
            // Children of the body, and parts under some other parent, get only their own offset.
            part->GetTransform().SetLocalPose(at, own);
        }
    }
}

}  // namespace engine
