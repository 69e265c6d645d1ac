// Bullet's blocks come from arenas, aligned as Bullet needs, and a freed block is used again.
#include "engine/physics/BulletHeap.h"

#include <LinearMath/btAlignedAllocator.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace engine::physics;

TEST(BulletHeap, BlocksAreAlignedAndAFreedBlockIsTheNextOfItsSize) {
    if (!bulletheap::kInUse) GTEST_SKIP() << "Bullet keeps the C heap under AddressSanitizer";
    bulletheap::Install();
    for (const std::size_t size : {std::size_t{1}, std::size_t{16}, std::size_t{17}, std::size_t{100}, std::size_t{4096},
                                   std::size_t{70000}, std::size_t{3} << 20}) {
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

TEST(BulletHeap, MadeAndFreedAgainAndAgainBlocksTakeNoNewArenas) {
    if (!bulletheap::kInUse) GTEST_SKIP() << "Bullet keeps the C heap under AddressSanitizer";
    bulletheap::Install();
    const int arenas = bulletheap::Arenas();
    EXPECT_GE(arenas, 1);
    std::vector<void*> blocks;
    for (int round = 0; round < 20; ++round) {  // 2 MB a round, 40 MB if nothing came back
        for (int i = 0; i < 500; ++i) blocks.push_back(btAlignedAlloc(2048 + static_cast<std::size_t>(i % 1024), 16));
        for (void* p : blocks) btAlignedFree(p);
        blocks.clear();
    }
    EXPECT_LE(bulletheap::Arenas(), arenas + 1);  // the round may start near an arena's end
}

}  // namespace
