// Bullet's blocks come from the engine's memory pool, aligned as Bullet needs, and a freed block is
// used again.
#include "engine/core/MemoryPool.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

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

// A world that ends drops its Bullet objects all at once; every block its objects and their physics
// took comes back, whatever state each collider was in.
TEST(BulletPool, AWorldThatEndsGivesBackEveryBlock) {
    PhysicsSystem::UseMemoryPool();
    const long long before = pool::Statistics().inUse;
    {
        World world;
        const auto make = [&](const char* name, Vec3 position) {
            SceneObject* o = world.CreateObject(name);
            o->GetTransform().SetPosition(position);
            return o;
        };
        for (int i = 0; i < 40; ++i) {
            make("Trigger", {static_cast<float>(i), 0, 0})->AddComponent<BoxCollider>()->SetIsTrigger(true);
            make("Wall", {static_cast<float>(i), 0, 3})->AddComponent<BoxCollider>();
        }
        SceneObject* crate = make("Crate", {0, 5, 0});
        crate->AddComponent<BoxCollider>();
        crate->AddComponent<Rigidbody>();
        SceneObject* mover = make("Mover", {-1, 0, 0});
        mover->AddComponent<SphereCollider>();
        SceneObject* off = make("Off", {2, 0, 0});
        off->AddComponent<BoxCollider>()->SetIsTrigger(true);
        SceneObject* gone = make("Gone", {3, 0, 0});
        gone->AddComponent<BoxCollider>();
        for (int i = 0; i < 30; ++i) {
            mover->GetTransform().SetPosition({0.2f * static_cast<float>(i), 0, 0});
            world.Frame(1.f / 60.f);
        }
        off->SetActive(false);  // its Bullet objects are kept
        world.Destroy(gone);    // leaves Bullet as the frame ends
        world.Frame(1.f / 60.f);
        EXPECT_GT(world.GetSystem<PhysicsSystem>().TouchingPairCount(), 0);
        EXPECT_GT(pool::Statistics().inUse, before);
    }
    EXPECT_EQ(pool::Statistics().inUse, before);
}

}  // namespace
