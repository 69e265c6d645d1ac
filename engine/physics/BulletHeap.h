#pragma once
// Bullet's memory: blocks by power-of-two size, carved from large arenas and kept on free lists
// when Bullet frees them. The system maps an arena's pages as they are first touched, so a world
// that grows its pair tables, solver pools and manifold lists in play takes no memory from the
// C heap. Bullet is pointed here before main; Space makes sure of it too. Under AddressSanitizer
// Bullet keeps the C heap, where the sanitizer watches every block.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define TWINRUN_BULLET_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TWINRUN_BULLET_HEAP 0
#endif
#endif
#ifndef TWINRUN_BULLET_HEAP
#define TWINRUN_BULLET_HEAP 1
#endif

namespace engine::physics::bulletheap {

inline constexpr bool kInUse = TWINRUN_BULLET_HEAP;

// Points Bullet's allocation functions here, once.
void Install();

// Arenas taken from the C heap so far (each kArenaBytes).
int Arenas();
inline constexpr std::size_t kArenaBytes = std::size_t{16} << 20;

}  // namespace engine::physics::bulletheap
