#pragma once
// The engine's memory pool, for what allocates while a level plays: Bullet's blocks, SQLite's
// blocks and routine frames. Blocks come in power-of-two size classes cut from large arenas (the
// system maps an arena's pages as they are first touched) and go onto their class's free list when
// released, to be handed out again; blocks above the largest class come from the C heap each time.
// Nothing is ever given back, so blocks released while the program exits are fine.
//
// Under AddressSanitizer (or built with TWINRUN_MEMORY_POOL=0) every block comes from the C heap
// and goes back to it, so the sanitizer sees each use after free in every user.
#include <cstddef>

#ifndef TWINRUN_MEMORY_POOL
#if defined(__SANITIZE_ADDRESS__)
#define TWINRUN_MEMORY_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TWINRUN_MEMORY_POOL 0
#endif
#endif
#endif
#ifndef TWINRUN_MEMORY_POOL
#define TWINRUN_MEMORY_POOL 1
#endif

namespace engine::pool {

// False when every block goes to the C heap.
inline constexpr bool kKeepsBlocks = TWINRUN_MEMORY_POOL;

inline constexpr std::size_t kArenaBytes = std::size_t{16} << 20;
// Requests above this many bytes get a block of their own from the C heap.
inline constexpr std::size_t kLargestPooled = (std::size_t{1} << 20) - 16;

// A block of at least bytes, aligned to 16; null when the C heap has no room (or bytes is 0).
void* Allocate(std::size_t bytes);
// The same for operator new and containers: throws std::bad_alloc instead of returning null.
void* AllocateOrThrow(std::size_t bytes);
// Null is fine.
void Release(void* block) noexcept;
// The bytes the block may use: at least those asked for.
std::size_t UsableSize(const void* block);
// The bytes Allocate(bytes) would give room for.
std::size_t RoundUp(std::size_t bytes);

// Sees that count blocks of every class that serves up to bytes wait on the free lists.
void Reserve(std::size_t bytes, int count);

// A standard allocator on the pool, for a container whose buffer should lie beside what owns it.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateOrThrow(n * sizeof(T))); }
    void deallocate(T* block, std::size_t) noexcept { Release(block); }
    friend bool operator==(const Allocator&, const Allocator&) { return true; }
};

struct Stats {
    int arenas = 0;           // arenas taken from the C heap
    long long carved = 0;     // blocks cut from arenas
    long long ownBlocks = 0;  // blocks taken from the C heap one by one: above the largest class, or all
                              // when nothing is kept
    long long inUse = 0;      // blocks handed out and not released
};
Stats Statistics();

}  // namespace engine::pool
