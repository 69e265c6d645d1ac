#pragma once
// Procedural animation driven by named triggers.
//
// A state table (content/resources/Animators/<name>.json) maps triggers to states and each
// state to a built-in pose; the animator moves its object's named parts per pose over time:
//
//   {
//     "initial": "idle",
//     "states": {
//       "idle": {"pose": "idle"},
//       "run":  {"pose": "run", "speed": 1.5},
//       "jump": {"pose": "jump", "duration": 0.6, "next": "run"}
//     },
//     "triggers": {"run": "run", "jump": "jump", "idle": "idle"},
//     "parts": {"LegL": "LeftLeg"}
//   }
//
// Poses: idle, run, hop, crawl, jump, fall, dead, kick, win, spin, still. Parts are the
// descendants named Body, Head, ArmL, ArmR, LegL and LegR (or the names "parts" gives); each
// turns about its own origin, so a limb hangs below a pivot object at its joint. The body's lean
// and lift carry the parts beside it (those sharing its parent) about the body's origin, as its
// children are carried anyway. A state with a duration moves on to its "next" state when the
// duration has passed. Without "initial" a table starts in its first state by name.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;

enum class AnimatorPart { Body, Head, ArmL, ArmR, LegL, LegR };
inline constexpr int kAnimatorPartCount = 6;

enum class PoseKind { Idle, Run, Hop, Crawl, Jump, Fall, Dead, Kick, Win, Spin, Still };

// A part's offset from its rest pose.
struct PartOffset {
    Vec3 euler{0, 0, 0};     // degrees, on top of the rest rotation
    Vec3 position{0, 0, 0};  // local, added to the rest position
};
using Pose = std::array<PartOffset, kAnimatorPartCount>;

// The offsets of a pose t seconds after its state began, for a state lasting duration seconds
// (0: looping).
Pose EvaluatePose(PoseKind kind, float t, float duration);

struct AnimatorState {
    std::string name;
    PoseKind pose = PoseKind::Idle;
    float speed = 1;
    float duration = 0;  // 0: stays until a trigger
    int next = -1;       // state index after the duration
};

// A parsed state table, shared by every animator naming it.
struct AnimatorTable {
    std::vector<AnimatorState> states;
    std::map<std::string, int, std::less<>> triggers;
    std::array<std::string, kAnimatorPartCount> partNames;
    int initial = 0;

    int FindState(std::string_view name) const;
    // Nothing, with an error naming the path and the fault, when the file is missing or malformed.
    static std::shared_ptr<const AnimatorTable> Load(std::string_view resourcePath);
    static void ClearCache();
};

class Animator final : public Component {
    TWINRUN_COMPONENT("Animator")
public:
    void Reflect(Reflector& r) override;
    void OnStart() override;
    void OnFrame() override;

    // Enters the state the trigger leads to. A looping state already current goes on; a timed
    // one starts over.
    void SetTrigger(std::string_view trigger);
    // The current state's name; empty without a state table.
    const std::string& CurrentState();
    bool IsInState(std::string_view state);
    float StateTime() const { return stateTime_; }

    const std::string& Controller() const { return controller_; }
    void SetController(std::string resourcePath);
    float Speed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }

    // Finds the parts again (after the figure's children changed).
    void Rebind();
    // Advances the pose by dt seconds of game time and applies it to the parts.
    void Advance(float dt);

private:
    struct Binding {
        Ref<SceneObject> object;
        Vec3 restPosition{0, 0, 0};
        Quat restRotation{1, 0, 0, 0};
        bool besideBody = false;  // shares the body's parent, so the body's motion carries it
    };

    bool EnsureTable();
    void Enter(int state);
    Pose CurrentPose() const;
    void Apply(const Pose& pose);

    std::string controller_ = "Animators/Runner";
    float speed_ = 1;
    float crossFade_ = 0.15f;

    std::shared_ptr<const AnimatorTable> table_;
    bool tableTried_ = false;
    std::array<Binding, kAnimatorPartCount> parts_;
    bool bound_ = false;
    int state_ = -1;
    float stateTime_ = 0;
    int previousState_ = -1;
    float previousTime_ = 0;
};

}  // namespace engine
