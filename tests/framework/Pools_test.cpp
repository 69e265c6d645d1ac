/*
 * Covers two ways of reusing scene objects. CoolPool is a singleton that keeps a list of copies
 * per tag as its own children: Init fills a list, Reserve lays spares beside it, Spawn hands out
 * copies and Despawn takes one back after a delay. SimplePool works through static calls, is
 * handed the template itself at each spawn and numbers its copies by name.
 */
#include "Fixture.h"

#include "framework/Jellomo.h"

#include <algorithm>
#include <vector>

using namespace engine;
using Jellomo::CoolPool;
using Jellomo::SimplePool;

namespace {

struct PoolsTest : FrameworkFixture {
    SceneObject* Template(const char* name) {
        SceneObject* t = world.CreateObject(name);
        // The child lets a test tell a copy of the whole hierarchy, with ChildCount 1, from a copy
        // of the top object alone.
        world.CreateObject("Part", &t->GetTransform());
        return t;
    }
};

TEST_F(PoolsTest, InitThenSpawnBeyondTheSizeGrowsByOneCopy) {
    CoolPool* pool = CoolPool::Instance();
    pool->Init("FX", Template("Burst"), 2);
    EXPECT_EQ(pool->Count("FX"), 2u);
    SceneObject* a = pool->Spawn("FX");
    SceneObject* b = pool->Spawn("FX");
    SceneObject* c = pool->Spawn("FX");
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a, b);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_EQ(pool->Count("FX"), 3u);
    EXPECT_EQ(c->GetTransform().Parent(), &pool->GetTransform());
    EXPECT_EQ(c->GetTransform().ChildCount(), 1);  // a copy of the whole hierarchy
    EXPECT_TRUE(c->ActiveInHierarchy());
}

TEST_F(PoolsTest, ReservedSparesServeAGrowingListBeforeAnyNewCopy) {
    CoolPool* pool = CoolPool::Instance();
    pool->Init("FX", Template("Burst"), 2);
    pool->Reserve("FX", 2);
    EXPECT_EQ(pool->Count("FX"), 2u);  // a spare joins the list only when taken
    // Two copies from Init and two spares from Reserve hang below the pool.
    EXPECT_EQ(pool->GetTransform().ChildCount(), 4);
    std::vector<SceneObject*> spawned;
    for (int i = 0; i < 4; ++i) spawned.push_back(pool->Spawn("FX"));
    EXPECT_EQ(pool->Count("FX"), 4u);
    EXPECT_EQ(pool->GetTransform().ChildCount(), 4);  // the two beyond the size were the spares
    std::sort(spawned.begin(), spawned.end());
    // With the pointers sorted, unique finds equal neighbours; getting the end iterator back means
    // four different objects.
    EXPECT_EQ(std::unique(spawned.begin(), spawned.end()), spawned.end());
    for (SceneObject* o : spawned) {
        ASSERT_NE(o, nullptr);
        EXPECT_TRUE(o->ActiveInHierarchy());
        EXPECT_EQ(o->GetTransform().ChildCount(), 1);  // spares are copies of the whole hierarchy
    }
    SceneObject* fifth = pool->Spawn("FX");
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(pool->Count("FX"), 5u);
    EXPECT_EQ(pool->GetTransform().ChildCount(), 5);  // spares used up: a copy again
}

TEST_F(PoolsTest, InitOnABusyTagTakesEverythingBackAndTopsUp) {
    CoolPool* pool = CoolPool::Instance();
    SceneObject* t = Template("Splat");
    pool->Init("FX", t, 1);
    SceneObject* busy = pool->Spawn("FX");
    // The second Init switches off the copy still in use and adds two more to reach 3.
    pool->Init("FX", t, 3);
    EXPECT_FALSE(busy->ActiveSelf());
    EXPECT_EQ(pool->Count("FX"), 3u);
}

TEST_F(PoolsTest, DelayedDespawnWaitsGameTimeAndStallsAtTimeScaleZero) {
    CoolPool* pool = CoolPool::Instance();
    pool->Init("FX", Template("Burst"), 1);
    Frame();
    SceneObject* fx = pool->Spawn("FX");
    pool->Despawn("FX", fx, 5);
    // 5 s at 60 frames a second are 300 frames: after 299 the object is still out, and the two
    // more leave one frame for rounding.
    Frames(299);
    EXPECT_TRUE(fx->ActiveSelf());
    Frames(2);
    EXPECT_FALSE(fx->ActiveSelf());

    fx = pool->Spawn("FX");
    pool->Despawn("FX", fx, 5);
    Time::SetScale(0);
    // More than the 300 frames the delay needs, but at scale 0 no game time passes.
    Frames(400);
    EXPECT_TRUE(fx->ActiveSelf());
    // The scale is set on Time, not on the world, so it is put back for the tests that follow.
    Time::SetScale(1);
}

TEST_F(PoolsTest, ClearForgetsEveryTagAndUnknownTagsGiveNothing) {
    CoolPool* pool = CoolPool::Instance();
    pool->Init("FX", Template("Burst"), 1);
    // A Ref turns false once its object is destroyed, so it can be asked after the frame; a raw
    // pointer would dangle.
    Ref<SceneObject> copy(pool->Spawn("FX"));
    Ref<SceneObject> parked(Template("Parked"));
    parked->GetTransform().SetParent(&pool->GetTransform(), true);
    pool->Clear();
    EXPECT_FALSE(copy->ActiveSelf());
    Frame();
    EXPECT_FALSE(copy);    // forgotten copies don't pile up under the pool run after run
    EXPECT_FALSE(parked);  // nor do effects parked below it
    EXPECT_EQ(pool->GetTransform().ChildCount(), 0);
    EXPECT_EQ(pool->Spawn("FX"), nullptr);
    EXPECT_EQ(pool->Spawn("Nope"), nullptr);
    pool->Init("Empty", nullptr, 2);
    EXPECT_EQ(pool->Spawn("Empty"), nullptr);  // a list without objects has nothing to copy
}

TEST_F(PoolsTest, SimplePoolNamesCopiesAndReusesReleasedOnes) {
    SceneObject* splash = Template("Splash");
    SceneObject* a = SimplePool::Spawn(splash, {1, 0, 0}, math::kIdentity);
    SceneObject* b = SimplePool::Spawn(splash, {2, 0, 0}, math::kIdentity);
    EXPECT_EQ(a->Name(), "Splash (1)");
    EXPECT_EQ(b->Name(), "Splash (2)");
    SimplePool::Despawn(*a);
    EXPECT_FALSE(a->ActiveSelf());
    // The released copy comes back, moved to the new position, instead of a third one being made.
    EXPECT_EQ(SimplePool::Spawn(splash, {3, 0, 0}, math::kIdentity), a);
    EXPECT_EQ(a->GetTransform().Position(), Vec3(3, 0, 0));
}

TEST_F(PoolsTest, SimplePoolDestroysObjectsItDidNotMake) {
    SceneObject* stray = world.CreateObject("Stray");
    Ref<SceneObject> ref(stray);
    LogCapture log;
    SimplePool::Despawn(*stray);
    Frame();
    EXPECT_FALSE(ref);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Object 'Stray' wasn't spawned from a pool. Destroying it instead."));
}

}  // namespace
