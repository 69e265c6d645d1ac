/*
 * Drives a ParticleSystem by hand with Play and Simulate and checks the bursts it emits, how
 * particles age, how the pool is reused and how looping repeats. The fixture gives every test a
 * burst of 12 particles with a one-second lifetime, on an object away from the origin. Tests that
 * need other settings apply them before Play.
 */
#include "JsonReflector.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject* o = world.CreateObject("Burst");
        o->GetTransform().SetPosition({1, 2, 3});
        fx = o->AddComponent<ParticleSystem>();
        fx->SetBurstCount(12);
        fx->SetStartLifetime(1);
    }
    World world;
    ParticleSystem* fx = nullptr;
};

}  // namespace

TEST_F(ParticleTest, PlayEmitsOneBurstOfTheStartColour) {
    const Color c{0.9f, 0.2f, 0.4f, 1};
    fx->SetStartColor(c);
    EXPECT_EQ(fx->ParticleCount(), 0);
    fx->Play();
    EXPECT_TRUE(fx->IsPlaying());
    ASSERT_EQ(fx->ParticleCount(), 12);
    for (const Particle& p : fx->Particles()) {
        EXPECT_EQ(p.color, c);
        EXPECT_EQ(p.position, Vec3(1, 2, 3));
        EXPECT_GT(glm::length(p.velocity), 0.f);
    }
}

TEST_F(ParticleTest, ParticlesFlyFallFadeAndExpire) {
    fx->SetGravityModifier(1);
    fx->SetStartSpeed(0);
    fx->Play();
    fx->Simulate(0.5f);
    ASSERT_GT(fx->ParticleCount(), 0);
    for (const Particle& p : fx->Particles()) {
        // Start speed is zero, so only gravity can bring a particle below its start height of 2.
        EXPECT_LT(p.position.y, 2.f);
        EXPECT_LT(p.color.a, 1.f);
        EXPECT_GT(p.color.a, 0.f);
    }
    fx->Simulate(0.6f);  // past every lifetime
    EXPECT_EQ(fx->ParticleCount(), 0);
    EXPECT_FALSE(fx->IsPlaying());
}

TEST_F(ParticleTest, BurstsReuseThePoolWithoutGrowing) {
    fx->Play();
    // Taken after the first burst; a reallocation in the five later ones would change this
    // address.
    const Particle* storage = fx->Particles().data();
    for (int i = 0; i < 5; ++i) fx->Play();  // more than the pool holds: the oldest make room
    EXPECT_EQ(fx->ParticleCount(), 24);
    EXPECT_EQ(fx->Particles().data(), storage);
}

TEST_F(ParticleTest, DeactivationClearsAndStops) {
    fx->Play();
    fx->Owner().SetActive(false);
    EXPECT_EQ(fx->ParticleCount(), 0);
    EXPECT_FALSE(fx->IsPlaying());
}

TEST_F(ParticleTest, LoopingRepeatsTheBurstEachDuration) {
    fx->SetLooping(true);
    // The long life keeps the first burst alive when the second comes, so the counts add up: 12 +
    // 12 = 24.
    fx->SetStartLifetime(10);
    fx->Play();
    fx->Simulate(0.5f);
    EXPECT_EQ(fx->ParticleCount(), 12);
    fx->Simulate(0.6f);  // past the 1 s duration
    EXPECT_EQ(fx->ParticleCount(), 24);
}

// A loop far behind (a long frame, a short duration) catches up by a few bursts, not all of them.
TEST_F(ParticleTest, ALoopBehindEmitsAtMostEightBurstsInOneStep) {
    // At 0.01 s a loop, the one-second step is about 100 bursts behind. Play gives one particle
    // and the step eight.
    testing_reflect::JsonReader settings(nlohmann::json::parse(
        R"({"duration":0.01,"looping":true,"burstCount":1,"maxParticles":100,"startLifetime":10})"));
    fx->Reflect(settings);
    fx->Play();
    fx->Simulate(1);
    EXPECT_EQ(fx->ParticleCount(), 1 + 8);
    // Half a duration, so one burst at most falls due. A backlog carried over would add several.
    fx->Simulate(0.005f);  // the loop goes on from where it was left
    EXPECT_LE(fx->ParticleCount(), 1 + 8 + 1);
}
