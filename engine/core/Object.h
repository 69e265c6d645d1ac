#pragma once
// Base of everything that lives in a scene, and weak references to it.
//
// Every object owns a slot in a process-wide handle table. A Ref holds the slot and its
// generation; the generation moves on when the object is freed, so a Ref to a destroyed object
// tests false from then on. Pointers are fine within one call; keep Refs across frames.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

struct Handle {
    std::uint32_t slot = 0;  // 0 is never a live slot
    std::uint32_t generation = 0;
    friend bool operator==(const Handle&, const Handle&) = default;
};

namespace handles {
Handle Acquire(Object* object);
void Release(Handle handle);

// The table's slots, published for Resolve, which runs for every Ref read; Acquire keeps them current.
struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};
inline const Slot* gSlots = nullptr;
inline std::uint32_t gSlotCount = 0;

inline Object* Resolve(Handle handle) {
    if (handle.slot >= gSlotCount) return nullptr;
    const Slot& s = gSlots[handle.slot];  // slot 0 never holds an object
    return s.generation == handle.generation ? s.object : nullptr;
}
}  // namespace handles

class Object {
public:
    Object() : handle_(handles::Acquire(this)) {}
    virtual ~Object() { handles::Release(handle_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle GetHandle() const { return handle_; }

    // Scene objects and components come from the engine's memory pool, so the ones made one after
    // another lie one after another and are freed without the C heap's bookkeeping.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* block) noexcept;
    // Scene objects and components made since the program started: the C heap no longer sees
    // them, so what watches play for allocations reads this too.
    static long long Made();

private:
    Handle handle_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : handle_(object ? static_cast<const Object*>(object)->GetHandle() : Handle{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    // The caller vouches that the handle names a T.
    static Ref FromHandle(Handle h) {
        Ref r;
        r.handle_ = h;
        return r;
    }

    T* Get() const {
        // The generation pins the slot to the very object the Ref was made from, so the cast is exact.
        return static_cast<T*>(handles::Resolve(handle_));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsNull() const { return handle_.slot == 0; }
    Handle GetHandle() const { return handle_; }
    void Reset() { handle_ = {}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.handle_ == b.handle_; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    Handle handle_;
};

}  // namespace engine
