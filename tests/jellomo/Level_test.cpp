/*
 * Checks how a level is joined together and travelled, and how its special parts behave: air
 * lines, the finish line, scenery and the bonus stretch. Where distances are counted, frames last
 * 0.1 s, so speed 10 gives 1 unit a frame. The runner starts at 6, and a step that would pass the
 * end of a part switches to the next one instead of moving, so a first part of 10 is left on the
 * fifth frame. The tests of the finish line's gates and of the bonus stretch call the part's
 * methods by hand.
 */
#include "Fixture.h"

#include "jellomo/elements/BonusCoinElement.h"
#include "jellomo/elements/GateElement.h"

#include "engine/assets/Instantiate.h"
#include "engine/core/Random.h"
#include "engine/render/RenderSettings.h"

#include <set>

namespace jmtest {
namespace {

// Compares axis by axis, so a failure names the coordinate that is off.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct LevelTest : BlobFixture {
    // The cast is unchecked, so this may be used only for a level made of straight parts.
    StraightPart* PartAt(int i) const { return static_cast<StraightPart*>(RunLevel()->LevelParts()[i].Get()); }
    Vec3 CharacterAt() const { return character->GetTransform().Position(); }
};

TEST_F(LevelTest, TravelsFromTheStartPositionAndSwitchesPartsWithoutMoving) {
    NoFinishLine();
    Build(MakeLevelTemplate({{10, 10}, {20, 10}}));
    gameplay->Play();
    StraightPart* first = PartAt(0);
    StraightPart* second = PartAt(1);
    ExpectNear(second->GetTransform().Position(), first->EndPoint());

    Frame(0.1f);
    // 6 at the start plus one step of 1.
    EXPECT_FLOAT_EQ(RunLevel()->TravelDistance(), 7);
    ExpectNear(CharacterAt(), first->GetPointAtTime(0.7f));

    Frames(3, 0.1f);
    // 7, 8, 9, 10: landing exactly on the end does not yet switch parts.
    EXPECT_FLOAT_EQ(RunLevel()->TravelDistance(), 10);
    ExpectNear(CharacterAt(), first->GetPointAtTime(1));

    // The next step would reach 11, so this frame goes to the switch: the new part begins at 0,
    // the total stays at 10 and the runner stands still.
    Frame(0.1f);
    EXPECT_EQ(RunLevel()->PartIndex(), 1);
    EXPECT_FLOAT_EQ(RunLevel()->TravelDistance(), 0);
    EXPECT_FLOAT_EQ(RunLevel()->GlobalTravelDistance(), 10);
    ExpectNear(CharacterAt(), first->GetPointAtTime(1));
    EXPECT_EQ(first->exits, 1);
    EXPECT_EQ(second->enters, 1);

    Frame(0.1f);
    // The first step on the second part is 1 of its 20 units.
    ExpectNear(CharacterAt(), second->GetPointAtTime(1.f / 20));
}

// Each part is turned to the way the one before it leads out and starts where that one ends.
TEST_F(LevelTest, LaysEachPartAlongTheOneBefore) {
    NoFinishLine();
    Level* level = MakeLevelTemplate({{10, 10}, {20, 10}, {5, 10}});
    // The first part keeps its own turn and sets the course along x. The turn given to the third
    // part has to be overwritten when the parts are joined.
    level->GetTransform().GetChild(0)->SetRotation(math::Euler({0, 90, 0}));
    level->GetTransform().GetChild(2)->SetRotation(math::Euler({0, -45, 0}));
    Build(level);
    const auto& parts = RunLevel()->LevelParts();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        ExpectNear(parts[i]->GetTransform().Position(), parts[i - 1]->EndPoint());
        ExpectNear(parts[i]->GetTransform().Forward(), {1, 0, 0});
        // The links between neighbours must agree in both directions; the two ends of the chain
        // are checked after the loop.
        EXPECT_EQ(parts[i]->Backward.Get(), parts[i - 1].Get());
        EXPECT_EQ(parts[i - 1]->Next.Get(), parts[i].Get());
    }
    EXPECT_EQ(parts[0]->Backward.Get(), nullptr);
    EXPECT_EQ(parts.back()->Next.Get(), nullptr);
}

TEST_F(LevelTest, PartSpeedBecomesTheGameplaySpeedAndRunningOutOfPartsWins) {
    NoFinishLine();
    Build(MakeLevelTemplate({{10, 10}, {5, 20}}));
    gameplay->Play();
    EXPECT_FLOAT_EQ(gameplay->Speed(), 10);
    // Four steps reach 10 and the fifth switches, which brings in the second part's speed.
    Frames(5, 0.1f);  // 6 -> 11: onto the second part
    EXPECT_FLOAT_EQ(gameplay->Speed(), 20);
    Frames(3, 0.1f);  // 0 -> 4 -> 6: past its end
    EXPECT_TRUE(gameplay->StateManager().IsIn(Gameplay::GameState::Win));
    // Finished marks a landing. This run was won by running out of parts, so it stays false.
    EXPECT_FALSE(gameplay->Finished);
    EXPECT_EQ(::Profile::Instance()->Level(), 2);
}

TEST_F(LevelTest, AppendsTheFinishLineLastAndLeavesItOutOfTheLength) {
    // A bare finish line without gates or a win trigger is enough to check where it is placed.
    ReplaceResource("FinishLine", R"({"name": "FinishLine",
        "components": [{"type": "Jellomo.FinishLine", "length": 30}]})");
    Build(MakeLevelTemplate({{10, 10}, {20, 10}}));
    const auto& parts = RunLevel()->LevelParts();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts.back()->TypeName(), Jellomo::FinishLine::kTypeName);
    EXPECT_EQ(&parts.back()->GetTransform(), RunLevel()->GetTransform().GetChild(2));
    // 10 + 20. Counting the finish line as well would give 60.
    EXPECT_FLOAT_EQ(RunLevel()->Length(), 30);
    // It is joined to the end of the last ordinary part like any other part.
    ExpectNear(parts.back()->GetTransform().Position(), parts[1]->EndPoint());
}

TEST(FlightArc, LiftsTheStraightLineByTheCurve) {
    const Vec3 s{0, 0, 0}, e{0, -4, 20};
    struct Case {
        // With an empty curve the full height of 3 is added everywhere: the straight line has y 0,
        // -2 and -4 at these times, which gives 3, 1 and -1.
        float t, y;
    } cases[] = {{0, 3}, {0.5f, 1}, {1, -1}};
    for (const Case& c : cases) EXPECT_NEAR(Jellomo::FlightPoint(s, e, {}, 3, c.t).y, c.y, 1e-5f) << c.t;

    // Zero at both ends, so the flight starts and lands on the line itself. In the middle the lift
    // is the full 3: -2 + 3 is 1.
    Jellomo::FlyCurve hump{{{0, 0}, {0.5f, 1}, {1, 0}}};
    ExpectNear(Jellomo::FlightPoint(s, e, hump, 3, 0), s);
    ExpectNear(Jellomo::FlightPoint(s, e, hump, 3, 1), e);
    EXPECT_NEAR(Jellomo::FlightPoint(s, e, hump, 3, 0.5f).y, 1, 1e-5f);
}

TEST_F(LevelTest, AirLineFliesToTheNextPartAndHangsItsElementsAlongTheArc) {
    NoFinishLine();
    Level* level = MakeLevelTemplate({{10, 10}});
    auto* air = Child(level->Owner(), "Air")->AddComponent<Jellomo::AirLine>();
    air->length = 40;
    // Offsets across the track, which the placing along the arc has to keep.
    const float sideways[] = {-1, 0, 2};
    for (float x : sideways) {
        SceneObject* e = Child(air->Owner(), "Pickup");
        e->AddComponent<CountingElement>();
        e->GetTransform().SetLocalPosition({x, 0, 0});
    }
    auto* landing = Child(level->Owner(), "Landing")->AddComponent<StraightPart>();
    // This height is expected to be lost: joining puts the landing part level with the end of the
    // first one, 40 further on.
    landing->GetTransform().SetLocalPosition({0, -4, 0});
    Build(level);

    const auto& parts = RunLevel()->LevelParts();
    ASSERT_EQ(parts.size(), 3u);
    auto* runAir = static_cast<Jellomo::AirLine*>(parts[1].Get());
    ExpectNear(parts[2]->GetTransform().Position(), parts[0]->EndPoint() + Vec3(0, 0, 40));
    // The air line has no curve set, so its last point lies the full lift of 3 above the next
    // part.
    ExpectNear(runAir->GetPointAtTime(1), parts[2]->GetTransform().Position() + Vec3(0, 3, 0));

    Transform& airT = runAir->GetTransform();
    for (int i = 0; i < 3; ++i) {
        // The three elements hang at 0.2, 0.4 and 0.6 of the flight. Height and forward distance
        // come from the arc, converted into the air line's own space because the elements are its
        // children.
        const Vec3 expected = airT.InverseTransformPoint(runAir->GetPointAtTime(0.2f + 0.2f * static_cast<float>(i)));
        const Vec3 local = airT.GetChild(i)->LocalPosition();
        EXPECT_FLOAT_EQ(local.x, sideways[i]);
        EXPECT_NEAR(local.y, expected.y, 1e-4f);
        EXPECT_NEAR(local.z, expected.z, 1e-4f);
    }

    gameplay->Play();
    // Four steps to the end of the first part and a fifth for the switch, which also plays the
    // jump sound once.
    Frames(5, 0.1f);  // onto the air line
    EXPECT_EQ(RunLevel()->PartIndex(), 1);
    EXPECT_EQ(Volumes("DM-CGS-46"), std::vector<float>{1});

    // The runner faces the next part, wherever it stands.
    const Vec3 toNext{3, -4, 20};
    // Moved after the level was built, so the checks below show that direction and arc follow
    // where the next part stands now.
    parts[2]->GetTransform().SetPosition(airT.Position() + toNext);
    const Quat facing = math::LookRotation(math::Normalize(toNext), math::kUp);
    // The facing is the same at the start, middle and end of the flight: it points straight at the
    // next part and does not follow the slope of the arc.
    for (float t : {0.f, 0.5f, 1.f}) EXPECT_NEAR(math::Angle(runAir->GetDirectionAtTime(t), facing), 0, 1e-2f) << t;
    ExpectNear(runAir->GetPointAtTime(1), airT.Position() + toNext + Vec3(0, 3, 0));
}

struct FinishLineTest : BlobFixture {
    Jellomo::FinishLine* MakeFinish(int gates) {
        SceneObject* root = world.CreateObject("FinishLine");
        auto* finish = root->AddComponent<Jellomo::FinishLine>();
        for (int i = 0; i < gates; ++i) {
            SceneObject* gate = Child(*root, "Gate" + std::to_string(i));
            // Gates stand 2 apart along the finish line, so gate i lies at 2 * i.
            gate->GetTransform().SetLocalPosition({0, 0, 2.f * static_cast<float>(i)});
            gate->AddComponent<Jellomo::GateElement>();
        }
        finish->winTrigger = Child(*root, "WinTrigger");
        return finish;
    }
};

// Init draws the number of gates to use, from 5 up to one less than there are. Of 10 gates, 5 to 9
// may be used, and the trigger belongs at the last of those.
TEST_F(FinishLineTest, UsesFiveToOneLessThanTheGatesAndPlacesTheWinTriggerAtTheLastUsed) {
    Jellomo::FinishLine* finish = MakeFinish(10);
    // Turns the finish line away from its default, so the trigger's position and facing are
    // checked in world space and not by chance.
    finish->GetTransform().SetRotation(math::Euler({0, 90, 0}));
    std::set<int> seen;
    // Two hundred fixed seeds give each of the five amounts a good chance to appear, and the draws
    // are the same on every run.
    for (std::uint32_t seed = 0; seed < 200; ++seed) {
        // Switches the gates back on first, so finding them hidden below is the work of this
        // round's Init.
        for (auto& gate : finish->Elements()) gate->Owner().SetActive(true);
        Random::Seed(seed);
        finish->Init();
        const int amount = finish->Amount();
        ASSERT_GE(amount, 5);
        ASSERT_LE(amount, 9);
        seen.insert(amount);
        const auto& gates = finish->Elements();
        // An amount of 5 uses gates 0 to 4, so the trigger stands at gate 4.
        ExpectNear(finish->winTrigger->GetTransform().Position(), gates[amount - 1]->GetTransform().Position());
        ExpectNear(finish->winTrigger->GetTransform().Forward(), {1, 0, 0});
        for (int i = 0; i < 10; ++i) EXPECT_FALSE(gates[i]->Owner().ActiveSelf()) << i;  // hidden until entered
        finish->Enter();
        // Enter shows the gates in use and leaves the rest hidden.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(gates[i]->Owner().ActiveSelf(), i < amount) << i;
    }
    EXPECT_EQ(seen, (std::set<int>{5, 6, 7, 8, 9}));
}

TEST_F(LevelTest, TheFinishGatesStayHiddenUntilTheRunnerEntersTheCorridor) {
    // NoFinishLine is left out on purpose here, so the gates are those of the shipped template.
    Build(MakeLevelTemplate({{10, 10}}));  // with the real finish line
    auto* finish = static_cast<Jellomo::FinishLine*>(RunLevel()->LevelParts().back().Get());
    ASSERT_EQ(finish->TypeName(), Jellomo::FinishLine::kTypeName);
    const auto& gates = finish->Elements();
    ASSERT_GE(gates.size(), 5u);
    for (const auto& gate : gates) EXPECT_FALSE(gate->Owner().ActiveInHierarchy()) << gate->Owner().Name();
    gameplay->Play();
    Frames(6, 0.1f);  // 6 -> 12: onto the finish line
    ASSERT_EQ(RunLevel()->CurrentPart(), finish);
    // The same rule as above, now reached through a real run instead of a direct call.
    for (std::size_t i = 0; i < gates.size(); ++i)
        EXPECT_EQ(gates[i]->Owner().ActiveInHierarchy(), static_cast<int>(i) < finish->Amount()) << i;
    EXPECT_EQ(Volumes("DM-CGS-46"), std::vector<float>{1});
}

// The smallest case: one less than the gates would be 4, below the minimum of 5, so all five are
// used. The last stands at 2 * 4, which is 8.
TEST_F(FinishLineTest, FiveGatesUseAllFive) {
    Jellomo::FinishLine* finish = MakeFinish(5);
    finish->Init();
    EXPECT_EQ(finish->Amount(), 5);
    ExpectNear(finish->winTrigger->GetTransform().Position(), {0, 0, 8});
}

}  // namespace
}  // namespace jmtest

namespace jmtest {
namespace {

TEST_F(LevelTest, SceneryFollowsTheRunnerAndTheFogClosesInBeforeTheLastPart) {
    NoFinishLine();
    // Four parts, so that the one before the last, index 2, is not yet among those shown at the
    // start.
    Level* level = MakeLevelTemplate({{10, 10}, {10, 10}, {10, 10}, {10, 10}});
    level->theme = EnvironmentTheme::Abstract;
    for (Transform* part : level->GetTransform().Children()) {
        // The straight parts have no other children, so the scenery is child 0 of its part; the
        // lambda below relies on that.
        auto* scenery = Child(part->Owner(), "Scenery")->AddComponent<EnvironmentPart>();
        for (int j = 0; j < 5; ++j) scenery->themes.push_back(Child(scenery->Owner(), "Theme" + std::to_string(j)));
    }
    Build(level);
    auto shown = [&](int i) { return RunLevel()->LevelParts()[i]->GetTransform().GetChild(0)->Owner().ActiveSelf(); };
    const Transform& themes = *RunLevel()->LevelParts()[0]->GetTransform().GetChild(0);
    // The Abstract theme picks entry 2 of the list, and the other four are hidden.
    for (int j = 0; j < 5; ++j) EXPECT_EQ(themes.GetChild(j)->Owner().ActiveSelf(), j == 2) << j;
    // The scenery of the current part and the next one is shown, the rest is hidden.
    EXPECT_TRUE(shown(0) && shown(1) && !shown(2) && !shown(3));

    auto& fog = RenderSettings::Current();
    // Set after Build, because Init puts the fog at its usual distances.
    fog.fogStartDistance = 10;
    fog.fogEndDistance = 20;
    gameplay->Play();
    Frames(5, 0.1f);  // onto part 1
    EXPECT_TRUE(!shown(0) && shown(1) && shown(2) && !shown(3));
    // The whole second part takes ten steps from 0 to 10, and the eleventh switches.
    Frames(11, 0.1f);  // onto part 2, the one before the last
    EXPECT_TRUE(!shown(1) && shown(2) && shown(3));
    // The change of fog begins with this switch, so nothing has moved yet on this frame.
    EXPECT_FLOAT_EQ(fog.fogStartDistance, 10);
    Frames(5, 0.1f);  // still on part 2, and the fog is on its way
    EXPECT_EQ(RunLevel()->PartIndex(), 2);
    EXPECT_GT(fog.fogStartDistance, 20);
    EXPECT_LT(fog.fogStartDistance, 79);
    Seconds(3.7f, 0.1f);
    EXPECT_FLOAT_EQ(fog.fogStartDistance, 80);
    EXPECT_FLOAT_EQ(fog.fogEndDistance, 150);
}

TEST_F(LevelTest, TheBonusStretchShowsItsBalloonsJumpsAndFadesThemByDistance) {
    NoFinishLine();
    Build(MakeLevelTemplate({{1000, 10}}));
    gameplay->Play();
    // The stretch stands outside the run's level, so Enter, OnFrame and Exit are called by hand.
    SceneObject* stretch = world.CreateObject("Bonus");
    auto* plus = stretch->AddComponent<Jellomo::FinishLinePlus>();
    const assets::Prefab* balloonTemplate = assets::Resources::LoadPrefab("Elements/BonusCoinElement");
    ASSERT_NE(balloonTemplate, nullptr);
    // Up to 15 units from the head a balloon is solid, from 30 on it is invisible, and in between
    // it fades evenly: at 22.5 the alpha is (30 - 22.5) / 15, which is 0.5.
    const float distances[] = {15, 22.5f, 30};
    std::vector<SceneObject*> balloons;
    for (std::size_t i = 0; i < std::size(distances); ++i) {
        SceneObject* b = assets::Instantiate(*balloonTemplate, &stretch->GetTransform());
        // Hidden beforehand, so that finding them active later proves Enter showed them.
        b->SetActive(false);
        plus->bonusElements.push_back(b->GetComponent<Jellomo::BonusCoinElement>());
        balloons.push_back(b);
    }
    Frame();
    plus->Enter();
    EXPECT_TRUE(plus->Active());
    EXPECT_TRUE(character->Jumping());
    EXPECT_EQ(Volumes("DM-CGS-46"), std::vector<float>{1});
    // Read after Enter, and no frame runs before OnFrame, so the distances set from this point are
    // exact when the fade is worked out.
    const Vec3 head = character->Head()->Position();
    for (std::size_t i = 0; i < balloons.size(); ++i) {
        EXPECT_TRUE(balloons[i]->ActiveSelf());
        balloons[i]->GetTransform().SetPosition(head + Vec3(0, 0, distances[i]));
    }
    plus->OnFrame();
    const float alphas[] = {1, 0.5f, 0};
    for (std::size_t i = 0; i < balloons.size(); ++i) {
        auto* balloon = balloons[i]->GetTransform().Find("Balloon")->Owner().GetComponent<Renderer>();
        EXPECT_NEAR(balloon->Materials()[0]->Alpha(), alphas[i], 1e-4f) << i;
    }
    plus->Exit();
    EXPECT_FALSE(plus->Active());
}

}  // namespace
}  // namespace jmtest
