// The collect animation: icon copies, the burst, the flights' step reports and the end report.
#include "Fixture.h"

#include "engine/core/Random.h"

#include <algorithm>

namespace sctest {
namespace {

// Runs animations in frames of 0.01 s, fine enough for the 0.03 s tolerances used on report times.
struct CollectTest : ScreensFixture {
    // An animation at the origin with a target `distance` units away along x.
    CollectAnimation* Make(float distance, int amount = 10, bool autoStart = false, float delay = 0) {
        // Settings, icon child and target are all in place before EndConstruction, because the
        // icon copies already exist when Make returns.
        SceneObject* root = world->BeginConstruction("Collect");
        auto* animation = root->AddComponent<CollectAnimation>();
        animation->amount = amount;
        animation->autoStart = autoStart;
        animation->delay = delay;
        animation->moveSpeed = 10;
        world->CreateObject("Icon", &root->GetTransform());
        SceneObject* target = world->CreateObject("Target");
        target->GetTransform().SetPosition({distance, 0, 0});
        animation->target = target;
        world->EndConstruction(*root);
        return animation;
    }
    // Real time, because the end report keeps coming while game time stands still.
    double Now() const { return world->GetClock().realTime; }

    static constexpr float kDt = 0.01f;
};

TEST_F(CollectTest, IconsAreHiddenCopiesOfTheFirstChild) {
    CollectAnimation* a = Make(20, 4);
    ASSERT_EQ(a->Icons().size(), 4u);
    // The child that serves as the pattern is switched off too, or it would show beside its
    // copies.
    EXPECT_FALSE(a->GetTransform().GetChild(0)->Owner().ActiveSelf());
    for (const auto& icon : a->Icons()) {
        ASSERT_TRUE(icon);
        EXPECT_FALSE(icon->ActiveSelf());
        EXPECT_EQ(icon->GetTransform().Parent(), &a->GetTransform());
    }
}

// Icon i leaves at 0.6 + 0.08 i s and flies 20 / 10 = 2 s, so it arrives at 2.6 + 0.08 i s. The
// end report is due at 0.6 + 2 + 0.5 = 3.1 s, while the last of the ten icons lands at 3.32 s.
TEST_F(CollectTest, IconsLeaveOneAfterAnotherAndTheEndComesBeforeTheLastArrivals) {
    CollectAnimation* a = Make(20);  // 2 s of flight at speed 10
    std::vector<std::pair<double, float>> steps;
    std::vector<float> stepEvents;
    double end = -1;
    int ends = 0;
    a->stepEvent.Subscribe([&](float p) { stepEvents.push_back(p); });
    a->completeEvent.Subscribe([&] { ++ends; });
    const double start = Now();
    a->Collect([&] { end = Now() - start; }, [&](float p) { steps.emplace_back(Now() - start, p); }, 10);
    for (const auto& icon : a->Icons()) EXPECT_TRUE(icon->ActiveSelf());
    Seconds(1.f, kDt);
    // After one second icon 5 is just leaving (0.6 + 0.4), so icon 6 is the first that is surely
    // still in the burst.
    for (int i = 6; i < 10; ++i)  // not yet flying (they leave at 0.6 + 0.08 i s): inside the burst
        EXPECT_LE(glm::length(a->Icons()[i]->GetTransform().LocalPosition()), a->radius + 1e-3f) << i;
    Seconds(3.f, kDt);

    ASSERT_EQ(steps.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        // Progress is the icon's index over the last index, so it runs from exactly 0 to exactly
        // 1.
        EXPECT_FLOAT_EQ(steps[i].second, i / 9.f);
        EXPECT_NEAR(steps[i].first, 2.6 + 0.08 * i, 0.03) << i;
    }
    EXPECT_EQ(stepEvents.size(), 10u);
    EXPECT_NEAR(end, 3.1, 0.03);
    EXPECT_EQ(ends, 1);
    // The end report comes before the last three arrivals (3.16, 3.24, 3.32 s).
    EXPECT_GT(steps[7].first, end);
    // Arrival 6 is due at 3.08 s, two frames before the end report, so a coarser frame step could
    // swap the two.
    EXPECT_LT(steps[6].first, end);
    for (const auto& icon : a->Icons()) {
        EXPECT_FALSE(icon->ActiveSelf());
        EXPECT_NEAR(glm::distance(icon->GetTransform().Position(), Vec3(20, 0, 0)), 0, 1e-3f);
    }
}

TEST_F(CollectTest, TheEndReportRunsOnRealTimeAndTheFlightsOnGameTime) {
    CollectAnimation* a = Make(20);
    int steps = 0, ends = 0;
    a->Collect([&] { ++ends; }, [&](float) { ++steps; }, 10);
    Time::SetScale(0);
    // Four real seconds pass the end report's 3.1 s while no game time goes by, so no icon takes
    // off.
    Seconds(4, kDt);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(steps, 0);
    Time::SetScale(1);
    Seconds(4, kDt);
    // The steps still come after the end has been reported; the end report must not cancel the
    // flights.
    EXPECT_EQ(steps, 10);
}

TEST_F(CollectTest, AnAutomaticRunStartsAfterItsDelayWithoutCallbacks) {
    CollectAnimation* a = Make(10, 3, true, 0.5f);
    int ends = 0;
    a->completeEvent.Subscribe([&] { ++ends; });
    // Just short of the 0.5 s delay; the next 0.1 s crosses it.
    Seconds(0.45f, kDt);
    for (const auto& icon : a->Icons()) EXPECT_FALSE(icon->ActiveSelf());
    Seconds(0.1f, kDt);
    for (const auto& icon : a->Icons()) EXPECT_TRUE(icon->ActiveSelf());
    Seconds(3, kDt);  // moveSpeed 10: one second of flight
    EXPECT_EQ(ends, 1);
}

TEST_F(CollectTest, AnAutomaticRunWaitsOnRealTime) {
    // Stopped before the animation is built, so none of its delay can run on game time.
    Time::SetScale(0);
    CollectAnimation* a = Make(10, 3, true, 0.5f);
    Seconds(0.55f, kDt);
    for (const auto& icon : a->Icons()) EXPECT_TRUE(icon->ActiveSelf());
}

TEST_F(CollectTest, TheFlightTakesTheDistanceOverTheCallersSpeed) {
    CollectAnimation* a = Make(20);
    double end = -1;
    const double start = Now();
    a->Collect([&] { end = Now() - start; }, {}, 5);
    Seconds(6, kDt);
    // At the component's own moveSpeed of 10 the end would come at 3.1 s instead.
    EXPECT_NEAR(end, 4 + 0.6 + 0.5, 0.03);  // 20 units at 5 a second
}

TEST_F(CollectTest, EveryRunBurstsFromTheOriginForSixTenthsOfASecond) {
    // The burst spots are random, and the lower bound on the farthest icon depends on them, so the
    // seed is fixed.
    engine::Random::Seed(3);
    CollectAnimation* a = Make(20);
    a->Collect({}, {}, 10);
    Seconds(4, kDt);  // the icons end at the target
    a->Collect({}, {}, 10);
    // The icons were left 20 units away, twice the radius, so a run that did not start them afresh
    // would fail here.
    Frame(kDt);
    for (const auto& icon : a->Icons())
        EXPECT_LE(glm::length(icon->GetTransform().LocalPosition()), a->radius) << "starts at the origin";
    Seconds(0.34f, kDt);
    // The last icon leaves at 0.6 + 0.72 = 1.32 s, so its movement between 0.35 and 0.6 s can only
    // be the burst.
    const Vec3 midway = a->Icons().back()->GetTransform().LocalPosition();
    Seconds(0.25f, kDt);
    float farthest = 0;
    for (const auto& icon : a->Icons())
        farthest = std::max(farthest, glm::length(icon->GetTransform().LocalPosition()));
    EXPECT_GT(glm::distance(a->Icons().back()->GetTransform().LocalPosition(), midway), 1e-3f)
        << "still bursting at 0.5 s";
    EXPECT_GT(farthest, 3.f);  // a ball of radius 10
    EXPECT_LE(farthest, 10.f + 1e-3f);
}

TEST_F(CollectTest, ALoneIconReportsTheWholeRunAndDestructionDropsTheRest) {
    CollectAnimation* a = Make(10, 1);
    std::vector<float> steps;
    a->Collect(
        {}, [&](float p) { steps.push_back(p); }, 10);
    Seconds(2, kDt);
    // With one icon the last index is 0 and index over last index has no value, so the lone
    // arrival must report 1.
    EXPECT_EQ(steps, (std::vector<float>{1}));

    CollectAnimation* b = Make(10, 5);
    int calls = 0;
    b->Collect([&] { ++calls; }, [&](float) { ++calls; }, 10);
    Seconds(0.2f, kDt);
    // Destroyed during the burst, before any report is due. The next 3 s cover every time at which
    // one would have come.
    world->Destroy(&b->Owner());
    Seconds(3, kDt);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace sctest
