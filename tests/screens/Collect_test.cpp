// The collect animation: icon copies, the burst, the flights' step reports and the end report.
#include "Fixture.h"

namespace sctest {
namespace {

struct CollectTest : ScreensFixture {
    // An animation at the origin with a target `distance` units away along x.
    CollectAnimation* Make(float distance, int amount = 10, bool autoStart = false, float delay = 0) {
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
    double Now() const { return world->GetClock().realTime; }

    static constexpr float kDt = 0.01f;
};

TEST_F(CollectTest, IconsAreHiddenCopiesOfTheFirstChild) {
    CollectAnimation* a = Make(20, 4);
    ASSERT_EQ(a->Icons().size(), 4u);
    EXPECT_FALSE(a->GetTransform().GetChild(0)->Owner().ActiveSelf());
    for (const auto& icon : a->Icons()) {
        ASSERT_TRUE(icon);
        EXPECT_FALSE(icon->ActiveSelf());
        EXPECT_EQ(icon->GetTransform().Parent(), &a->GetTransform());
    }
}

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
    for (const auto& icon : a->Icons()) EXPECT_LE(glm::length(icon->GetTransform().LocalPosition()), a->radius + 1e-3f);
    Seconds(3.f, kDt);

    ASSERT_EQ(steps.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(steps[i].second, i / 9.f);
        EXPECT_NEAR(steps[i].first, 2.6 + 0.08 * i, 0.03) << i;
    }
    EXPECT_EQ(stepEvents.size(), 10u);
    EXPECT_NEAR(end, 3.1, 0.03);
    EXPECT_EQ(ends, 1);
    // The end report comes before the last three arrivals (3.16, 3.24, 3.32 s).
    EXPECT_GT(steps[7].first, end);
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
    Seconds(4, kDt);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(steps, 0);
    Time::SetScale(1);
    Seconds(4, kDt);
    EXPECT_EQ(steps, 10);
}

TEST_F(CollectTest, AnAutomaticRunStartsAfterItsDelayWithoutCallbacks) {
    CollectAnimation* a = Make(10, 3, true, 0.5f);
    int ends = 0;
    a->completeEvent.Subscribe([&] { ++ends; });
    Seconds(0.45f, kDt);
    for (const auto& icon : a->Icons()) EXPECT_FALSE(icon->ActiveSelf());
    Seconds(0.1f, kDt);
    for (const auto& icon : a->Icons()) EXPECT_TRUE(icon->ActiveSelf());
    Seconds(3, kDt);  // moveSpeed 10: one second of flight
    EXPECT_EQ(ends, 1);
}

TEST_F(CollectTest, ALoneIconReportsTheWholeRunAndDestructionDropsTheRest) {
    CollectAnimation* a = Make(10, 1);
    std::vector<float> steps;
    a->Collect({}, [&](float p) { steps.push_back(p); }, 10);
    Seconds(2, kDt);
    EXPECT_EQ(steps, (std::vector<float>{1}));

    CollectAnimation* b = Make(10, 5);
    int calls = 0;
    b->Collect([&] { ++calls; }, [&](float) { ++calls; }, 10);
    Seconds(0.2f, kDt);
    world->Destroy(&b->Owner());
    Seconds(3, kDt);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace sctest
