/*
 * Lets the runner run through elements so that hits arrive from collider contacts, where the other
 * element tests call OnHit themselves. OnPath stands a prefab on the road and initialises it, and
 * RunPast lets enough time go by for the whole body to clear it. The checks then look for one
 * effect, though several parts touched the element.
 */
#include "elements_fixture.h"

#include "jellomo/elements/GateElement.h"
#include "jellomo/elements/Obstacles.h"

#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"

namespace jmtest {
namespace {

// Element prefabs standing on the runner's path, touched through the physics triggers by all six
// body parts at once.
struct DeliveryTest : ElementsFixture {
    // Returns null when the prefab can't be found or made. Init is called here, before the runner
    // arrives, so the element is set up when its first hit comes.
    SceneObject* OnPath(std::string_view kind, float z) {
        const assets::Prefab* prefab = assets::Resources::LoadPrefab("Elements/" + std::string(kind));
        SceneObject* o = prefab ? assets::Instantiate(*prefab, Vec3(0, 0, z), math::kIdentity) : nullptr;
        if (o) o->GetComponent<Jellomo::Element>()->Init();
        return o;
    }
    // Runs until the runner is 2 beyond z. From travel 0 at speed 10, a z of 12 takes (12 + 2) /
    // 10 = 1.4 s. The speed is read once at the start, so an element that changes it would shift
    // the stopping point.
    void RunPast(float z) { Seconds((z + 2 - RunLevel()->TravelDistance()) / gameplay->Speed()); }
};

TEST_F(DeliveryTest, ACoinTouchedByEveryPartPaysOnce) {
    SceneObject* coin = OnPath("CoinElement", 12);
    ASSERT_NE(coin, nullptr);
    RunPast(12);
    EXPECT_EQ(gameplay->EarnedGem, 2);
    EXPECT_FALSE(coin->ActiveSelf());
    EXPECT_EQ(Volumes("gem").size(), 1u);
}

// Only colliders on the element layers (10 and 11 in the game's mask) hand out hits.
TEST_F(DeliveryTest, OnlyElementsOnTheElementLayersAreHit) {
    struct Case {
        int layer;
        bool hit;
    };
    const Case cases[] = {{10, true}, {11, true}, {0, false}, {9, false}, {12, false}};
    for (const Case& c : cases) {
        // Each coin stands 6 ahead of wherever the last round stopped, so a coin left untouched
        // earlier is already behind the runner.
        const float z = RunLevel()->TravelDistance() + 6;
        SceneObject* coin = OnPath("CoinElement", z);
        ASSERT_NE(coin, nullptr);
        // The layer is set through the whole tree, because a collider may sit on a child and the
        // mask looks at the object that carries it.
        coin->VisitDepthFirst(true, [&](SceneObject& o) {
            o.SetLayer(c.layer);
            return true;
        });
        const int before = gameplay->EarnedGem;
        RunPast(z);
        EXPECT_EQ(gameplay->EarnedGem - before, c.hit ? 2 : 0) << "layer " << c.layer;
        EXPECT_EQ(coin->ActiveSelf(), !c.hit) << "layer " << c.layer;
    }
}

TEST_F(DeliveryTest, AGateTouchedByEveryPartActsOnce) {
    auto* gate = OnPath("GateElement", 12)->GetComponent<Jellomo::GateElement>();
    // Read before the run: the prefab's look decides whether size 1 becomes 1.2 or 0.8 and which
    // sound is expected.
    const bool grows = gate->blobModel->ActiveSelf();
    RunPast(12);
    EXPECT_NEAR(blob->Size(), grows ? 1.2f : 0.8f, 1e-5f);
    EXPECT_EQ(Volumes(grows ? "DM-CGS-32" : "hit-01").size(), 1u);
}

TEST_F(DeliveryTest, AMaterialWallShrinksOnlyForTheTrunk) {
    auto* wall = OnPath("MaterialObstacle", 12)->GetComponent<Jellomo::MaterialObstacle>();
    // The lane on the runner's line is number 1. Its tier gives the expected loss, and a second
    // shrink from another part would miss the expected size.
    const int tier = wall->values[1];
    RunPast(12);
    EXPECT_NEAR(blob->Size(), 1 - Jellomo::MaterialObstacle::ShrinkAmount(tier), 1e-5f);
    EXPECT_EQ(Volumes("punch").size(), 1u);
    EXPECT_TRUE(wall->hited);
}

TEST_F(DeliveryTest, AKickerThrowsTheRunnerIntoOneJump) {
    OnPath("Kicker", 12);
    RunPast(12);
    EXPECT_EQ(Volumes("DM-CGS-47").size(), 1u);
    // The run stops 2 beyond the kicker, about 0.2 s after the contact at speed 10, so the runner
    // is still in the air.
    EXPECT_TRUE(character->Jumping());
}

}  // namespace
}  // namespace jmtest
