#pragma once
// Counts every heap allocation of the program by replacing the global operator new. Include it in
// exactly one source file of a test or benchmark program; read CountingNew::Allocations() before
// and after the code under watch.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace CountingNew {

inline std::atomic<long long> allocations{0};
inline long long Allocations() { return allocations.load(std::memory_order_relaxed); }

inline void* Allocate(std::size_t size, std::size_t alignment = 0) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0) size = 1;
    return alignment > alignof(std::max_align_t)
               ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
               : std::malloc(size);
}

// Out of line, so the compiler doesn't pair a replaced new with free and warn.
[[gnu::noinline]] inline void Release(void* p) noexcept { std::free(p); }

}  // namespace CountingNew

void* operator new(std::size_t size) {
    if (void* p = CountingNew::Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountingNew::Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountingNew::Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) {
    if (void* p = CountingNew::Allocate(size, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t a) { return operator new(size, a); }
void operator delete(void* p) noexcept { CountingNew::Release(p); }
void operator delete[](void* p) noexcept { CountingNew::Release(p); }
void operator delete(void* p, std::size_t) noexcept { CountingNew::Release(p); }
void operator delete[](void* p, std::size_t) noexcept { CountingNew::Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { CountingNew::Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { CountingNew::Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { CountingNew::Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { CountingNew::Release(p); }
