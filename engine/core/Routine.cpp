/*
 * Runs coroutines as game routines: a started frame becomes an entry of the scheduler, runs at
 * once to its first wait, and moves on when a later pass finds that wait over. The awaiters write
 * what they wait for into the coroutine's promise, and the passes read it back from there.
 * Stopping only sets a flag; the scheduler destroys frames in Compact, once no step is running, or
 * in its own destructor.
 */
#include "engine/core/Routine.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryPool.h"
#include "engine/core/World.h"

#include <algorithm>
#include <exception>
#include <new>

namespace engine {
namespace {
// Owner of the routine step now running, kept by RunStep, so an awaited child gets its parent's
// owner.
Component* gRunningOwner = nullptr;

void Suspend(Routine::CoHandle h, WaitKind kind) {
    auto& p = h.promise();
    p.wait = kind;
    p.suspendedFrame = World::Current().GetClock().frameCount;
}
}  // namespace

void* detail::AllocateFrame(std::size_t size) {
    void* frame = pool::Allocate(size);
    if (!frame) throw std::bad_alloc();
    return frame;
}

void detail::FreeFrame(void* frame) noexcept { pool::Release(frame); }

// Logs and swallows the exception; the coroutine then reaches final_suspend, which marks it done,
// so a waiting parent goes on as after a normal end.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log::Error("A routine ended with an exception: {}", e.what());
    } catch (...) {
        log::Error("A routine ended with an exception");
    }
}

void detail::SimpleWait::await_suspend(Routine::CoHandle h) const {
    Suspend(h, kind);
    const Clock& clock = World::Current().GetClock();
    if (kind == WaitKind::GameSeconds) h.promise().resumeAt = clock.time + seconds;
    if (kind == WaitKind::RealSeconds) h.promise().resumeAt = clock.realTime + seconds;
}

void WaitPoll::await_suspend(Routine::CoHandle h) const {
    Suspend(h, WaitKind::Until);
    h.promise().poll = poll;
    h.promise().pollContext = context;
}

void WaitUntil::await_suspend(Routine::CoHandle h) const {
    Suspend(h, WaitKind::Until);
    // A lambda without captures converts to PollFn; the awaiter itself is the context, and it
    // stays in the suspended frame for as long as the wait lasts.
    h.promise().poll = [](const void* self) { return static_cast<const WaitUntil*>(self)->predicate(); };
    h.promise().pollContext = this;
}

bool Routine::ChildAwaiter::await_suspend(CoHandle parent) {
    RoutineScheduler& scheduler = World::Current().Routines();
    id = scheduler.Adopt(child.Release(), gRunningOwner);
    // A child that ended within its first step lets the parent carry on at once, without losing a
    // frame.
    if (scheduler.IsDone(id)) return false;
    Suspend(parent, WaitKind::Child);
    parent.promise().childId = id;
    return true;
}

RoutineScheduler::RoutineScheduler() {
    entries_.reserve(256);
    pool::Reserve(kReadyFrameBytes, kReadyFrames);
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (e.co) e.co.destroy();
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
    if (!routine.Valid()) return {};
    return {Adopt(routine.Release(), owner)};
}

std::uint32_t RoutineScheduler::Adopt(Routine::CoHandle co, Component* owner) {
    entries_.push_back({co, owner ? owner->GetHandle() : Handle{}, owner, ++lastId_, false});
    const std::uint32_t id = lastId_;
    RunStep(entries_.size() - 1);
    return id;
}

void RoutineScheduler::RunStep(std::size_t index) {
    Component* previousOwner = gRunningOwner;
    gRunningOwner = const_cast<Component*>(entries_[index].ownerPtr);
    Routine::CoHandle co = entries_[index].co;
    ++resuming_;
    co.resume();  // may start further routines and so move entries_
    --resuming_;
    gRunningOwner = previousOwner;
}

bool RoutineScheduler::IsDone(std::uint32_t id) const {
    for (auto& e : entries_)
        if (e.id == id) return e.stopped || e.co.promise().done;
    return true;
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const { return handle && !IsDone(handle.id); }

std::size_t RoutineScheduler::Count() const {
    std::size_t n = 0;
    for (auto& e : entries_) n += !e.stopped && !e.co.promise().done;
    return n;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    for (auto& e : entries_)
        if (e.id == handle.id) e.stopped = true;
}

void RoutineScheduler::StopAllOf(const Component* owner) {
    for (auto& e : entries_)
        if (e.ownerPtr == owner) e.stopped = true;
}

void RoutineScheduler::ResumeTimed(double gameTime, double realTime, long long frame) {
    // Fixed up front, so routines started during the pass wait for the next one. Entries are only
    // appended while steps run, which keeps i valid.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (e.stopped || e.co.promise().done) continue;
        if (!handles::Resolve(e.owner)) {
            e.stopped = true;
            continue;
        }
        const auto& p = e.co.promise();
        // A wait begun in frame 10 is passed over while frame is 10 and first looked at in frame
        // 11.
        if (p.suspendedFrame >= frame) continue;
        bool ready = false;
        switch (p.wait) {
            case WaitKind::GameSeconds: ready = gameTime >= p.resumeAt - 1e-9; break;
            case WaitKind::RealSeconds: ready = realTime >= p.resumeAt - 1e-9; break;
            case WaitKind::NextFrame: ready = true; break;
            case WaitKind::Until: ready = p.poll(p.pollContext); break;
            // A child's entry comes after its parent's, so a child that ends in this pass is
            // noticed in the next.
            case WaitKind::Child: ready = IsDone(p.childId); break;
            case WaitKind::EndOfFrame:
            case WaitKind::None: break;
        }
        if (ready) RunStep(i);
    }
    Compact();
}

// Doesn't test suspendedFrame: a wait begun earlier in this frame ends here, while one begun
// during the pass lasts until the next, as an entry gets at most one step.
void RoutineScheduler::ResumeEndOfFrame(long long /*frame*/) {
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (e.stopped || e.co.promise().done || e.co.promise().wait != WaitKind::EndOfFrame) continue;
        if (!handles::Resolve(e.owner)) {
            e.stopped = true;
            continue;
        }
        RunStep(i);
    }
    Compact();
}

void RoutineScheduler::Compact() {
    // A running step still uses its frame, and the passes hold indices into entries_, so nothing
    // may be destroyed or moved before the outermost step returns.
    if (resuming_ > 0) return;
    // A parent waiting on a dropped child finds it done: IsDone is true for unknown ids.
    for (auto& e : entries_)
        if (e.stopped || e.co.promise().done) {
            e.co.destroy();
            e.co = {};
        }
    std::erase_if(entries_, [](const Entry& e) { return !e.co; });
}

}  // namespace engine
