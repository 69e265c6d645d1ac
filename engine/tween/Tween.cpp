/*
 * Connects the Tween handles that callers hold to the records owned by the current world's
 * TweenSystem. A maker asks the system for a record, fills in its end value, duration and kind,
 * and returns the handle. Each later call on that handle looks the record up again, so setters
 * write straight into it, while killing, From and sequence building are passed on to the system.
 * Makers need a current world; calls on a handle do nothing, or return false or 0, when there is
 * no world or system.
 */
#include "engine/tween/Tween.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/TweenSystem.h"

#include <algorithm>

namespace engine::tween {
namespace {

// For makers only: it takes the current world without asking whether there is one.
TweenSystem& System() { return World::Current().GetSystem<TweenSystem>(); }

// For everything that works on an existing handle. HasCurrent comes first so that a handle
// outliving its world, for instance in a destructor at shutdown, stays harmless.
TweenSystem* ExistingSystem() { return World::HasCurrent() ? World::Current().FindSystem<TweenSystem>() : nullptr; }

// Null means the handle no longer leads to a record, and callers must test for it unless they have
// just created the tween. The pointer is meant for immediate use; keep the handle instead.
Record* Lookup(Tween t) {
    TweenSystem* s = ExistingSystem();
    return s ? s->Find(t) : nullptr;
}

// A tween of a transform property towards end, timed by duration.
Tween Create(Property property, Transform& t, Vec4 end, float duration, std::int8_t axis = -1) {
    // The transform's owner becomes the target, which ties the tween to that object's life. An
    // axis of 0, 1 or 2 limits it to x, y or z, as MoveX, MoveY and MoveZ do; -1 means the whole
    // value. A negative duration becomes 0.
    TweenSystem& system = System();
    const Tween handle = system.Create(property, &t.Owner());
    Record& r = *system.Find(handle);
    r.end = end;
    r.duration = std::max(duration, 0.f);
    r.axis = axis;
    return handle;
}

Tween CreateRotation(Property property, Transform& t, Vec3 endEuler, float duration, RotateMode mode) {
    const Tween handle = Create(property, t, Vec4(endEuler, 0), duration);
    // The record was created one line above, so the lookup needs no null test. The end stays in
    // Euler angles here, since the mode decides how they are read.
    Lookup(handle)->rotateMode = mode;
    return handle;
}

Tween CreateJump(Property property, Transform& t, Vec3 end, float height, int jumps, float duration) {
    const Tween handle = Create(property, t, Vec4(end, 0), duration);
    Record& r = *Lookup(handle);
    r.jumpHeight = height;
    // At least one hop, so 0 or a negative count gives a single jump.
    r.jumps = std::max(jumps, 1);
    return handle;
}

Tween CreateCustom(InlineFunction<Vec4(), 48> get, InlineFunction<void(const Vec4&), 48> set, Vec4 end,
                   float duration) {
    // Every custom value travels as a Vec4, whatever its real type, so the system handles one kind
    // of getter and setter. There is no target, so KillAll and IsTweening can't find the tween by
    // object until SetTarget is called. The getter may be null if the caller fixes the start, as
    // Value does.
    TweenSystem& system = System();
    const Tween handle = system.Create(Property::Custom, nullptr);
    Record& r = *system.Find(handle);
    r.get = std::move(get);
    r.set = std::move(set);
    r.end = end;
    r.duration = std::max(duration, 0.f);
    return handle;
}

Vec4 ToVec4(Color c) { return {c.r, c.g, c.b, c.a}; }
Color ToColor(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }

}  // namespace

// ---- handle ----

bool Tween::IsActive() const { return Lookup(*this) != nullptr; }

bool Tween::IsSequence() const {
    const Record* r = Lookup(*this);
    return r && r->property == Property::Sequence;
}

void Tween::Kill(bool complete) {
    if (TweenSystem* s = ExistingSystem()) s->Kill(*this, complete);
}

Tween& Tween::SetEase(Ease ease) {
    if (Record* r = Lookup(*this)) r->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (Record* r = Lookup(*this)) r->delay = std::max(seconds, 0.f);
    return *this;
}

Tween& Tween::SetLoops(int cycles, LoopType type) {
    if (Record* r = Lookup(*this)) {
        // Any negative count becomes -1 and 0 becomes 1: -5 loops endlessly, 0 runs once, 3 runs
        // three times.
        r->loops = cycles < 0 ? -1 : std::max(cycles, 1);
        r->loopType = type;
    }
    return *this;
}

Tween& Tween::SetRealTime(bool realTime) {
    if (Record* r = Lookup(*this)) r->realTime = realTime;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    // Ignored without notice once the start is fixed, as in a tween made by Value, whose end is
    // already absolute.
    if (Record* r = Lookup(*this); r && !r->fixedStart) r->relative = relative;
    return *this;
}

Tween& Tween::SetTarget(const Object* target) {
    // Null clears the target, including the one a transform maker set, so the tween no longer dies
    // with that object.
    if (Record* r = Lookup(*this)) r->target = target ? target->GetHandle() : Handle{};
    return *this;
}

Tween& Tween::From() {
    // A null value tells the system to start from the maker's end value; the overload below passes
    // a real start instead.
    if (TweenSystem* s = ExistingSystem()) s->From(*this, nullptr);
    return *this;
}

Tween& Tween::From(Vec4 value) {
    if (TweenSystem* s = ExistingSystem()) s->From(*this, &value);
    return *this;
}

Tween& Tween::OnStep(std::function<void()> fn) {
    if (Record* r = Lookup(*this)) r->onStep = std::move(fn);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    // There is one slot, so a second call replaces the first function. DelayedCall keeps its own
    // function in this slot, so calling OnComplete on its handle replaces the delayed function.
    if (Record* r = Lookup(*this)) r->onComplete = std::move(fn);
    return *this;
}

Tween& Tween::Append(Tween step) {
    if (TweenSystem* s = ExistingSystem()) s->AddStep(*this, step, Step::Place::Append, 0);
    return *this;
}

Tween& Tween::Join(Tween step) {
    if (TweenSystem* s = ExistingSystem()) s->AddStep(*this, step, Step::Place::Join, 0);
    return *this;
}

Tween& Tween::Insert(float time, Tween step) {
    if (TweenSystem* s = ExistingSystem()) s->AddStep(*this, step, Step::Place::Insert, time);
    return *this;
}

Tween& Tween::AppendInterval(float seconds) {
    // An interval has no tween of its own: the empty handle is passed and the time argument
    // carries its length.
    if (TweenSystem* s = ExistingSystem()) s->AddStep(*this, {}, Step::Place::Interval, seconds);
    return *this;
}

// The callback is a zero-length tween whose completion runs fn, so it takes a place in the
// timeline without lengthening it.
Tween& Tween::AppendCallback(std::function<void()> fn) { return Append(DelayedCall(0, std::move(fn))); }

Tween& Tween::InsertCallback(float time, std::function<void()> fn) {
    return Insert(time, DelayedCall(0, std::move(fn)));
}

float Tween::Duration() const {
    TweenSystem* s = ExistingSystem();
    return s ? s->Duration(*this) : 0.f;
}

// ---- makers ----

Tween Move(Transform& t, Vec3 end, float duration) { return Create(Property::Position, t, Vec4(end, 0), duration); }
Tween MoveX(Transform& t, float end, float duration) { return Create(Property::Position, t, Vec4(end), duration, 0); }
Tween MoveY(Transform& t, float end, float duration) { return Create(Property::Position, t, Vec4(end), duration, 1); }
Tween MoveZ(Transform& t, float end, float duration) { return Create(Property::Position, t, Vec4(end), duration, 2); }

Tween MoveLocal(Transform& t, Vec3 end, float duration) {
    return Create(Property::LocalPosition, t, Vec4(end, 0), duration);
}
Tween MoveLocalX(Transform& t, float end, float duration) {
    return Create(Property::LocalPosition, t, Vec4(end), duration, 0);
}
Tween MoveLocalY(Transform& t, float end, float duration) {
    return Create(Property::LocalPosition, t, Vec4(end), duration, 1);
}
Tween MoveLocalZ(Transform& t, float end, float duration) {
    return Create(Property::LocalPosition, t, Vec4(end), duration, 2);
}

Tween Scale(Transform& t, Vec3 end, float duration) { return Create(Property::LocalScale, t, Vec4(end, 0), duration); }
Tween Scale(Transform& t, float end, float duration) { return Scale(t, Vec3(end), duration); }

Tween Rotate(Transform& t, Vec3 endEuler, float duration, RotateMode mode) {
    return CreateRotation(Property::Rotation, t, endEuler, duration, mode);
}

Tween RotateLocal(Transform& t, Vec3 endEuler, float duration, RotateMode mode) {
    return CreateRotation(Property::LocalRotation, t, endEuler, duration, mode);
}

Tween Jump(Transform& t, Vec3 end, float height, int jumps, float duration) {
    return CreateJump(Property::Jump, t, end, height, jumps, duration);
}

Tween JumpLocal(Transform& t, Vec3 end, float height, int jumps, float duration) {
    return CreateJump(Property::LocalJump, t, end, height, jumps, duration);
}

Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
    // The wrappers fit the caller's type to the Vec4 form: the getter widens the value and the
    // setter reads back x alone. The overloads below do the same for their types, padding unused
    // components with 0.
    return CreateCustom([get = std::move(get)] { return Vec4(get()); },
                        [set = std::move(set)](const Vec4& v) { set(v.x); }, Vec4(end), duration);
}

Tween To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration) {
    return CreateCustom([get = std::move(get)] { return Vec4(get(), 0, 0); },
                        [set = std::move(set)](const Vec4& v) { set(Vec2(v)); }, Vec4(end, 0, 0), duration);
}

Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration) {
    return CreateCustom([get = std::move(get)] { return Vec4(get(), 0); },
                        [set = std::move(set)](const Vec4& v) { set(Vec3(v)); }, Vec4(end, 0), duration);
}

Tween To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration) {
    return CreateCustom([get = std::move(get)] { return ToVec4(get()); },
                        [set = std::move(set)](const Vec4& v) { set(ToColor(v)); }, ToVec4(end), duration);
}

Tween Value(float from, float to, float duration, std::function<void(float)> set) {
    const Tween handle = CreateCustom(
        nullptr, [set = std::move(set)](const Vec4& v) { set(v.x); }, Vec4(to), duration);
    // With no getter there is nothing to read a start from, so it is stored here and marked as
    // fixed. Without the mark, SetRelative could also turn the end into an offset.
    Record& r = *Lookup(handle);
    r.start = Vec4(from);
    r.fixedStart = true;
    return handle;
}

Tween DelayedCall(float seconds, std::function<void()> fn) {
    TweenSystem& system = System();
    const Tween handle = system.Create(Property::None, nullptr);
    Record& r = *system.Find(handle);
    // The wait is stored as the duration, not the delay, so SetDelay adds to it: 2 seconds with
    // SetDelay(1) calls fn after 3.
    r.duration = std::max(seconds, 0.f);
    r.onComplete = std::move(fn);
    return handle;
}

Tween Sequence() { return System().Create(Property::Sequence, nullptr); }

int KillAll(const Object& target, bool complete) {
    TweenSystem* s = ExistingSystem();
    return s ? s->KillAll(target, complete) : 0;
}

// Works on the owner, so it also reaches tweens tied to that object through SetTarget, not just
// those of the transform.
int KillAll(const Transform& t, bool complete) { return KillAll(t.Owner(), complete); }

bool IsTweening(const Object& target) {
    const TweenSystem* s = ExistingSystem();
    return s && s->IsTweening(target);
}

bool IsTweening(const Transform& t) { return IsTweening(t.Owner()); }

}  // namespace engine::tween
