// The engine's memory pool: size classes, blocks made ready up front, and the C heap for everything
// under AddressSanitizer.
#include "engine/core/MemoryPool.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace engine;

namespace {

// Each size is allocated, filled, released and allocated again. The sizes run from a single byte
// to 3 MiB and include 16 and 17, on either side of the alignment.
TEST(MemoryPool, BlocksAreAlignedHoldWhatWasAskedAndComeBackForTheirSize) {
    for (const std::size_t bytes :
         {std::size_t{1}, std::size_t{16}, std::size_t{17}, std::size_t{100}, std::size_t{1024}, std::size_t{70000},
          std::size_t{1} << 20, std::size_t{3} << 20}) {
        void* a = pool::Allocate(bytes);
        ASSERT_NE(a, nullptr) << bytes;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 16, 0u) << bytes;
        EXPECT_GE(pool::UsableSize(a), bytes) << bytes;
        EXPECT_EQ(pool::RoundUp(bytes), pool::UsableSize(a)) << bytes;
        // Fills everything the pool calls usable, not just the bytes asked for, since callers may
        // write to all of it.
        std::memset(a, 0xab, pool::UsableSize(a));
        pool::Release(a);
        void* b = pool::Allocate(bytes);
        // The same address is expected back only for blocks below 1 MiB, and only when the pool
        // keeps blocks at all.
        if (pool::kKeepsBlocks && bytes < (std::size_t{1} << 20)) {
            EXPECT_EQ(a, b) << bytes;
        }
        EXPECT_EQ(pool::UsableSize(b), pool::RoundUp(bytes))
            << bytes;  // a kept block's size survives its time on the list
        pool::Release(b);
    }
    // A request for nothing gives null, and Release accepts null, so such a pair needs no check by
    // the caller.
    EXPECT_EQ(pool::Allocate(0), nullptr);
    pool::Release(nullptr);
}

TEST(MemoryPool, ReservedBlocksServeTheirSizesWithoutCuttingNewOnes) {
    if (!pool::kKeepsBlocks) GTEST_SKIP() << "every block goes to the C heap under AddressSanitizer";
    pool::Reserve(1024, 5);
    // Taken after Reserve, so what Reserve itself cut is not counted against the allocations.
    const pool::Stats before = pool::Statistics();
    std::vector<void*> blocks;
    for (const std::size_t bytes :
         {std::size_t{8}, std::size_t{40}, std::size_t{200}, std::size_t{1000}, std::size_t{1024}})
        for (int i = 0; i < 5; ++i) blocks.push_back(pool::Allocate(bytes));
    const pool::Stats during = pool::Statistics();
    EXPECT_EQ(during.carved, before.carved);
    EXPECT_EQ(during.arenas, before.arenas);
    // Five sizes with five blocks each make 25.
    EXPECT_EQ(during.inUse, before.inUse + 25);
    for (void* p : blocks) pool::Release(p);
    EXPECT_EQ(pool::Statistics().inUse, before.inUse);
}

TEST(MemoryPool, BlocksAboveTheLargestClassComeFromTheHeapEachTime) {
    const pool::Stats before = pool::Statistics();
    void* big = pool::Allocate(pool::kLargestPooled + 1);
    ASSERT_NE(big, nullptr);
    // Such a block is not rounded up: its usable size is exactly what was asked for.
    EXPECT_EQ(pool::UsableSize(big), pool::kLargestPooled + 1);
    EXPECT_EQ(pool::Statistics().ownBlocks, before.ownBlocks + 1);
    pool::Release(big);
    EXPECT_EQ(pool::Statistics().inUse, before.inUse);
}

TEST(MemoryPool, UnderAddressSanitizerNothingIsKept) {
    if (pool::kKeepsBlocks) GTEST_SKIP() << "only under AddressSanitizer";
    const pool::Stats before = pool::Statistics();
    // Reserve must do nothing in this build, so carved and arenas stay as they were.
    pool::Reserve(1024, 4);
    for (int i = 0; i < 3; ++i) pool::Release(pool::Allocate(64));
    const pool::Stats after = pool::Statistics();
    EXPECT_EQ(after.carved, before.carved);
    EXPECT_EQ(after.arenas, before.arenas);
    // ownBlocks counts blocks handed out over time: all three are released again, yet it stays
    // three higher.
    EXPECT_EQ(after.ownBlocks, before.ownBlocks + 3);
}

struct Looper : Component {
    TWINRUN_COMPONENT("Test.Looper")
public:
    int runs = 0;
    Routine Once() {
        ++runs;
        co_await NextFrame();
    }
};

TEST(MemoryPool, RoutineFramesComeFromThePoolAndAreReusedWhenStartedAgain) {
    World world;
    auto* looper = world.CreateObject("L")->AddComponent<Looper>();
    // Taken once the world and the component exist, so the differences below come from the routine
    // alone.
    const pool::Stats before = pool::Statistics();
    for (int i = 0; i < 20; ++i) {
        looper->StartRoutine(looper->Once());
        EXPECT_EQ(pool::Statistics().inUse, before.inUse + 1) << i;  // the waiting routine's frame
        world.Frame(1 / 60.f);
        world.Frame(1 / 60.f);
        // The routine has ended and its frame is back in the pool, so the 20 rounds never hold
        // more than one at a time.
        EXPECT_EQ(pool::Statistics().inUse, before.inUse) << i;
    }
    EXPECT_EQ(looper->runs, 20);
    if (pool::kKeepsBlocks) {
        EXPECT_EQ(pool::Statistics().carved, before.carved);  // the world made frames ready
    }
}

}  // namespace
