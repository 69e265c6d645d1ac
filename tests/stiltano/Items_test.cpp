/*
 * Checks what each item does when the runner meets it: the formula it applies to height or weight,
 * the sound it plays, and how it is spent afterwards. The usual path is BuildRunner, then MakeItem
 * with a callback that fills in the item's fields, then PlaceRunner to move the runner into it and
 * let physics report the contact. Items in one test stand apart along z so that the runner meets
 * one at a time. Heights and weights start at 0.2, which formulas see as 20.
 */
#include "Fixture.h"

namespace sttest {
namespace {

using Stiltano::Barrier;
using Stiltano::Bomb;
using Stiltano::Cutter;
using Stiltano::Kicker;
using Stiltano::Scaler;
using Stiltano::TallGate;
using Stiltano::WeightGate;

struct ItemsTest : StiltFixture {
    // The runner stands at z, and the next physics steps see it there.
    void PlaceRunner(float z) {
        // The runner is set down at z rather than walked there, and x and y go back to zero. Code
        // that needs the runner to stay in the air must not use this.
        runner->GetTransform().SetPosition({0, 0, z});
        Frames(3);
    }
    Barrier* MakeBarrier(float z, const char* formula) {
        return MakeItem<Barrier>({0, 0, z}, [&](Barrier& b, SceneObject& o) {
            b.calculation = formula;
            b.force = 500;
            auto* rb = o.AddComponent<Rigidbody>();
            // Gravity is off while the barrier waits; being hit turns it on, which the barrier
            // test checks.
            rb->SetUseGravity(false);
            SceneObject* left = Child(o, "Left");
            // The two children only supply directions: a yaw of -90 degrees turns forward towards
            // negative x, and +90 towards positive x.
            left->GetTransform().SetLocalEulerAngles({0, -90, 0});
            SceneObject* right = Child(o, "Right");
            right->GetTransform().SetLocalEulerAngles({0, 90, 0});
            b.leftDirection = left;
            b.rightDirection = right;
        });
    }
};

// One gate and what it should leave behind. Both numbers start at 0.2 and a gate changes only its
// own, so the other expected value stays 0.2. For example, "-5" on a height gate gives (20)-5 =
// 15, or 0.15.
struct GateCase {
    bool tall;
    const char* formula;
    float expectedTall, expectedWeight;
    const char* sound;
    bool red;
    const char* label;
};

TEST_F(ItemsTest, GatesApplyTheirFormulaOnceWithTheirSoundAndLabel) {
    // Growing formulas go with the blue side and "bubble", shrinking ones with the red side and
    // "punch". "*-1" counts as shrinking and leaves a weight of -0.2: the result is not clamped at
    // zero.
    const GateCase cases[] = {
        {true, "+10", 0.3f, 0.2f, "bubble", false, "+10"}, {true, "-5", 0.15f, 0.2f, "punch", true, "-5"},
        {false, "*2", 0.2f, 0.4f, "bubble", false, "x2"},  {false, "/2", 0.2f, 0.1f, "punch", true, ":2"},
        {false, "*-1", 0.2f, -0.2f, "punch", true, "x-1"},
    };
    BuildRunner();
    float z = 0;
    for (const GateCase& c : cases) {
        // Log and body are reset for each case, so that the single play counted below is this
        // gate's and its formula starts from 20.
        Audio::ClearPlayedLog();
        body->SetTall(0.2f);
        body->SetWeight(0.2f);
        z += 10;
        Stiltano::FormulaGate* gate = nullptr;
        // Written against the base type so that one callback serves both height and weight gates.
        auto setup = [&](Stiltano::FormulaGate& g, SceneObject&) { g.calculation = c.formula; };
        if (c.tall) gate = MakeItem<TallGate>({0, 0, z}, setup);
        else gate = MakeItem<WeightGate>({0, 0, z}, setup);
        gate->RefreshLabel();
        EXPECT_EQ(gate->calculationTextMesh->Text(), c.label);
        EXPECT_EQ(gate->red->ActiveSelf(), c.red) << c.formula;
        EXPECT_EQ(gate->blue->ActiveSelf(), !c.red) << c.formula;

        PlaceRunner(z);
        // The whole gate object is switched off, unlike gems and bombs, which only hide their
        // model and keep their effect showing.
        EXPECT_FALSE(gate->Owner().ActiveSelf()) << c.formula;
        EXPECT_FLOAT_EQ(body->Tall(), c.expectedTall) << c.formula;
        EXPECT_FLOAT_EQ(body->Weight(), c.expectedWeight) << c.formula;
        float volume = 0;
        EXPECT_EQ(Plays(c.sound, &volume), 1) << c.formula;
        EXPECT_FLOAT_EQ(volume, 1);
        EXPECT_EQ(Audio::PlayCount(), 1);
        // Spent: walking through again changes nothing.
        PlaceRunner(z - 5);
        PlaceRunner(z);
        EXPECT_FLOAT_EQ(body->Tall(), c.expectedTall);
    }
}

// Formulas are parsed when their item is made: one that doesn't parse is reported then, once per
// item; passing the item logs the failure, changes nothing and still plays the item's sound. A
// formula that parses but divides by zero shows only when applied, and a formula set after the item
// was made is the one applied.
TEST_F(ItemsTest, FormulasAreParsedWhenTheirItemIsMade) {
    BuildRunner();
    LogCapture made;
    auto* gate = MakeItem<TallGate>({0, 0, 10}, [](TallGate& g, SceneObject&) { g.calculation = "+x"; });
    MakeItem<Bomb>({0, 0, 20}, [](Bomb& b, SceneObject&) { b.calculation = "*"; });
    MakeItem<WeightGate>({0, 0, 30}, [](WeightGate& g, SceneObject&) { g.calculation = "/0"; });
    auto* changed = MakeItem<TallGate>({0, 0, 40}, [](TallGate& g, SceneObject&) { g.calculation = "+10"; });
    // Four items are made but only two lines logged: "+x" and "*" don't parse, while "/0" is well
    // formed and fails only once there is a value to divide.
    ASSERT_EQ(made.Lines().size(), 2u);
    EXPECT_EQ(made.Lines()[0].level, LogLevel::Error);
    // Searching backwards from position 0 can match only at the very start, so this checks how the
    // message begins and leaves the parser's reason after it open.
    EXPECT_EQ(made.Lines()[0].text.rfind(
                  "Stiltano.TallGate on '" + gate->Owner().Name() + "': the formula '+x' doesn't parse: ", 0),
              0u)
        << made.Lines()[0].text;
    EXPECT_NE(made.Lines()[1].text.find("Stiltano.Bomb"), std::string::npos) << made.Lines()[1].text;
    EXPECT_NE(made.Lines()[1].text.find("'*'"), std::string::npos) << made.Lines()[1].text;

    LogCapture passed;
    PlaceRunner(10);
    EXPECT_TRUE(passed.ContainsText("(20)+x")) << passed.Lines().size();
    EXPECT_EQ(Plays("bubble"), 1);
    PlaceRunner(20);
    // A bomb applies its one formula to both numbers, so it logs two failures. The weight is
    // written bare, as 20*, and the height in parentheses, as (20)*.
    EXPECT_TRUE(passed.ContainsText("'20*'"));
    EXPECT_TRUE(passed.ContainsText("'(20)*'"));
    EXPECT_EQ(Plays("explosion"), 1);
    EXPECT_FLOAT_EQ(body->Tall(), 0.2f);
    EXPECT_FLOAT_EQ(body->Weight(), 0.2f);
    PlaceRunner(30);
    EXPECT_TRUE(passed.ContainsText("'20/0' can't be evaluated: division by zero"));
    EXPECT_EQ(Plays("punch"), 1);
    EXPECT_FLOAT_EQ(body->Weight(), 0.2f);
    // One line from the first gate, two from the bomb and one from the division by zero. The
    // sounds still play each time, so a failed formula doesn't stop an item from being spent.
    EXPECT_EQ(passed.Lines().size(), 4u);

    // The gate was made with "+10" and must notice the new text when it is passed: (20)-5 = 15, so
    // 0.15 and not 0.3.
    changed->calculation = "-5";
    PlaceRunner(40);
    EXPECT_FLOAT_EQ(body->Tall(), 0.15f);
}

TEST_F(ItemsTest, OnlyTheRunnerSetsAnItemOff) {
    BuildRunner();
    auto* gate = MakeItem<TallGate>({0, 0, 20}, [](TallGate& g, SceneObject&) { g.calculation = "+10"; });
    SceneObject* ball = world.CreateObject("Ball");
    ball->GetTransform().SetPosition({0, 1, 20});
    ball->AddComponent<SphereCollider>();
    auto* gem = MakeItem<Gem>({0, 0, 25});
    ball->GetTransform().SetPosition({0, 1, 25});
    Frames(3);
    EXPECT_TRUE(gate->Owner().ActiveSelf());
    EXPECT_TRUE(gem->col->Enabled());
    EXPECT_EQ(Gem::Earned, 0);
    EXPECT_FLOAT_EQ(body->Tall(), 0.2f);
}

TEST_F(ItemsTest, ThreeGemsCountFifteenAndEachCountsOnce) {
    BuildRunner();
    for (int i = 0; i < 3; ++i) {
        auto* gem = MakeItem<Gem>({0, 0, 10.f + 10 * i});
        EXPECT_FALSE(gem->fx->ActiveSelf());
        PlaceRunner(10.f + 10 * i);
        // Taking a gem switches off its collider, so stepping back and meeting it again has
        // nothing to touch. Three gems at 5 each make the 15 checked after the loop.
        EXPECT_FALSE(gem->col->Enabled());
        EXPECT_FALSE(gem->model->ActiveSelf());
        EXPECT_TRUE(gem->fx->ActiveSelf());
        PlaceRunner(5.f + 10 * i);
        PlaceRunner(10.f + 10 * i);
    }
    EXPECT_EQ(Gem::Earned, 15);
    EXPECT_EQ(Plays("collect"), 3);
}

TEST_F(ItemsTest, TheScalerAndTheBombHideTheirModelAndApplyWeightThenHeight) {
    BuildRunner();
    auto* scaler = MakeItem<Scaler>({0, 0, 10}, [](Scaler& s, SceneObject&) {
        s.calculationTall = "+20";
        s.calculationWeight = "*3";
    });
    PlaceRunner(10);
    // Each number has its own formula here: (20)+20 = 40 for the height and 20*3 = 60 for the
    // weight.
    EXPECT_FLOAT_EQ(body->Tall(), 0.4f);
    EXPECT_FLOAT_EQ(body->Weight(), 0.6f);
    EXPECT_FALSE(scaler->col->Enabled());
    EXPECT_TRUE(scaler->fx->ActiveSelf());
    EXPECT_EQ(Plays("hit-03"), 1);

    // Back to 0.2 so the bomb's result doesn't depend on the scaler. Its single "-20" takes both
    // numbers from 20 to 0, and that kills the body.
    body->SetTall(0.2f);
    body->SetWeight(0.2f);
    auto* bomb = MakeItem<Bomb>({0, 0, 20}, [](Bomb& b, SceneObject&) { b.calculation = "-20"; });
    PlaceRunner(20);
    EXPECT_FLOAT_EQ(body->Tall(), 0.f);
    EXPECT_FLOAT_EQ(body->Weight(), 0.f);
    EXPECT_TRUE(body->Dead());
    EXPECT_FALSE(bomb->model->ActiveSelf());
    EXPECT_EQ(Plays("explosion"), 1);
}

TEST_F(ItemsTest, TheCutterDressesItsPieceLikeTheBodyAndCutsTheHeight) {
    BuildRunner();
    body->CalculateWeight("+30");  // blend target 40
    // Long enough for the weight animation to end. The piece takes on the blend weight the body
    // shows, so cutting earlier would copy a value on the way to 40.
    Seconds(0.6f);
    SkinnedMeshRenderer* piece = nullptr;
    auto* cutter = MakeItem<Cutter>({0, 0, 10}, [&](Cutter& c, SceneObject& o) {
        c.calculation = "-5";
        SceneObject* pieceObject = Child(o, "Piece");
        pieceObject->GetTransform().SetLocalPosition({0, 0.7f, 0});
        piece = pieceObject->AddComponent<SkinnedMeshRenderer>();
        piece->SetSharedMesh(InflatedCapsule());
        c.fx = piece;
    });
    EXPECT_FALSE(piece->Owner().ActiveSelf());
    LogCapture log;
    PlaceRunner(10);
    // This line is logged at Error level although the cut succeeds; the height, sound and piece
    // checks below hold along with it.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cut"));
    EXPECT_TRUE(piece->Owner().ActiveSelf());
    EXPECT_NEAR(piece->GetBlendShapeWeight(0), 40, 1e-3f);
    // The very same material is expected, not one that merely looks alike.
    EXPECT_EQ(piece->SharedMaterial(), body->GetBone()->SharedMaterial());
    // Half a step back along its forward axis from the capsule's point nearest the head, at its own height.
    const Vec3 headPoint = capsule->ClosestPoint(body->Head()->GetTransform().Position());
    const Vec3 at = piece->GetTransform().Position();
    EXPECT_NEAR(at.x, headPoint.x, 1e-3f);
    EXPECT_NEAR(at.y, 0.7f, 1e-3f);
    EXPECT_NEAR(at.z, headPoint.z - 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(body->Tall(), 0.15f);
    EXPECT_EQ(Plays("tearing"), 1);
    EXPECT_FALSE(cutter->col->Enabled());
}

TEST_F(ItemsTest, AnItemMetByABodilessRunnerIsSpentExceptTheCutter) {
    // This runner has no body, so there is nothing to apply a formula to. Gate, bomb and barrier
    // are used up all the same, while the cutter keeps its collider on.
    BuildRunner(false);
    auto* gate = MakeItem<TallGate>({0, 0, 10}, [](TallGate& g, SceneObject&) { g.calculation = "+10"; });
    PlaceRunner(10);
    EXPECT_FALSE(gate->Owner().ActiveSelf());
    auto* bomb = MakeItem<Bomb>({0, 0, 20}, [](Bomb& b, SceneObject&) { b.calculation = "-20"; });
    PlaceRunner(20);
    EXPECT_TRUE(bomb->fx->ActiveSelf());
    auto* cutter = MakeItem<Cutter>({0, 0, 30}, [](Cutter& c, SceneObject&) { c.calculation = "-5"; });
    PlaceRunner(30);
    EXPECT_TRUE(cutter->col->Enabled());
    auto* barrier = MakeBarrier(40, "-5");
    PlaceRunner(40);
    EXPECT_FALSE(barrier->active);
    // Covers all four items at once: none of them makes a sound for a runner without a body.
    EXPECT_EQ(Audio::PlayCount(), 0);
}

TEST_F(ItemsTest, BarriersFlyToAlternateSidesAndHitTheLargerOfHeightAndWeight) {
    BuildRunner();
    auto* first = MakeBarrier(10, "-5");
    auto* second = MakeBarrier(20, "-5");
    // Both start at 0.3. The tie goes to the height, (30)-5 = 25, which leaves the weight the
    // larger at 0.3 against 0.25, so the second barrier takes the weight down to 0.25 as well.
    body->SetWeight(0.3f);
    body->SetTall(0.3f);
    PlaceRunner(10);
    EXPECT_FALSE(first->active);
    // Once hit, the barrier stops being a trigger and becomes a solid, falling object on another
    // layer.
    EXPECT_FALSE(first->col->IsTrigger());
    EXPECT_TRUE(first->rb->UseGravity());
    EXPECT_EQ(first->Owner().Layer(), 12);
    EXPECT_FLOAT_EQ(body->Tall(), 0.25f);  // equal: the height
    EXPECT_FLOAT_EQ(body->Weight(), 0.3f);
    // The side is shared by all barriers and flips with each hit: the first flies left and leaves
    // this false, the second flies right and sets it back to true.
    EXPECT_FALSE(Barrier::pushLeft);
    PlaceRunner(20);
    EXPECT_FLOAT_EQ(body->Weight(), 0.25f);  // heavier than tall: the weight
    EXPECT_EQ(Plays("punch"), 2);
    Frames(10);
    EXPECT_LT(first->GetTransform().Position().x, -0.1f);
    EXPECT_GT(second->GetTransform().Position().x, 0.1f);
    EXPECT_TRUE(Barrier::pushLeft);
}

TEST_F(ItemsTest, AKickerStartsAJumpUnlessOneIsUnderWay) {
    BuildRunner();
    int jumps = 0;
    controller->startJumpEvent.listeners.Subscribe([&] { ++jumps; });
    auto* first = MakeItem<Kicker>({0, 0, 10});
    PlaceRunner(10);
    EXPECT_FALSE(first->col->Enabled());
    EXPECT_TRUE(controller->Jumping());
    EXPECT_EQ(jumps, 1);
    // Made where the runner is now, in mid-jump, and followed by plain frames, because PlaceRunner
    // would put the runner back on the ground. The kicker is spent, but neither a second jump
    // event nor a second sound follows.
    auto* second = MakeItem<Kicker>(runner->GetTransform().Position());
    Frames(3);
    EXPECT_FALSE(second->col->Enabled());
    EXPECT_EQ(jumps, 1);
    EXPECT_EQ(Plays("jump-02"), 1);
}

TEST_F(ItemsTest, APatrolRestsAtEachEndAndASpinTurnsFullCircles) {
    BuildRunner();
    SceneObject* root = world.BeginConstruction("Patrol");
    SceneObject* part = Child(*root, "Part");
    auto* patrol = root->AddComponent<Stiltano::Patrol>();
    patrol->start = {-2, 0, 0};
    patrol->end = {2, 0, 0};
    patrol->move = part;
    SceneObject* spinner = Child(*root, "Spinner");
    auto* spin = root->AddComponent<Stiltano::Spin>();
    spin->end = {0, 360, 0};
    spin->time = 2;
    spin->move = spinner;
    world.EndConstruction(*root);
    EXPECT_EQ(part->GetTransform().LocalPosition(), Vec3(-2, 0, 0));
    // The checks below fit a quarter-second rest at each end and one second for each crossing: 2 ×
    // (0.25 + 1) = 2.5.
    EXPECT_FLOAT_EQ(patrol->mySequence.Duration(), 2.5f);

    Seconds(0.2f);  // resting at the start
    EXPECT_FLOAT_EQ(part->GetTransform().LocalPosition().x, -2);
    Seconds(0.55f);  // halfway out, linear
    EXPECT_NEAR(part->GetTransform().LocalPosition().x, 0, 0.1f);
    // 0.75 seconds have passed of a two-second turn, and 0.75 / 2 × 360 = 135 degrees.
    EXPECT_NEAR(spinner->GetTransform().LocalEulerAngles().y, 135, 2);
    Seconds(0.55f);  // resting at the end
    EXPECT_FLOAT_EQ(part->GetTransform().LocalPosition().x, 2);
    // That makes 2.75 seconds in all, a quarter second into the second cycle, when the rest at the
    // start is just ending.
    Seconds(1.45f);  // back at the start of the next cycle
    EXPECT_NEAR(part->GetTransform().LocalPosition().x, -2, 1e-3f);
}

}  // namespace
}  // namespace sttest
