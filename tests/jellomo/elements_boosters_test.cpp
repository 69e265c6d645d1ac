/*
 * Hands hits from body parts straight to the pads that speed the runner up or make it jump,
 * without waiting for physics to find a contact. The outcome is read from the gameplay speed, the
 * character's jump state and the log of played sounds, which the fixture has emptied beforehand.
 * Seconds and Frames then let time pass, so that a boost runs out, a jump lands or a spring
 * finishes rising.
 */
#include "elements_fixture.h"

#include "jellomo/elements/Boosters.h"

#include "engine/core/Log.h"

namespace jmtest {
namespace {

using Jellomo::Kicker;
using Jellomo::SpeedUp;
using Jellomo::Springs;

struct BoosterTest : ElementsFixture {};

// Both legs touch the pad, but the speed rises from 10 to 17 once, with one sound. After 5.1 s it
// is back at 10, so the boost must have ended by then.
TEST_F(BoosterTest, SpeedUpBoostsOnceAndSwitchesItsCollidersOff) {
    auto* pad = Make<SpeedUp>("SpeedUp");
    pad->Owner().AddComponent<BoxCollider>()->SetIsTrigger(true);
    // A collider on a child shows that the pad switches off its whole tree and not just its own
    // trigger.
    Object("Arrow", &pad->Owner())->AddComponent<BoxCollider>();
    pad->Init();
    pad->OnHit(*Part(BlobType::LegLeft));
    pad->OnHit(*Part(BlobType::LegRight));
    EXPECT_FLOAT_EQ(gameplay->Speed(), 17);
    EXPECT_EQ(Volumes("DM-CGS-15"), std::vector<float>{1});
    std::vector<Collider*> colliders;
    pad->Owner().GetComponentsInChildren(colliders);
    // Without this count an empty list would let the loop below pass without checking anything.
    ASSERT_EQ(colliders.size(), 2u);
    for (Collider* c : colliders) EXPECT_FALSE(c->Enabled());
    Seconds(5.1f);
    EXPECT_FLOAT_EQ(gameplay->Speed(), 10);
}

// Colliders on hidden parts of the pad go off too, so none acts when shown later.
TEST_F(BoosterTest, SpeedUpSwitchesOffTheCollidersOfItsHiddenPartsToo) {
    auto* pad = Make<SpeedUp>("SpeedUp");
    pad->Owner().AddComponent<BoxCollider>()->SetIsTrigger(true);
    SceneObject* glow = Object("Glow", &pad->Owner());
    auto* hidden = Object("Ring", glow)->AddComponent<SphereCollider>();
    // The ring itself stays active and is hidden through its parent, so a search limited to shown
    // objects would miss its collider.
    glow->SetActive(false);
    pad->Init();
    pad->OnHit(*Part(BlobType::Body));
    EXPECT_FALSE(hidden->Enabled());
    EXPECT_FALSE(pad->Owner().GetComponent<BoxCollider>()->Enabled());
}

// The kicker keeps its collider on and asks again at each contact; it is the character that turns
// down a jump while in the air. After 1.2 s it has landed, so the third contact gives the second
// sound.
TEST_F(BoosterTest, KickerAsksForAJumpOnEveryContactAndTheCharacterTakesOne) {
    auto* kicker = Make<Kicker>("Kicker");
    kicker->Owner().AddComponent<BoxCollider>()->SetIsTrigger(true);
    kicker->OnHit(*Part(BlobType::LegLeft));
    EXPECT_TRUE(character->Jumping());
    kicker->OnHit(*Part(BlobType::LegRight));
    EXPECT_TRUE(kicker->Owner().GetComponent<BoxCollider>()->Enabled());
    EXPECT_EQ(Volumes("DM-CGS-47"), std::vector<float>{0.6f});  // one jump
    Seconds(1.2f);
    EXPECT_FALSE(character->Jumping());
    kicker->OnHit(*Part(BlobType::LegLeft));
    EXPECT_EQ(Volumes("DM-CGS-47").size(), 2u);
}

TEST_F(BoosterTest, SpringsJumpAndPopTheirTopUp) {
    auto* springs = Make<Springs>("Springs");
    springs->model = Object("Top", &springs->Owner(), {0, 0.2f, 0});
    springs->OnHit(*Part(BlobType::LegLeft));
    EXPECT_TRUE(character->Jumping());
    Seconds(0.15f);
    // The top goes from its own height of 0.2 to 0.5 and is there by 0.15 s.
    EXPECT_FLOAT_EQ(springs->model->GetTransform().LocalPosition().y, 0.5f);
    Seconds(1.5f);
    EXPECT_FLOAT_EQ(springs->model->GetTransform().LocalPosition().y, 0.5f);  // not moved back
}

// The top rises over 0.1 s: still on its way just before, up from then on.
TEST_F(BoosterTest, TheSpringTopTakesATenthOfASecondToRise) {
    auto* springs = Make<Springs>("Springs");
    springs->model = Object("Top", &springs->Owner(), {0, 0.2f, 0});
    springs->OnHit(*Part(BlobType::LegLeft));
    // Frames of 1 ms bracket the end of the rise closely: 95 of them stop at 0.095 s, and 7 more
    // reach 0.102 s.
    const float dt = 1 / 1000.f;
    Frames(95, dt);
    const float before = springs->model->GetTransform().LocalPosition().y;
    EXPECT_GT(before, 0.2f);
    EXPECT_LT(before, 0.5f);
    Frames(7, dt);
    EXPECT_FLOAT_EQ(springs->model->GetTransform().LocalPosition().y, 0.5f);
}

TEST_F(BoosterTest, AKickerAndASpringWithinOneJumpGiveOneJump) {
    Make<Kicker>("Kicker")->OnHit(*Part(BlobType::LegLeft));
    // Still inside the kicker's jump, so the spring's request is turned down and the sound count
    // stays at one.
    Seconds(0.3f);
    auto* springs = Make<Springs>("Springs");
    springs->model = Object("Top", &springs->Owner());
    springs->OnHit(*Part(BlobType::LegLeft));
    EXPECT_EQ(Volumes("DM-CGS-47").size(), 1u);
}

// The first kind changes neither jump nor speed. The second logs one error from Init and one from
// OnHit, hence the count of 2.
TEST_F(BoosterTest, MegaKickerDoesNothingAndTheItemPlaceholderReportsItself) {
    auto* mega = Make<Jellomo::MegaKicker>("MegaKicker");
    mega->Init();
    mega->OnHit(*Part(BlobType::LegLeft));
    EXPECT_FALSE(character->Jumping());
    EXPECT_FLOAT_EQ(gameplay->Speed(), 10);

    LogCapture capture;
    auto* item = Make<Jellomo::Item>("Item");
    item->Init();
    item->OnHit(*Part(BlobType::LegLeft));
    EXPECT_EQ(capture.Count(LogLevel::Error, "Jellomo.Item: The method or operation is not implemented."), 2);
}

}  // namespace
}  // namespace jmtest
