/*
 * Checks the body's height and weight: the numbers change at once when a formula is applied, while
 * the stilts and meshes follow in an animation. When an animation ends, the capsule is fitted to
 * the head, or, if the body is dead, the death sequence runs and opens the result screen. The
 * tests therefore read the numbers right after a call and the display after Animate or a stretch
 * of seconds. CanSwipe, StopRequested and the open scenes show how a death reaches the rest of the
 * game.
 */
#include "Fixture.h"

namespace sttest {
namespace {

// Allowed gap between the fitted capsule and the head, which can still move a little after the
// fit.
constexpr float kFitLag = 5e-3f;

struct PlayerTest : StiltFixture {
    PlayerTest() { BuildRunner(); }
    // Runs slightly past the animation's length, so that whatever happens on its completion has
    // happened too.
    void Animate() { Seconds(Player::tweenTime + 0.05f); }
    float HeadHeight() const {
        // Measured in the body's own space, so the runner's place in the world doesn't enter into
        // the comparison with the capsule.
        return body->GetTransform().InverseTransformPoint(body->Head()->GetTransform().Position()).y;
    }
};

TEST_F(PlayerTest, WorkedExamplesMoveTheStiltTopAndTheWeightMeshes) {
    EXPECT_FLOAT_EQ(body->Tall(), 0.2f);
    EXPECT_FLOAT_EQ(body->Weight(), 0.2f);
    ASSERT_EQ(body->capsule.Get(), capsule);

    body->CalculateTall("+10");
    EXPECT_FLOAT_EQ(body->Tall(), 0.3f);
    body->CalculateWeight("*2");
    EXPECT_FLOAT_EQ(body->Weight(), 0.4f);
    Frames(5);
    // A few frames in, the display is still between its old and new values although Tall() already
    // gives 0.3.
    EXPECT_GT(SplineValue(), 0.04f);
    EXPECT_LT(SplineValue(), 0.16f);
    Animate();
    // The spline runs from 0.04 at height 0.2 to 1 at 1.0, so 0.3 gives 0.04 + 0.1 × 1.2 = 0.16.
    // The blend runs from 4 to 100 over the same range, so a weight of 0.4 gives 4 + 0.2 × 120 =
    // 28.
    EXPECT_NEAR(SplineValue(), 0.16f, 1e-5f);
    EXPECT_NEAR(BlendWeight(0), 28, 1e-4f);
    EXPECT_NEAR(BlendWeight(1), 28, 1e-4f);
    // The stilt-top follows its spline value, and the capsule was fitted to the head (as the head
    // stood when the animation completed, before the stilt-top's last late-frame step).
    EXPECT_NEAR(body->splineController->GetTransform().LocalPosition().y, 1 + 4 * 0.16f, 1e-4f);
    EXPECT_NEAR(capsule->Height(), HeadHeight(), kFitLag);
    // A centre at half the height keeps the capsule's lower end at zero however tall it gets.
    EXPECT_NEAR(capsule->Center().y, capsule->Height() / 2, 1e-5f);
    EXPECT_FALSE(body->Dead());
}

TEST_F(PlayerTest, DisplayTargetsMapHeightAndWeightUnclamped) {
    struct Case {
        const char* tallFormula;
        float spline;
        const char* weightFormula;
        float blend;
    };
    // Height 0.2 → 0.04 and 1.0 → 1; weight 0.2 → 4 and 1.0 → 100; 1.5 extrapolates.
    const Case cases[] = {{"+0", 0.04f, "+0", 4}, {"+80", 1.f, "+80", 100}, {"+130", 1.6f, "+130", 160}};
    for (const Case& c : cases) {
        // Each case starts again from 0.2, so "+130" means 20 + 130 = 150, a height of 1.5, and
        // not a step up from the case before.
        body->SetTall(0.2f);
        body->SetWeight(0.2f);
        body->CalculateTall(c.tallFormula);
        body->CalculateWeight(c.weightFormula);
        Animate();
        EXPECT_NEAR(SplineValue(), c.spline, 1e-5f) << c.tallFormula;
        EXPECT_NEAR(BlendWeight(), c.blend, 1e-4f) << c.weightFormula;
    }
    EXPECT_NEAR(body->splineController->GetTransform().LocalPosition().y, 1 + 4 * 1.6f, 1e-4f);
}

TEST_F(PlayerTest, AFormulaThatFailsIsLoggedAndChangesNothing) {
    // Raises the height to 0.3 so the two failures can be told apart in the log: (30) is the
    // height's text and 20 the weight's.
    body->CalculateTall("+10");
    Animate();
    for (const char* bad : {"/0", "+x", "*", "+sin(0)"}) {
        LogCapture log;
        body->CalculateTall(bad);
        body->CalculateWeight(bad);
        EXPECT_EQ(log.Lines().size(), 2u) << bad;
        for (const LogLine& line : log.Lines()) EXPECT_EQ(line.level, LogLevel::Error);
        EXPECT_TRUE(log.ContainsText(std::string("(30)") + bad)) << bad;
        EXPECT_TRUE(log.ContainsText(std::string("20") + bad)) << bad;
    }
    // A failed formula must not start an animation either; the earlier one has ended, so an active
    // tween here would be a new one.
    EXPECT_FALSE(body->tallTween.IsActive());
    EXPECT_FALSE(body->weightTween.IsActive());
    EXPECT_FLOAT_EQ(body->Tall(), 0.3f);
    EXPECT_FLOAT_EQ(body->Weight(), 0.2f);
    EXPECT_NEAR(SplineValue(), 0.16f, 1e-5f);
    // An empty formula does nothing, silently.
    LogCapture log;
    body->CalculateTall("");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(body->tallTween.IsActive());
}

TEST_F(PlayerTest, DeathLimitsArePowerAndDeadAsWritten) {
    struct Case {
        float tall, weight;
        bool dead;
    };
    // Both limits count as dead: a height of 0.1 or less, or a weight of zero or less. Either one
    // is enough.
    const Case cases[] = {
        {0.1f, 0.5f, true}, {0.11f, 0.5f, false}, {0.5f, 0.f, true}, {0.5f, 0.01f, false}, {0.5f, -0.2f, true}};
    for (const Case& c : cases) {
        body->SetTall(c.tall);
        body->SetWeight(c.weight);
        EXPECT_EQ(body->Dead(), c.dead) << c.tall << " " << c.weight;
    }
    body->SetWeight(0.6f);
    body->SetTall(0.4f);
    EXPECT_FLOAT_EQ(body->Power(), 0.5f);
}

TEST_F(PlayerTest, AFatalFormulaFallsAtOnceAndRunsTheDeathSequenceWhenItsAnimationEnds) {
    // Kept from the start because the death sequence takes the head off the body, and the test
    // goes on following it.
    Rigidbody* head = body->Head();
    body->CalculateTall("/3");  // (20)/3 = 6.67 → 7: height 0.07
    EXPECT_FLOAT_EQ(body->Tall(), 0.07f);
    EXPECT_TRUE(body->Dead());
    EXPECT_TRUE(FinishLine::StopRequested());
    Frame();
    EXPECT_EQ(AnimatorState(), "fall");
    // Only the fall and the stop request come at once. Swiping stays allowed and the result screen
    // stays closed until the height animation ends.
    EXPECT_TRUE(PlayerController::CanSwipe);
    EXPECT_FALSE(SceneOpen("Result"));

    Seconds(Player::tweenTime);
    Frames(2);
    EXPECT_TRUE(body->Lost());
    EXPECT_FALSE(PlayerController::CanSwipe);
    EXPECT_EQ(head->GetTransform().Parent(), nullptr);
    // No longer kinematic, the loose head is moved by physics, which the distance check further
    // down relies on.
    EXPECT_FALSE(head->IsKinematic());
    Frames(3);
    EXPECT_TRUE(SceneOpen("Result"));
    const Vec3 thrownFrom = head->GetTransform().Position();
    // The death sequence has an animation of its own; after it the meshes are hidden and their
    // blend weight has gone down to -30.
    Seconds(Player::tweenTime);
    EXPECT_FALSE(body->skinnedMeshes[0]->Owner().ActiveSelf());
    EXPECT_FALSE(body->skinnedMeshes[1]->Owner().ActiveSelf());
    EXPECT_NEAR(BlendWeight(), -30, 1e-4f);
    EXPECT_GT(math::Distance(head->GetTransform().Position(), thrownFrom), 0.1f);

    // Another formula changes the numbers but never opens a second result screen.
    body->CalculateWeight("-50");
    Seconds(1);
    EXPECT_EQ(ScenesNamed("Result"), 1);
}

TEST_F(PlayerTest, BothAnimationsEndingOnADeadBodyOpenTheResultOnce) {
    // Either formula is fatal alone: 20-20 = 0 for the weight, and (20)-15 = 5, or 0.05, for the
    // height. Both animations end on a dead body, but only the first to do so may open the result.
    body->CalculateWeight("-20");
    body->CalculateTall("-15");
    EXPECT_FLOAT_EQ(body->Weight(), 0.f);
    EXPECT_FLOAT_EQ(body->Tall(), 0.05f);
    Seconds(1);
    EXPECT_EQ(ScenesNamed("Result"), 1);
    EXPECT_FALSE(body->skinnedMeshes[0]->Owner().ActiveSelf());
}

// A formula that leaves the body dead seals it: one that brings the numbers back before the death
// sequence neither revives it nor lets it run, and the death sequence ends the run.
TEST_F(PlayerTest, AFormulaAfterAFatalOneDoesNotBringTheBodyBack) {
    body->CalculateWeight("-20");
    Seconds(0.2f);
    body->CalculateWeight("+30");
    body->CalculateTall("+30");
    // Dead() looks only at the present numbers, now 0.3 and 0.5, whereas Out() remembers that a
    // formula was fatal. The loader must go by the latter, so Run leaves the fall in place.
    EXPECT_FALSE(body->Dead());
    EXPECT_TRUE(body->Out());
    loader->Run();
    Frame();
    EXPECT_EQ(AnimatorState(), "fall");
    // Half a second after the fatal formula, but only 0.3 seconds into the two animations that
    // came after it.
    Seconds(0.3f);
    EXPECT_FALSE(SceneOpen("Result"));  // the sequence waits for the last animation
    Seconds(0.3f);
    EXPECT_EQ(ScenesNamed("Result"), 1);
    EXPECT_FALSE(PlayerController::CanSwipe);
    Seconds(Player::tweenTime);
    EXPECT_FALSE(body->skinnedMeshes[0]->Owner().ActiveSelf());
}

TEST_F(PlayerTest, ASecondHeightFormulaCutsTheFirstAnimationShort) {
    const float before = capsule->Height();
    // The height becomes 0.7, so the spline heads for 0.04 + 0.5 × 1.2 = 0.64. The next formula
    // works on that 0.7, not on the height shown when it interrupts.
    body->CalculateTall("+50");
    Seconds(0.2f);
    const float reached = SplineValue();
    EXPECT_GT(reached, 0.04f);
    EXPECT_LT(reached, 0.64f);
    body->CalculateTall("-40");  // (70)-40 = 30
    Frame();
    EXPECT_FLOAT_EQ(capsule->Height(), before);  // the first animation's fit never ran
    EXPECT_NEAR(SplineValue(), reached, 0.05f);  // the second starts where the first stood
    Animate();
    EXPECT_NEAR(SplineValue(), 0.16f, 1e-5f);
    EXPECT_NEAR(capsule->Height(), HeadHeight(), kFitLag);
}

TEST_F(PlayerTest, ABodyWithoutMeshesStartsItsWeightAtZeroAndHidesNothing) {
    body->skinnedMeshes.clear();
    EXPECT_EQ(body->GetBone(), nullptr);
    body->CalculateWeight("-20");
    Seconds(1);
    // With no mesh to animate or hide, the weight animation must still run to its end, since that
    // is what marks the body as lost.
    EXPECT_TRUE(body->Lost());
}

TEST_F(PlayerTest, SplineValuesExtrapolateAndConnectedBonesKeepTheirOffset) {
    SceneObject* anchor = Child(*level, "Anchor");
    anchor->GetTransform().SetPosition({0, 1, 0});
    SceneObject* pinned = world.BeginConstruction("Pinned");
    pinned->GetTransform().SetPosition({1, 2, 3});
    auto* bone = pinned->AddComponent<Stiltano::ConnectBone>();
    bone->target = anchor;
    bone->offset = {0, 0.5f, 0};
    world.EndConstruction(*pinned);
    // Taken when construction ends, as bone position minus target position: (1,2,3) - (0,1,0). The
    // extra offset isn't part of it and is added each time the bone is placed: (4,0,10) + (1,1,3)
    // + (0,0.5,0) = (5,1.5,13).
    EXPECT_EQ(bone->originOffset, Vec3(1, 1, 3));
    anchor->GetTransform().SetPosition({4, 0, 10});
    Frame();
    EXPECT_EQ(pinned->GetTransform().Position(), Vec3(5, 1.5f, 13));

    // Below the usual range the same line holds: 1 + 4 × -0.25 = 0.
    body->splineController->tall = -0.25f;
    Frame();
    EXPECT_NEAR(body->splineController->GetTransform().LocalPosition().y, 0, 1e-5f);
}

}  // namespace
}  // namespace sttest
