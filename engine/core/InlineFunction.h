/*
 * Stores a callable of erased type in a buffer of Size bytes inside a move-only object.
 * Construction builds the callable in storage_ and sets two function pointers that remember its
 * type: call_ runs it, move_ relocates or destroys it. The two are set and cleared together, and
 * null means empty. Moving, assigning and destroying go through Take and Reset, which keep buffer
 * and pointers in step.
 */
#pragma once
// A callable kept inside the object, never on the heap: for callbacks stored where play must not
// allocate. A callable larger than Size bytes does not compile.
//
//   InlineFunction<void(float), 48> set = [ref](float a) { ... };
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature, std::size_t Size>
class InlineFunction;

template <class R, class... Args, std::size_t Size>
class InlineFunction<R(Args...), Size> {
public:
    InlineFunction() = default;
    InlineFunction(std::nullptr_t) {}

    // The constraint keeps this template from catching an InlineFunction itself, which would then
    // be wrapped instead of moved.
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, InlineFunction> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, Args...>) InlineFunction(F&& f) {
        using T = std::decay_t<F>;
        static_assert(sizeof(T) <= Size, "the callable doesn't fit the inline storage");
        static_assert(alignof(T) <= alignof(std::max_align_t),
                      "the callable needs more alignment than the storage has");
        ::new (static_cast<void*>(storage_)) T(std::forward<F>(f));
        call_ = [](void* self, Args... args) -> R { return (*static_cast<T*>(self))(std::forward<Args>(args)...); };
        move_ = [](void* to, void* from) {
            if (to) ::new (to) T(std::move(*static_cast<T*>(from)));
            static_cast<T*>(from)->~T();
        };
    }

    InlineFunction(InlineFunction&& o) noexcept { Take(o); }
    InlineFunction& operator=(InlineFunction&& o) noexcept {
        if (this != &o) {
            Reset();
            Take(o);
        }
        return *this;
    }
    InlineFunction& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { Reset(); }

    explicit operator bool() const { return call_ != nullptr; }
    // Needs a stored callable, since an empty object has a null call_; test with bool first. The
    // const_cast lets a mutable lambda change its captures through a const wrapper.
    R operator()(Args... args) const {
        return call_(const_cast<unsigned char*>(storage_), std::forward<Args>(args)...);
    }

private:
    // Expects this to be empty, because storage_ is overwritten without destroying anything. move_
    // also destroys the source's callable, so o must end with null pointers or its destructor
    // would destroy it again.
    void Take(InlineFunction& o) {
        if (!o.call_) return;
        o.move_(storage_, o.storage_);
        call_ = std::exchange(o.call_, nullptr);
        move_ = std::exchange(o.move_, nullptr);
    }
    void Reset() {
        if (move_) move_(nullptr, storage_);
        call_ = nullptr;
        move_ = nullptr;
    }

    alignas(std::max_align_t) unsigned char storage_[Size];
    R (*call_)(void*, Args...) = nullptr;
    void (*move_)(void* to, void* from) = nullptr;  // moves into to (when given), then destroys from
};

}  // namespace engine
