#pragma once
// Routines: C++20 coroutines that run on a component and wait for time, frames or other work.
//
//   Routine IEBlink() { co_await WaitSeconds(0.5f); ...; co_await EndOfFrame(); }
//   StartRoutine(IEBlink());
//
// A started routine runs at once up to its first wait. It stops when its component is deactivated
// or destroyed, or through its handle.
#include "engine/core/Object.h"

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

class Component;

enum class WaitKind { None, GameSeconds, RealSeconds, NextFrame, EndOfFrame, Until, Child };

struct RoutineHandle {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

using PollFn = bool (*)(const void* context);

namespace detail {
// Routine frames come from the engine's memory pool, so a routine started again in play reuses
// the frame an earlier one of its size left.
void* AllocateFrame(std::size_t size);
void FreeFrame(void* frame) noexcept;
}  // namespace detail

class Routine {
public:
    struct promise_type {
        static void* operator new(std::size_t size) { return detail::AllocateFrame(size); }
        static void operator delete(void* frame) noexcept { detail::FreeFrame(frame); }

        WaitKind wait = WaitKind::None;
        double resumeAt = 0;
        long long suspendedFrame = -1;
        PollFn poll = nullptr;
        const void* pollContext = nullptr;
        std::uint32_t childId = 0;
        bool done = false;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();
    };
    using CoHandle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(CoHandle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    CoHandle Release() { return std::exchange(handle_, {}); }
    bool Valid() const { return static_cast<bool>(handle_); }

    // Awaiting a routine starts it on the same component and resumes once it has finished.
    struct ChildAwaiter {
        Routine& child;
        std::uint32_t id = 0;
        bool await_ready() const noexcept { return !child.Valid(); }
        bool await_suspend(CoHandle parent);
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() & { return {*this}; }
    ChildAwaiter operator co_await() && { return {*this}; }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    CoHandle handle_;
};

namespace detail {
struct SimpleWait {
    WaitKind kind;
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::CoHandle h) const;
    void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::SimpleWait WaitSeconds(float seconds) { return {WaitKind::GameSeconds, seconds}; }
inline detail::SimpleWait WaitRealSeconds(float seconds) { return {WaitKind::RealSeconds, seconds}; }
inline detail::SimpleWait NextFrame() { return {WaitKind::NextFrame}; }
inline detail::SimpleWait EndOfFrame() { return {WaitKind::EndOfFrame}; }

// Resumes on the first routine pass where poll(context) is true; context must outlive the wait.
struct WaitPoll {
    PollFn poll;
    const void* context;
    bool await_ready() const noexcept { return poll(context); }
    void await_suspend(Routine::CoHandle h) const;
    void await_resume() const noexcept {}
};

// Resumes once the predicate holds; the predicate lives in the routine's frame.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::CoHandle h) const;
    void await_resume() const noexcept {}
};

class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();

    RoutineHandle Start(Routine routine, Component* owner);
    void Stop(RoutineHandle handle);
    void StopAllOf(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    std::size_t Count() const;

    // Resumes routines whose waits on time, frames, polls or children are over.
    void ResumeTimed(double gameTime, double realTime, long long frame);
    void ResumeEndOfFrame(long long frame);

private:
    friend struct Routine::ChildAwaiter;
    // Frames up to 1 KB of a first few routines are ready before any routine starts.
    static constexpr std::size_t kReadyFrameBytes = 1024;
    static constexpr int kReadyFrames = 4;
    struct Entry {
        Routine::CoHandle co;
        Handle owner;
        const Component* ownerPtr;
        std::uint32_t id;
        bool stopped;
    };
    std::uint32_t Adopt(Routine::CoHandle co, Component* owner);
    void RunStep(std::size_t index);
    bool IsDone(std::uint32_t id) const;
    void Compact();

    std::vector<Entry> entries_;
    std::uint32_t lastId_ = 0;
    int resuming_ = 0;
};

}  // namespace engine
