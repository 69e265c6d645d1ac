#pragma once
// Counts every heap allocation of the program at the C level: malloc, calloc, realloc and the
// aligned forms are replaced in the executable, so operator new and every shared library (SQLite,
// Bullet, SDL, the C++ library) are counted too. Include it in exactly one source file of a test
// or benchmark program (never together with CountingNew.h); read CountingMalloc::Allocations()
// before and after the code under watch.
// Under AddressSanitizer the sanitizer owns malloc, so nothing is replaced and kCounting is false:
// tests that count skip themselves there.
#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define TWINRUN_COUNTING_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TWINRUN_COUNTING_MALLOC 0
#endif
#endif
#ifndef TWINRUN_COUNTING_MALLOC
#define TWINRUN_COUNTING_MALLOC 1
#endif

namespace CountingMalloc {

inline constexpr bool kCounting = TWINRUN_COUNTING_MALLOC;
inline std::atomic<long long> allocations{0};
inline long long Allocations() { return allocations.load(std::memory_order_relaxed); }

namespace detail {
using MallocFn = void* (*)(std::size_t);
using CallocFn = void* (*)(std::size_t, std::size_t);
using ReallocFn = void* (*)(void*, std::size_t);
using FreeFn = void (*)(void*);
using MemalignFn = void* (*)(std::size_t, std::size_t);

struct Real {
    MallocFn malloc = nullptr;
    CallocFn calloc = nullptr;
    ReallocFn realloc = nullptr;
    FreeFn free = nullptr;
    MemalignFn memalign = nullptr;
};
inline Real real;
inline bool resolving = false;

// dlsym may allocate while the real functions are looked up; those few blocks come from here.
alignas(std::max_align_t) inline unsigned char bootstrap[8192];
inline std::size_t bootstrapUsed = 0;

inline bool FromBootstrap(const void* p) {
    return p >= static_cast<const void*>(bootstrap) && p < static_cast<const void*>(bootstrap + sizeof bootstrap);
}

inline void* BootstrapAllocate(std::size_t size) {
    const std::size_t aligned =
        (size + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
    if (bootstrapUsed + aligned > sizeof bootstrap) return nullptr;
    void* p = bootstrap + bootstrapUsed;
    bootstrapUsed += aligned;
    return p;
}

inline void Resolve() {
    if (real.free || resolving) return;
    resolving = true;
    real.malloc = reinterpret_cast<MallocFn>(dlsym(RTLD_NEXT, "malloc"));
    real.calloc = reinterpret_cast<CallocFn>(dlsym(RTLD_NEXT, "calloc"));
    real.realloc = reinterpret_cast<ReallocFn>(dlsym(RTLD_NEXT, "realloc"));
    real.memalign = reinterpret_cast<MemalignFn>(dlsym(RTLD_NEXT, "memalign"));
    real.free = reinterpret_cast<FreeFn>(dlsym(RTLD_NEXT, "free"));
    resolving = false;
}

inline void Count() { allocations.fetch_add(1, std::memory_order_relaxed); }
}  // namespace detail

}  // namespace CountingMalloc

#if TWINRUN_COUNTING_MALLOC
extern "C" {

void* malloc(std::size_t size) {
    using namespace CountingMalloc::detail;
    Resolve();
    if (!real.malloc) return BootstrapAllocate(size);
    Count();
    return real.malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    using namespace CountingMalloc::detail;
    Resolve();
    if (!real.calloc) {
        void* p = BootstrapAllocate(count * size);
        if (p) std::memset(p, 0, count * size);
        return p;
    }
    Count();
    return real.calloc(count, size);
}

void* realloc(void* p, std::size_t size) {
    using namespace CountingMalloc::detail;
    Resolve();
    if (FromBootstrap(p)) {
        void* q = malloc(size);
        const std::size_t left =
            static_cast<std::size_t>(bootstrap + sizeof bootstrap - static_cast<unsigned char*>(p));
        if (q) std::memcpy(q, p, size < left ? size : left);
        return q;
    }
    Count();
    return real.realloc(p, size);
}

void free(void* p) {
    using namespace CountingMalloc::detail;
    if (!p || FromBootstrap(p)) return;
    Resolve();
    real.free(p);
}

void* memalign(std::size_t alignment, std::size_t size) {
    using namespace CountingMalloc::detail;
    Resolve();
    Count();
    return real.memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    void* p = memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

}  // extern "C"
#endif
