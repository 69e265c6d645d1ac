#pragma once
// Tweens: values animated over time by the world's TweenSystem.
//
//   tween::Move(t, target, 0.5f).SetEase(Ease::OutBack).SetDelay(0.2f).OnComplete([] { ... });
//   auto s = tween::Sequence();
//   s.Append(tween::MoveLocal(t, b, 1.f)).AppendInterval(0.25f).Append(tween::MoveLocal(t, a, 1.f));
//   s.SetLoops(-1).SetEase(Ease::InOutSine);
//   co_await tween::Scale(t, 0.f, 0.35f).Completion();
//
// A tween starts on the frame after it is created, takes its start value when its delay is over
// and dies with its target object (silently: no completion). Kill never completes unless asked.
// Configure a tween before its first frame; a tween appended to a sequence is driven by it.
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"

#include <cstdint>
#include <functional>

namespace engine {
class Transform;
}

namespace engine::tween {

enum class LoopType : std::uint8_t {
    Restart,  // every cycle starts again from the start value
    Yoyo,     // odd cycles run backwards
};

enum class RotateMode : std::uint8_t {
    Shortest,      // the shortest way to the end rotation
    Beyond360,     // Euler angles interpolated one by one, so +720 on y turns twice
    LocalAxisAdd,  // the end value is Euler angles added about the object's own axes
};

struct TweenWait;

// A weak handle: id and generation of a pooled record. A handle to a finished or killed tween is
// inert: setters do nothing, IsActive is false.
class Tween {
public:
    Tween() = default;

    bool IsActive() const;  // waiting, running, or inside a sequence that is
    bool IsSequence() const;
    // Stops the tween. Without complete its completion never runs; with it the tween jumps to its
    // end value (the end of the current cycle when it loops forever) and completes.
    void Kill(bool complete = false);

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);                                  // before the first cycle only
    Tween& SetLoops(int cycles, LoopType type = LoopType::Restart);  // -1: endless
    Tween& SetRealTime(bool realTime = true);                        // unscaled time; a time scale of 0 doesn't stop it
    Tween& SetRelative(bool relative = true);                        // the end value is an offset from the start value
    Tween& SetTarget(const Object* target);                          // dies with it; KillAll and IsTweening find it
    // From tweens take their start value at once. From() starts at the end value given to the
    // maker and goes to the current value; From(value) starts at value and goes to that end.
    // Components follow the tween's kind: x for floats, xyz for positions, scales and Euler
    // angles, rgba for colours. Both make the values absolute.
    Tween& From();
    Tween& From(Vec4 value);
    Tween& From(Vec3 value) { return From(Vec4(value, 0)); }
    Tween& From(Vec2 value) { return From(Vec4(value, 0, 0)); }
    Tween& From(float value) { return From(Vec4(value, value, value, 0)); }
    Tween& From(Color value) { return From(Vec4(value.r, value.g, value.b, value.a)); }
    Tween& OnStep(std::function<void()> fn);      // every frame the tween sets its value
    Tween& OnComplete(std::function<void()> fn);  // once, after the final value is set

    // Sequences. A step keeps its own delay, ease and loops; the sequence's ease warps its whole
    // timeline on top. Join starts a tween with the previous step, Insert at a given time.
    Tween& Append(Tween step);
    Tween& Join(Tween step);
    Tween& Insert(float time, Tween step);
    Tween& AppendInterval(float seconds);
    Tween& AppendCallback(std::function<void()> fn);
    Tween& InsertCallback(float time, std::function<void()> fn);

    // One cycle, without the delay (a sequence: its laid-out steps).
    float Duration() const;

    // For co_await in a routine: resumes once the tween has completed or been killed.
    TweenWait Completion() const;

    std::uint32_t Index() const { return index_; }
    std::uint32_t Serial() const { return serial_; }
    friend bool operator==(const Tween&, const Tween&) = default;

private:
    friend class TweenSystem;
    Tween(std::uint32_t index, std::uint32_t serial) : index_(index), serial_(serial) {}
    std::uint32_t index_ = 0;
    std::uint32_t serial_ = 0;  // 0: no tween
};

struct TweenWait {
    Tween tween;
    bool await_ready() const { return !tween.IsActive(); }
    void await_suspend(Routine::CoHandle h) const { WaitPoll{&Over, this}.await_suspend(h); }
    void await_resume() const noexcept {}
    static bool Over(const void* self) { return !static_cast<const TweenWait*>(self)->tween.IsActive(); }
};

inline TweenWait Tween::Completion() const { return {*this}; }

// Transforms; the target is the transform's scene object.
Tween Move(Transform& t, Vec3 end, float duration);  // world position
Tween MoveX(Transform& t, float end, float duration);
Tween MoveY(Transform& t, float end, float duration);
Tween MoveZ(Transform& t, float end, float duration);
Tween MoveLocal(Transform& t, Vec3 end, float duration);
Tween MoveLocalX(Transform& t, float end, float duration);
Tween MoveLocalY(Transform& t, float end, float duration);
Tween MoveLocalZ(Transform& t, float end, float duration);
Tween Scale(Transform& t, Vec3 end, float duration);  // local scale
Tween Scale(Transform& t, float end, float duration);
// World or local rotation to end Euler angles (degrees).
Tween Rotate(Transform& t, Vec3 endEuler, float duration, RotateMode mode = RotateMode::Shortest);
Tween RotateLocal(Transform& t, Vec3 endEuler, float duration, RotateMode mode = RotateMode::Shortest);
// To end along `jumps` parabolic hops of the given height; the ease drives the straight part.
Tween Jump(Transform& t, Vec3 end, float height, int jumps, float duration);
Tween JumpLocal(Transform& t, Vec3 end, float height, int jumps, float duration);

// Any value through a getter and a setter (set the target to tie it to an object's life).
Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
Tween To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration);
Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);
Tween To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
// A plain number running from one value to another, handed to set every step.
Tween Value(float from, float to, float duration, std::function<void(float)> set);

// Calls fn after the given seconds (game time unless SetRealTime).
Tween DelayedCall(float seconds, std::function<void()> fn);
// An empty sequence (linear ease unless set), filled with Append, Join, Insert...
Tween Sequence();

// Tweens whose target is the object, or sequences holding a step on it; returns how many.
int KillAll(const Object& target, bool complete = false);
int KillAll(const Transform& t, bool complete = false);
bool IsTweening(const Object& target);
bool IsTweening(const Transform& t);

}  // namespace engine::tween
