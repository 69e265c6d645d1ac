// Bullet's blocks come from the engine's memory pool, aligned as Bullet needs, and a freed block is
// used again.
#include "engine/core/MemoryPool.h"
#include "engine/physics/PhysicsSystem.h"

#include <LinearMath/btAlignedAllocator.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace engine;

TEST(BulletPool, BlocksAreAlignedAndAFreedBlockIsTheNextOfItsSize) {
    if (!pool::kKeepsBlocks) GTEST_SKIP() << "every block goes to the C heap under AddressSanitizer";
    PhysicsSystem::UseMemoryPool();
    for (const std::size_t size : {std::size_t{1}, std::size_t{16}, std::size_t{17}, std::size_t{100},
                                   std::size_t{4096}, std::size_t{70000}, std::size_t{3} << 20}) {
        void* a = btAlignedAlloc(size, 16);
        ASSERT_NE(a, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 16, 0u) << size;
        std::memset(a, 0xab, size);
        btAlignedFree(a);
        void* b = btAlignedAlloc(size, 16);
        if (size < (std::size_t{1} << 19)) {
            EXPECT_EQ(a, b) << size;
        }
        btAlignedFree(b);
    }
}

TEST(BulletPool, MadeAndFreedAgainAndAgainBlocksTakeNoNewArenas) {
    if (!pool::kKeepsBlocks) GTEST_SKIP() << "every block goes to the C heap under AddressSanitizer";
    PhysicsSystem::UseMemoryPool();
    const int arenas = pool::Statistics().arenas;
    EXPECT_GE(arenas, 1);
    std::vector<void*> blocks;
    for (int round = 0; round < 20; ++round) {  // 2 MB a round, 40 MB if nothing came back
        for (int i = 0; i < 500; ++i) blocks.push_back(btAlignedAlloc(2048 + static_cast<std::size_t>(i % 1024), 16));
        for (void* p : blocks) btAlignedFree(p);
        blocks.clear();
    }
    EXPECT_LE(pool::Statistics().arenas, arenas + 1);  // the round may start near an arena's end
}

}  // namespace
