#include "Fixture.h"

namespace sttest {
namespace {

struct FinishLineTest : StiltFixture {
    FinishLineTest() { RebuildLevel(); }
    // The runner at the origin and a finish line 10 ahead.
    void RebuildLevel() {
        BuildRunner();
        // The references below are assigned between BeginConstruction and EndConstruction, so the
        // finish line has its points, boss and effects by the time it starts.
        SceneObject* root = world.BeginConstruction("FinishLine");
        root->GetTransform().SetPosition({0, 0, 10});
        auto* box = root->AddComponent<BoxCollider>();
        box->SetIsTrigger(true);
        // With its centre 2 up, the trigger spans heights 0 to 4 and world z 9.5 to 10.5, so a
        // runner placed at z 10 stands inside it.
        box->SetSize({10, 4, 1});
        box->SetCenter({0, 2, 0});
        finish = root->AddComponent<FinishLine>();
        finish->jumpPoint = Child(*root, "JumpPoint");
        // Child positions are relative to the root at z 10: the jump point is at world z 20, the
        // kick point at 24, the boss at 26 and the distance marks at 40 and 58.
        finish->jumpPoint->GetTransform().SetLocalPosition({0, 0, 10});
        finish->kickPoint = Child(*root, "KickPoint");
        finish->kickPoint->GetTransform().SetLocalPosition({0, 0, 14});
        SceneObject* bossObject = Child(*root, "Boss");
        bossObject->GetTransform().SetLocalPosition({0, 0, 16});
        finish->boss = bossObject->AddComponent<Animator>();
        finish->boss->SetController("Animators/Boss");
        for (int i = 0; i < 2; ++i) {
            SceneObject* effect = Child(*root, "Confetti" + std::to_string(i));
            effect->SetActive(false);
            finish->fx.push_back(effect);
        }
        finish->minDistance = Child(*root, "MinDistance");
        finish->minDistance->GetTransform().SetLocalPosition({0, 0, 30});
        finish->maxDistance = Child(*root, "MaxDistance");
        finish->maxDistance->GetTransform().SetLocalPosition({0, 0, 48});  // 32 beyond the boss
        world.EndConstruction(*root);
        Frame();
    }
    void Enter() {
        // The runner is teleported, not walked, and the two frames give physics time to report the
        // overlap.
        runner->GetTransform().SetPosition({0, 0, 10});
        Frames(2);
    }
    float RunnerZ() const { return runner->GetTransform().Position().z; }

    FinishLine* finish = nullptr;
};

TEST_F(FinishLineTest, TheBonusGrowsWithPowerRoundingHalvesToEven) {
    struct Case {
        float power;
        int bonus;
    };
    // The pairs 0.125 and 0.135 pin the rounding: 12.5 goes down to 12 and gives 22, while 13.5
    // goes up to 14 and gives 24. Rounding halves up would give 23 for the first.
    const Case cases[] = {{0.5f, 60}, {0.2f, 30}, {0.125f, 22}, {0.135f, 24}, {0.f, 10}, {1.5f, 160}};
    for (const Case& c : cases) EXPECT_EQ(FinishLine::Bonus(c.power), c.bonus) << c.power;
}

TEST_F(FinishLineTest, AFinishPlaysRushKickAndFlightThenOpensTheResult) {
    EXPECT_FALSE(FinishLine::Finished);
    Gem::Earned = 15;
    body->SetWeight(0.6f);
    body->SetTall(0.4f);
    Enter();
    EXPECT_TRUE(FinishLine::Finished);
    // Weight 0.6 and height 0.4 average 0.5, which is worth 60, added to the 15 gems already held.
    EXPECT_EQ(Gem::Earned, 75);
    EXPECT_FALSE(controller->Enabled());

    Seconds(1.75f);
    EXPECT_NEAR(RunnerZ(), 15, 0.2f);  // linear rush from 10 to 20 over 3.5 s
    EXPECT_FALSE(finish->fx[0]->ActiveSelf());
    // Together with the 1.75 s before, this is 3.55 s, just past the end of the 3.5 s rush, so the
    // leap has barely begun.
    Seconds(1.8f);
    EXPECT_NEAR(RunnerZ(), 20, 0.2f);
    EXPECT_TRUE(finish->fx[0]->ActiveSelf());
    EXPECT_TRUE(finish->fx[1]->ActiveSelf());
    EXPECT_EQ(AnimatorState(), "kick");
    EXPECT_EQ(Plays("block"), 0);

    // Full power: the boss lands on the far mark; 32 units take 2 s. The leap is one arc 2 high.
    body->SetWeight(1);
    body->SetTall(1);
    float highest = 0;
    // 108 frames are 1.8 s, enough for the whole leap. The height is sampled every frame because
    // the peak lies somewhere in between.
    for (int i = 0; i < 108; ++i) {
        Frame();
        highest = std::max(highest, runner->GetTransform().Position().y);
    }
    EXPECT_NEAR(highest, 2, 0.05f);
    EXPECT_NEAR(RunnerZ(), 24, 0.1f);
    EXPECT_EQ(finish->boss->CurrentState(), "knock");
    EXPECT_EQ(follow->target.Get(), &finish->boss->Owner());
    float volume = 0;
    EXPECT_EQ(Plays("block", &volume), 1);
    EXPECT_FLOAT_EQ(volume, 1);
    Seconds(0.6f);
    EXPECT_NEAR(math::Angle(follow->GetTransform().Rotation(), math::Euler({35, 0, 0})), 0, 0.01f);
    // The flight from z 26 to 58 lasts 2 s. By now at least 1.9 s of it have passed, and the next
    // step carries it over the end.
    Seconds(1.3f);
    EXPECT_FALSE(SceneOpen("Result"));
    Seconds(0.2f);
    EXPECT_TRUE(SceneOpen("Result"));
    EXPECT_EQ(finish->boss->GetTransform().Position(), Vec3(0, 0, 58));
    EXPECT_EQ(finish->boss->CurrentState(), "stop");
    EXPECT_FALSE(finish->Running());
}

TEST_F(FinishLineTest, TheRunnersDeathStopsTheRushWhereItStandsAndTheLevelStaysWon) {
    Enter();
    Seconds(1);
    body->CalculateWeight("-20");
    Frame();
    const float stoppedAt = RunnerZ();
    EXPECT_FALSE(finish->Running());
    Seconds(6);
    EXPECT_FLOAT_EQ(RunnerZ(), stoppedAt);
    // A full second of rush covers about 10 / 3.5 = 2.9 units, so the runner stops near z 13, well
    // short of the jump point.
    EXPECT_LT(stoppedAt, 15);
    EXPECT_FALSE(finish->fx[0]->ActiveSelf());
    EXPECT_EQ(Plays("block"), 0);
    EXPECT_TRUE(FinishLine::Finished);
    EXPECT_EQ(ScenesNamed("Result"), 1);  // opened by the body
}

TEST_F(FinishLineTest, OneFinishPerLevelAndNothingWithoutAController) {
    Enter();
    const int earned = Gem::Earned;
    // The untouched body has a power of 0.2, which pays 20 + 10. Entering the trigger again must
    // leave this amount alone.
    EXPECT_EQ(earned, 30);
    runner->GetTransform().SetPosition({0, 0, 0});
    Frames(2);
    Enter();
    EXPECT_EQ(Gem::Earned, earned);

    // A stop with no finish running only clears the request at the next frame.
    FinishLine::Stop();
    Frame();
    EXPECT_FALSE(FinishLine::StopRequested());
}

// Formulas inside the 32-bit rule can make a runner whose bonus passes the int range: the bonus
// and the run's gems stop at its top, and a gem picked up in the rush keeps them there.
TEST_F(FinishLineTest, ABonusPastTheIntRangeStopsTheGemsAtItsTop) {
    body->CalculateWeight("*107374182");  // 20 × 107374182 = 2147483640 hundredths
    body->CalculateTall("*107374182");
    ASSERT_GT(body->Power(), 2.147e7f);
    EXPECT_EQ(FinishLine::Bonus(body->Power()), 2147483647);
    Gem::Earned = 15;
    auto* gem = MakeItem<Gem>({0, 0, 13}, {});
    LogCapture log;
    Enter();
    EXPECT_TRUE(FinishLine::Finished);
    EXPECT_EQ(Gem::Earned, 2147483647);
    Seconds(1);
    ASSERT_FALSE(gem->col->Enabled()) << "the rush never reached the gem";
    EXPECT_EQ(Gem::Earned, 2147483647);
    EXPECT_GE(std::ranges::count(log.Lines(), LogLevel::Warning, &LogLine::level), 2);
}

// A body that is dead, or dies a moment before the line, doesn't win: its death ends the run.
TEST_F(FinishLineTest, ADeadBodyDoesNotFinishAndItsDeathOpensTheResultOnce) {
    struct Case {
        const char* name;
        const char* heightFormula;
        float secondsBeforeTheLine;
    };
    // The three waits cover a death long over, one still playing out and one in the same moment as
    // the crossing.
    const Case cases[] = {{"dead and hidden", "-15", 1.0f}, {"dying", "-15", 0.2f}, {"dying at the line", "-15", 0.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        body->CalculateTall(c.heightFormula);
        Seconds(c.secondsBeforeTheLine);
        Enter();
        EXPECT_FALSE(FinishLine::Finished);
        EXPECT_EQ(Gem::Earned, 0);
        EXPECT_FALSE(finish->Running());
        Seconds(8);
        EXPECT_EQ(ScenesNamed("Result"), 1);
        EXPECT_FALSE(FinishLine::Finished);
        // The next case on a fresh level and body.
        world.UnloadScene("Result");
        // The finish line is a root of its own, not a child of the level, so both have to be
        // destroyed before RebuildLevel creates a new pair.
        world.Destroy(level);
        world.Destroy(&finish->Owner());
        Frame();
        ClearStopRequest();
        // This flag is static, so a fresh controller doesn't bring it back by itself after the
        // previous case's death.
        PlayerController::CanSwipe = true;
        RebuildLevel();
    }
}

// A bomb just before the line kills the runner as it enters, and a potion right behind brings its
// numbers back before its death sequence has run: the death still ends the run, once.
TEST_F(FinishLineTest, ARunnerKilledAtTheEntryAndRevivedInsideEndsWithOneResult) {
    MakeItem<Stiltano::Bomb>({0, 0, 8.6f}, [](Stiltano::Bomb& b, SceneObject&) { b.calculation = "-20"; });
    auto* potion = MakeItem<Stiltano::Scaler>({0, 0, 10.2f}, [](Stiltano::Scaler& s, SceneObject&) {
        s.calculationTall = "+30";
        s.calculationWeight = "+30";
    });
    Press({270, 300});
    Seconds(3);
    ASSERT_FALSE(potion->col->Enabled()) << "the runner never reached the potion";
    EXPECT_FALSE(body->Dead());  // the potion brought its numbers back
    EXPECT_EQ(ScenesNamed("Result"), 1);
    EXPECT_FALSE(FinishLine::Finished);
    EXPECT_FALSE(finish->Running());
    EXPECT_FALSE(PlayerController::CanSwipe);
    const float stoppedAt = RunnerZ();
    Seconds(10);
    EXPECT_FLOAT_EQ(RunnerZ(), stoppedAt);
    EXPECT_EQ(ScenesNamed("Result"), 1);
    EXPECT_EQ(Gem::Earned, 0);
}

TEST_F(FinishLineTest, ADeathAfterTheFinishOpenedTheResultOpensNoSecond) {
    Enter();
    Seconds(9);
    ASSERT_EQ(ScenesNamed("Result"), 1);
    body->CalculateWeight("-20");
    Seconds(1);
    EXPECT_EQ(ScenesNamed("Result"), 1);
    EXPECT_TRUE(FinishLine::Finished);
}

TEST_F(FinishLineTest, WithoutABossTheFinishIsReportedAndStillOpensTheResult) {
    world.Destroy(&finish->boss->Owner());
    Frame();
    LogCapture log;
    Enter();
    // Rush and leap together take between 5.2 and 5.5 s. With no boss there is no flight to wait
    // for, so the result opens right after the leap.
    Seconds(5.2f);
    EXPECT_FALSE(SceneOpen("Result"));  // rush and leap play as usual
    Seconds(0.3f);
    EXPECT_TRUE(SceneOpen("Result"));
    EXPECT_EQ(ScenesNamed("Result"), 1);
    EXPECT_TRUE(FinishLine::Finished);
    EXPECT_EQ(std::ranges::count(log.Lines(), LogLevel::Error, &LogLine::level), 1);
    EXPECT_TRUE(log.ContainsText("boss"));
}

TEST_F(FinishLineTest, ARunnerWithoutItsControllerEndsTheFinishAtOnce) {
    // Only the component goes; the runner keeps its body and capsule. The finish still counts as
    // reached, but it pays nothing and opens no result.
    world.Destroy(controller);
    Frame();
    Enter();
    EXPECT_TRUE(FinishLine::Finished);
    EXPECT_EQ(Gem::Earned, 0);
    Seconds(8);
    EXPECT_FALSE(SceneOpen("Result"));
}

}  // namespace
}  // namespace sttest
