/*
 * Runs tweens from a pool: each frame it advances the live top-level records, turns elapsed time
 * into a cycle and an eased value, and writes that to a transform or a setter. A sequence is a
 * record as well; it drives the records of its steps through the same Goto from its own clock, so
 * the frame pass skips them. Ending a tween only marks it dead, and Compact frees it after both
 * passes, so record references stay usable while callbacks create, kill or complete tweens.
 */
#include "engine/tween/TweenSystem.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::tween {
namespace {

// Time sums of float frame deltas miss exact ends by rounding; this much counts as there.
constexpr double kTimeEpsilon = 1e-6;

std::uint32_t gLastSerial = 0;

std::uint32_t NextSerial() {
    // Zero marks a free record, so the counter steps over it when it wraps.
    if (++gLastSerial == 0) ++gLastSerial;
    return gLastSerial;
}

Vec4 Lerp(const Vec4& a, const Vec4& b, float t) { return a + (b - a) * t; }
Vec3 Lerp3(const Vec4& a, const Vec4& b, float t) { return Vec3(a) + (Vec3(b) - Vec3(a)) * t; }

Transform* TransformOf(const Record& r) {
    Object* o = handles::Resolve(r.target);
    return o ? &static_cast<SceneObject*>(o)->GetTransform() : nullptr;
}

bool IsRotation(Property p) { return p == Property::Rotation || p == Property::LocalRotation; }

// Where a record stands at time u past its delay: the cycle, the progress within it (reversed
// on yoyo's way back) and whether every cycle is over.
struct Phase {
    long long cycle = 0;
    float progress = 0;
    bool finished = false;
};

Phase PhaseAt(const Record& r, double u) {
    Phase p;
    const long long last = r.loops < 0 ? std::numeric_limits<long long>::max() : std::max(r.loops, 1) - 1;
    // Avoids dividing by zero below: the tween goes straight to progress 1, and an endless one
    // stays there unfinished.
    if (r.duration <= 0) {
        p.cycle = r.loops < 0 ? 0 : last;
        p.progress = 1;
        p.finished = r.loops >= 0;
    } else {
        const double d = r.duration;
        const double c = std::floor((u + kTimeEpsilon) / d);
        if (r.loops >= 0 && c > static_cast<double>(last)) {
            p.cycle = last;
            p.progress = 1;
            p.finished = true;
        } else {
            p.cycle = static_cast<long long>(c);
            p.progress = static_cast<float>(std::clamp((u - c * d) / d, 0.0, 1.0));
        }
    }
    // This also turns the finished result: a yoyo of 2 loops ends in cycle 1 at progress 0, its
    // start value.
    if (r.loopType == LoopType::Yoyo && p.cycle % 2 == 1) p.progress = 1 - p.progress;
    return p;
}

}  // namespace

TweenSystem::TweenSystem(World& world) : world_(world) {
    order_.reserve(1024);
    free_.reserve(1024);
    Grow();
}

// ---- pool ----

void TweenSystem::Grow() {
    const auto first = static_cast<std::uint32_t>(chunks_.size() * kChunk);
    chunks_.push_back(std::make_unique<Record[]>(kChunk));
    for (std::uint32_t i = kChunk; i-- > 0;) free_.push_back(first + i);
}

Tween TweenSystem::Create(Property property, const Object* target) {
    if (free_.empty()) Grow();
    const std::uint32_t index = free_.back();
    free_.pop_back();
    Record& r = At(index);
    // The reset below would drop the step list's storage, so the vector is moved out and back.
    std::vector<Step> steps = std::move(r.steps);
    r = Record{};
    r.steps = std::move(steps);
    r.serial = NextSerial();
    r.property = property;
    r.ease = property == Property::Sequence ? Ease::Linear : kDefaultEase;
    r.target = target ? target->GetHandle() : Handle{};
    r.bornFrame = world_.GetClock().frameCount;
    order_.push_back(index);
    return Tween(index, r.serial);
}

void TweenSystem::Free(std::uint32_t index) {
    Record& r = At(index);
    // An adopted record can still be listed in order_ when its sequence is freed in the same
    // Compact. Without this stop its index would go on the free list twice.
    if (r.serial == 0) return;
    for (const Step& s : r.steps)
        if (s.record != kNoRecord) Free(s.record);
    r.serial = 0;
    r.dead = true;
    r.parent = kNoRecord;
    r.get = nullptr;
    r.set = nullptr;
    r.onStep = nullptr;
    r.onComplete = nullptr;
    r.steps.clear();
    free_.push_back(index);
}

void TweenSystem::Compact() {
    // A pass walks order_ by index and holds references to records, so nothing may be erased or
    // reused until it ends.
    if (passing_ > 0) return;
    // Adopted records leave the top level; their sequence frees them.
    std::erase_if(order_, [this](std::uint32_t index) {
        Record& r = At(index);
        if (r.dead) Free(index);
        return r.dead || r.parent != kNoRecord;
    });
}

Record* TweenSystem::Find(Tween t) { return const_cast<Record*>(static_cast<const TweenSystem*>(this)->Find(t)); }

const Record* TweenSystem::Find(Tween t) const {
    if (t.serial_ == 0 || t.index_ >= chunks_.size() * kChunk) return nullptr;
    const Record& r = At(t.index_);
    if (r.serial != t.serial_ || r.dead) return nullptr;
    // A step's handle holds only as long as the outermost sequence does, and that one is lost with
    // the target of any step in it.
    std::uint32_t top = t.index_;
    while (At(top).parent != kNoRecord) top = At(top).parent;
    const Record& root = At(top);
    return root.dead || !TargetsAlive(root) ? nullptr : &r;
}

int TweenSystem::ActiveCount() const {
    int n = 0;
    for (std::uint32_t index : order_) {
        const Record& r = At(index);
        n += !r.dead && r.parent == kNoRecord;
    }
    return n;
}

// ---- the frame ----

void TweenSystem::OnAnimate() {
    const Clock& clock = world_.GetClock();
    Advance(false, clock.deltaTime, clock.frameCount);
    Advance(true, clock.unscaledDeltaTime, clock.frameCount);
    Compact();
}

void TweenSystem::Advance(bool realTime, float delta, long long frame) {
    if (delta <= 0) return;
    ++passing_;
    // Tweens created by callbacks of this pass join order_ but wait for the next frame.
    const std::size_t n = order_.size();
    // order_ is indexed afresh each turn because a callback may append to it and move its storage;
    // the record itself stays put.
    for (std::size_t i = 0; i < n; ++i) {
        Record& r = At(order_[i]);
        if (r.dead || r.parent != kNoRecord || r.realTime != realTime || r.bornFrame >= frame) continue;
        if (!TargetsAlive(r)) {
            r.dead = true;
            continue;
        }
        r.elapsed += delta;
        // A callback inside Goto may have killed the record, and a killed tween must not complete.
        if (Goto(r, r.elapsed) && !r.dead) Finish(r);
    }
    --passing_;
}

// Puts a record at a time that includes its delay and tells whether it is over. Calling onComplete
// is left to Finish for top-level records and to SweepSteps for steps.
bool TweenSystem::Goto(Record& r, double time) {
    if (time + kTimeEpsilon < r.delay) return false;
    // Layout works out the sequence's duration, which PhaseAt needs, so it has to come first.
    if (r.property == Property::Sequence && !r.laidOut) Layout(r);
    if (!r.started) Begin(r);
    const Phase p = PhaseAt(r, std::max(0.0, time - r.delay));
    if (r.property == Property::Sequence) {
        // An ease that overshoots would ask for a time outside the sequence, so the clock is held
        // within it.
        const float warped = std::clamp(Evaluate(r.ease, p.progress), 0.f, 1.f);
        SweepSequence(r, p.cycle, warped * r.duration);
    } else {
        Apply(r, p.progress);
    }
    if (r.onStep && !r.dead) r.onStep();
    return p.finished;
}

void TweenSystem::Finish(Record& r) {
    // Marked before the callback, so that inside onComplete the handle already finds nothing and
    // can't complete the tween again.
    r.dead = true;
    if (r.onComplete) r.onComplete();
}

// ---- values ----

Vec4 TweenSystem::Read(Record& r) {
    if (r.property == Property::Custom) return r.get ? r.get() : r.start;
    Transform* t = TransformOf(r);
    if (!t) return Vec4(0);
    switch (r.property) {
        case Property::Position:
        case Property::Jump: return Vec4(t->Position(), 0);
        case Property::LocalPosition:
        case Property::LocalJump: return Vec4(t->LocalPosition(), 0);
        case Property::LocalScale: return Vec4(t->LocalScale(), 0);
        case Property::Rotation: return Vec4(t->EulerAngles(), 0);
        case Property::LocalRotation: return Vec4(t->LocalEulerAngles(), 0);
        default: return Vec4(0);
    }
}

void TweenSystem::Begin(Record& r) {
    r.started = true;
    if (r.fixedStart || r.property == Property::None || r.property == Property::Sequence) return;
    if (IsRotation(r.property)) {
        Transform* t = TransformOf(r);
        if (!t) return;
        r.startRotation = r.property == Property::Rotation ? t->Rotation() : t->LocalRotation();
        // Has to read r.end before the sum below, while a relative end is still the offset to
        // multiply onto the start.
        if (r.rotateMode == RotateMode::Shortest)
            r.endRotation = r.relative ? r.startRotation * math::Euler(Vec3(r.end)) : math::Euler(Vec3(r.end));
    }
    r.start = Read(r);
    // LocalAxisAdd keeps end as a plain turn, because Apply scales it by e and adds it to
    // startRotation.
    if (r.relative && r.rotateMode != RotateMode::LocalAxisAdd) r.end += r.start;
}

void TweenSystem::Apply(Record& r, float progress) {
    if (r.property == Property::None) return;
    const float e = Evaluate(r.ease, progress);
    if (r.property == Property::Custom) {
        if (r.set) r.set(Lerp(r.start, r.end, e));
        return;
    }
    Transform* t = TransformOf(r);
    if (!t) return;
    if (IsRotation(r.property)) {
        Quat q;
        switch (r.rotateMode) {
            case RotateMode::Shortest: q = math::SlerpUnclamped(r.startRotation, r.endRotation, e); break;
            case RotateMode::Beyond360: q = math::Euler(Lerp3(r.start, r.end, e)); break;
            case RotateMode::LocalAxisAdd: q = r.startRotation * math::Euler(Vec3(r.end) * e); break;
        }
        if (r.property == Property::Rotation) t->SetRotation(q);
        else t->SetLocalRotation(q);
        return;
    }
    Vec3 v = Lerp3(r.start, r.end, e);
    if (r.property == Property::Jump || r.property == Property::LocalJump) {
        // Hops follow the clock, not the ease: each is a parabola peaking at half its time.
        const float hops = progress * static_cast<float>(r.jumps);
        const float h = hops - std::floor(hops);
        v.y += r.jumpHeight * 4.f * h * (1.f - h);
    }
    const bool world = r.property == Property::Position || r.property == Property::Jump;
    // Only this component comes from the tween. The others are read back from the transform now,
    // so another tween can drive them meanwhile.
    if (r.axis >= 0) {
        Vec3 current = r.property == Property::LocalScale ? t->LocalScale()
                       : world                            ? t->Position()
                                                          : t->LocalPosition();
        current[r.axis] = v[r.axis];
        v = current;
    }
    switch (r.property) {
        case Property::Position:
        case Property::Jump: t->SetPosition(v); break;
        case Property::LocalPosition:
        case Property::LocalJump: t->SetLocalPosition(v); break;
        case Property::LocalScale: t->SetLocalScale(v); break;
        default: break;
    }
}

// With a null start the ends trade places: an object at x = 5 with an end of 2 gets start 2 and
// end 5. The start is applied at once, before any delay.
void TweenSystem::From(Tween handle, const Vec4* start) {
    Record* r = Find(handle);
    if (!r || r->started) return;
    if (r->property == Property::None || r->property == Property::Sequence ||
        (IsRotation(r->property) && r->rotateMode == RotateMode::LocalAxisAdd)) {
        log::Warning("This tween has no start value to set");
        return;
    }
    Vec4 from = start ? *start : r->end;
    if (r->axis >= 0) from = Vec4(from[r->axis]);
    if (!start) r->end = Read(*r);
    r->start = from;
    if (IsRotation(r->property)) {
        r->startRotation = math::Euler(Vec3(from));
        r->endRotation = math::Euler(Vec3(r->end));
        if (Transform* t = TransformOf(*r); t && !start)
            r->endRotation = r->property == Property::Rotation ? t->Rotation() : t->LocalRotation();
    }
    r->fixedStart = true;
    r->relative = false;
    Apply(*r, 0);
}

// ---- sequences ----

double TweenSystem::Length(Record& r) {
    if (r.property == Property::Sequence && !r.laidOut) Layout(r);
    return r.delay + static_cast<double>(r.duration) * std::max(r.loops, 1);
}

// Append A of length 1, Join B of length 2, then Append C of length 0.5: A and B start at 0, C
// starts at 2, after the longest so far, and the duration is 2.5. Join takes the start of the
// entry just before it, even an interval.
void TweenSystem::Layout(Record& s) {
    float end = 0;
    float previousStart = 0;
    for (Step& step : s.steps) {
        if (step.record != kNoRecord) {
            Record& c = At(step.record);
            if (c.loops < 0) {
                log::Warning("An endless tween inside a sequence runs one cycle");
                c.loops = 1;
            }
            step.length = static_cast<float>(Length(c));
        } else {
            step.length = std::max(step.at, 0.f);
        }
        switch (step.place) {
            case Step::Place::Append:
            case Step::Place::Interval: step.start = end; break;
            case Step::Place::Join: step.start = previousStart; break;
            case Step::Place::Insert: step.start = std::max(step.at, 0.f); break;
        }
        previousStart = step.start;
        end = std::max(end, step.start + step.length);
    }
    s.duration = end;
    s.laidOut = true;
}

void TweenSystem::SweepSequence(Record& s, long long cycle, float time) {
    // From cycle 0 to 10 this sets 9, so a single cycle end is swept and callbacks of the skipped
    // cycles don't run.
    if (cycle - s.cycle > 2) s.cycle = cycle - 1;  // a huge step skips whole cycles
    while (s.cycle < cycle && !s.dead) {
        const bool backwards = s.loopType == LoopType::Yoyo && s.cycle % 2 == 1;
        SweepSteps(s, backwards ? 0.f : s.duration);
        ++s.cycle;
        if (s.loopType == LoopType::Restart) {
            Rewind(s);
        } else {
            // lastTime stays at the turning point, so a yoyo's next sweep runs the other way from
            // there; only the done flags start afresh.
            for (Step& step : s.steps) step.done = false;
        }
    }
    if (!s.dead) SweepSteps(s, time);
}

// Moves the sequence's clock from lastTime to time; every step whose span the move touches is
// set to its own time then, and completes the first time the clock passes its end.
void TweenSystem::SweepSteps(Record& s, float time) {
    const float lo = std::min(s.lastTime, time);
    const float hi = std::max(s.lastTime, time);
    for (Step& step : s.steps) {
        if (step.record == kNoRecord) continue;
        const float a = step.start;
        const float b = step.start + step.length;
        // A move from 0.5 to 1.5 sets a step spanning 0 to 1 to its end, and one spanning 1 to 2
        // to its own time 0.5. The last test leaves out completed steps the move starts beyond.
        if (hi < a || lo > b || (step.done && lo >= b)) continue;
        Record& c = At(step.record);
        const bool finished = Goto(c, std::clamp(time - a, 0.f, step.length));
        // A step of no length is finished whichever way it is crossed; time >= b lets it complete
        // only going forward.
        if (finished && time >= b && !step.done) {
            step.done = true;
            if (c.onComplete) c.onComplete();
        }
        if (s.dead) return;
    }
    s.lastTime = time;
}

// Back to the start of a cycle: started steps, last first, put their start values back.
void TweenSystem::Rewind(Record& s) {
    // The order matters when steps share a value: for x from 0 to 1, then 1 to 2, undoing the
    // second gives 1 and the first then gives 0.
    for (auto it = s.steps.rbegin(); it != s.steps.rend(); ++it) {
        it->done = false;
        if (it->record == kNoRecord) continue;
        Record& c = At(it->record);
        // A step that never started has no start value to restore. The others stay started, so
        // later cycles reuse the first one's start.
        if (!c.started) continue;
        if (c.property == Property::Sequence) {
            Rewind(c);
            c.cycle = 0;
        } else {
            Apply(c, 0);
        }
    }
    s.lastTime = kBeforeStart;
}

void TweenSystem::AddStep(Tween sequence, Tween step, Step::Place place, float at) {
    Record* s = Find(sequence);
    if (!s) return;
    if (s->property != Property::Sequence) {
        log::Warning("Steps can only be added to a sequence");
        return;
    }
    if (s->started) {
        log::Warning("A sequence that is running takes no further steps");
        return;
    }
    Step entry;
    entry.place = place;
    entry.at = at;
    if (place != Step::Place::Interval) {
        Record* c = Find(step);
        if (!c) {
            log::Warning("A finished or killed tween can't become a sequence step");
            return;
        }
        // Taking in its own ancestor, or itself, would close a ring of parents and make the climb
        // in Find endless.
        if (c->parent != kNoRecord || c->started || IsAncestor(step.index_, sequence.index_)) {
            log::Warning("A tween that runs already or belongs to a sequence can't become a step");
            return;
        }
        c->parent = sequence.index_;
        entry.record = step.index_;
    }
    s->steps.push_back(entry);
    // Duration may have laid the sequence out already, and the new step makes that stale.
    s->laidOut = false;
}

bool TweenSystem::IsAncestor(std::uint32_t candidate, std::uint32_t index) const {
    for (std::uint32_t i = index; i != kNoRecord; i = At(i).parent)
        if (i == candidate) return true;
    return false;
}

float TweenSystem::Duration(Tween t) {
    Record* r = Find(t);
    if (!r) return 0;
    if (r->property == Property::Sequence && !r->laidOut) Layout(*r);
    return r->duration;
}

// ---- killing ----

void TweenSystem::Kill(Tween t, bool complete) {
    Record* r = Find(t);
    if (!r) return;
    if (r->parent != kNoRecord) {
        log::Warning("A tween inside a sequence is stopped through its sequence");
        return;
    }
    if (complete) CompleteNow(*r);
    else r->dead = true;
}

void TweenSystem::CompleteNow(Record& r) {
    if (r.loops < 0) {
        // An endless tween ends with the cycle it is in.
        const double u = std::max(0.0, r.elapsed - r.delay);
        const double d = Length(r) - r.delay;
        // At 2.3 into cycles of length 1 this gives 3 loops, so the tween ends with its third
        // cycle. The cap keeps the cast within int.
        r.loops = d > 0 ? static_cast<int>(std::min(std::floor(u / d) + 1, 1e9)) : 1;
    }
    Goto(r, Length(r));
    if (!r.dead) Finish(r);
}

// Slot 0 means no target and passes. One lost target among the steps, at any depth, ends the whole
// sequence.
bool TweenSystem::TargetsAlive(const Record& r) const {
    if (r.target.slot != 0 && !handles::Resolve(r.target)) return false;
    for (const Step& s : r.steps)
        if (s.record != kNoRecord && !TargetsAlive(At(s.record))) return false;
    return true;
}

bool TweenSystem::Touches(const Record& r, Handle target) const {
    if (r.target == target) return true;
    for (const Step& s : r.steps)
        if (s.record != kNoRecord && Touches(At(s.record), target)) return true;
    return false;
}

// A sequence goes as a whole when any step in it has the target, and counts as one. Tweens that
// callbacks create meanwhile lie beyond n and are spared.
int TweenSystem::KillAll(const Object& target, bool complete) {
    const Handle h = target.GetHandle();
    int killed = 0;
    const std::size_t n = order_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Record& r = At(order_[i]);
        if (r.dead || r.parent != kNoRecord || !Touches(r, h)) continue;
        ++killed;
        if (complete) CompleteNow(r);
        else r.dead = true;
    }
    return killed;
}

bool TweenSystem::IsTweening(const Object& target) const {
    const Handle h = target.GetHandle();
    for (std::uint32_t index : order_) {
        const Record& r = At(index);
        if (!r.dead && r.parent == kNoRecord && Touches(r, h)) return true;
    }
    return false;
}

}  // namespace engine::tween
