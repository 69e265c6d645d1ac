/*
 * Takes a blob run from Init through Play to Win or Lose and checks what each step leaves in the
 * scene, the sounds, the haptics and the profile. A test builds a level through the fixture,
 * enters Play, moves time on with Frame, Frames or Seconds, and mostly calls the gameplay methods
 * directly instead of steering the runner into triggers. Finish-line replacements come before
 * Build, and Build before Play. Level, fog, coin multiplier and time scale are reached through
 * static accessors, so some tests plant stale values first to prove that a new run resets them.
 */
#include "Fixture.h"
#include "support/CaseNames.h"

#include "jellomo/elements/BonusCoinElement.h"
#include "jellomo/elements/GateElement.h"

#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"

#include "engine/core/Clock.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSettings.h"

#include <filesystem>
#include <unistd.h>

namespace jmtest {
namespace {

struct GameplayTest : BlobFixture {
    // Leaves the run already in Play on one straight part at speed 10. At that speed the default
    // 1000 units last about 100 seconds, so timed checks don't reach the end of the part.
    void Start(float partLength = 1000) {
        NoFinishLine();
        Build(MakeLevelTemplate({{partLength, 10}}));
        gameplay->Play();
    }
    bool InState(Gameplay::GameState s) const { return gameplay->StateManager().IsIn(s); }
};

TEST_F(GameplayTest, InitBuildsTheLevelBelowTheControllerAndWaitsOnTheHomeScreen) {
    ::Profile::Instance()->SetLevel(4);
    // A stale multiplier and a stale fog distance, as an earlier run could leave them. Init has to
    // bring them back to 1 and 80.
    Jellomo::BonusCoinElement::XCount = 3;
    auto& fog = RenderSettings::Current();
    fog.fogStartDistance = 1;
    NoFinishLine();
    Level* levelTemplate = MakeLevelTemplate({{20, 12}});
    // Moving the template off the origin shows that the level built from it keeps the template's
    // position and that the runner is placed relative to it.
    levelTemplate->GetTransform().SetPosition({5, 0, 0});
    Build(levelTemplate);

    EXPECT_TRUE(InState(Gameplay::GameState::Init));
    Level* level = RunLevel();
    ASSERT_NE(level, nullptr);
    // The run plays a copy, so the template itself stays untouched. The checks below are made on
    // that copy.
    EXPECT_NE(level, levelTemplate);
    EXPECT_EQ(level->GetTransform().Parent(), &gameplay->GetTransform());
    EXPECT_TRUE(level->Owner().ActiveInHierarchy());
    EXPECT_EQ(level->GetTransform().Position(), Vec3(5, 0, 0));
    // The runner starts 6 units into the level: x is the template's 5 and z is 6. The progress
    // arrow test counts its distance from the same 6.
    EXPECT_EQ(character->GetTransform().Position(), Vec3(5, 0, 6));
    EXPECT_FLOAT_EQ(gameplay->Speed(), 12);
    EXPECT_EQ(Jellomo::BonusCoinElement::XCount, 1);
    EXPECT_FLOAT_EQ(fog.fogStartDistance, 80);
    EXPECT_FLOAT_EQ(fog.fogEndDistance, 150);
    // The arrow's parent is the whole progress bar. It stays hidden on the home screen and appears
    // with Play.
    EXPECT_FALSE(arrow->GetTransform().Parent()->Owner().ActiveSelf());
    EXPECT_FALSE(stage->Owner().ActiveSelf());
    EXPECT_EQ(camera->GetTransform().Position(), character->FlowCamera()->Position());
    EXPECT_EQ(levelText->GetText(), "4");

    gameplay->Play();
    EXPECT_TRUE(InState(Gameplay::GameState::Play));
    EXPECT_TRUE(arrow->GetTransform().Parent()->Owner().ActiveSelf());
    EXPECT_EQ(AnimatorState(), "run");
}

TEST_F(GameplayTest, AMissingLevelTemplateFallsBackToLevelOne) {
    // A content folder like the real one whose only level is level 1.
    namespace fs = std::filesystem;
    // Kept so that the real root can be put back at the end, since the content root outlives this
    // test.
    const fs::path real = content::Root();
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path partial = fs::temp_directory_path() / ("twinrun-one-level-" + std::to_string(getpid()));
    fs::remove_all(partial);
    fs::create_directories(partial / "resources" / "Levels");
    fs::create_directory_symlink(real / "scenes", partial / "scenes");
    // Links every resource except the levels folder, so the missing level is the one difference
    // from the real content.
    for (const auto& entry : fs::directory_iterator(real / "resources"))
        if (entry.path().filename() != "Levels")
            fs::create_symlink(entry.path(), partial / "resources" / entry.path().filename());
    fs::create_symlink(real / "resources" / "Levels" / "Level1.json", partial / "resources" / "Levels" / "Level1.json");
    content::SetRoot(partial);
    // Resources loaded under the real root must not answer for the partial one. The same clearing
    // follows the switch back.
    assets::Resources::Clear();

    ::Profile::Instance()->SetLevel(4);
    LogCapture capture;
    // With no template handed in, the game has to look one up by the profile's level, 4, which
    // this folder lacks.
    Build(nullptr);
    EXPECT_TRUE(capture.ContainsText("Level 4 has no template"));
    ASSERT_NE(RunLevel(), nullptr);
    EXPECT_FALSE(RunLevel()->LevelParts().empty());
    content::SetRoot(real);
    assets::Resources::Clear();
    // remove_all deletes symbolic links themselves and does not follow them, so the real content
    // is left alone.
    fs::remove_all(partial);
}

TEST_F(GameplayTest, PlayStartsTheRunOnceAndTheRunEndsOnce) {
    Start();
    LogCapture capture;
    // Start has already entered Play and the capture opened after that, so a repeated change of
    // state would be logged here.
    gameplay->Play();
    EXPECT_EQ(capture.Count(LogLevel::Warning, "Change state to: Play"), 0);
    gameplay->Lose();
    // The first ending holds. Had this win counted, the profile's level would be 2 at the end of
    // the test.
    gameplay->Win();
    gameplay->Lose();
    EXPECT_TRUE(InState(Gameplay::GameState::Lose));
    EXPECT_EQ(capture.Count(LogLevel::Warning, "Change state to: Lose"), 1);
    EXPECT_EQ(::Profile::Instance()->Level(), 1);
}

TEST_F(GameplayTest, TwoBoostsTwoSecondsApartEndWithTheFirst) {
    Start();
    gameplay->SpeedUp();
    EXPECT_FLOAT_EQ(gameplay->Speed(), 17);
    Seconds(2);
    // The boosts start at 0 s and 2 s and last 5 s each. At 4.9 s the speed is still 17, and at
    // 5.1 s the first one's end drops it to 10 although the second has about 2 s left.
    gameplay->SpeedUp();
    EXPECT_EQ(Volumes("DM-CGS-15"), (std::vector<float>{1, 1}));
    Seconds(2.9f);
    EXPECT_FLOAT_EQ(gameplay->Speed(), 17);
    Seconds(0.2f);  // the first boost is over
    EXPECT_FLOAT_EQ(gameplay->Speed(), 10);
    // A marker speed no boost sets. Its return to 10 at 7.1 s shows that the second boost's own
    // ending still runs.
    gameplay->SetSpeed(3);
    Seconds(2);  // the second is over
    EXPECT_FLOAT_EQ(gameplay->Speed(), 10);
}

TEST_F(GameplayTest, ASlowDownActsOnlyAboveItsTargetAndStopsOnlyAnEarlierSlowDown) {
    Start();
    gameplay->SpeedDown();
    EXPECT_FLOAT_EQ(gameplay->Speed(), 8);
    Seconds(0.5f);
    gameplay->SpeedDown();  // already at 8: nothing, not even a restart
    // 1.1 s after the first slow-down, which lasts 1 s. Had the second call restarted it, the
    // speed would stay 8 until 1.5 s.
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(gameplay->Speed(), 10);

    gameplay->SpeedUp();
    gameplay->SpeedDown();
    EXPECT_FLOAT_EQ(gameplay->Speed(), 8);
    Seconds(0.5f);
    // Lifts the speed above the target of 8 again so that the next SpeedDown acts.
    gameplay->SetSpeed(17);
    gameplay->SpeedDown();  // stops the slow-down started 0.5 s ago
    // 1.2 s after the earlier slow-down began, which would have ended at 1.0 s. The speed is still
    // 8 because the new one runs from 0.5 s to 1.5 s.
    Seconds(0.7f);
    EXPECT_FLOAT_EQ(gameplay->Speed(), 8);
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(gameplay->Speed(), 10);
    gameplay->SetSpeed(17);
    // Brings the time since SpeedUp to 5.2 s, just past the boost's 5 s.
    Seconds(3.6f);  // the boost routine still resets the speed
    EXPECT_FLOAT_EQ(gameplay->Speed(), 10);
}

TEST_F(GameplayTest, TheLandingCarriesTheRunnerOntoTheStageAndWins) {
    Start();
    Frames(10);
    // A lost leg, to show further down that the win gives the runner its whole body back.
    Part(BlobType::LegLeft)->Disconnect();
    Jellomo::BonusCoinElement::XCount = 3;
    // The stage goes 10 below and 35 ahead in the runner's own space. The point is taken before
    // Land, which makes the runner a child of the stage.
    const Vec3 expectedStage = character->GetTransform().TransformPoint({0, -10, 35});
    gameplay->Land();
    // Finished is set as soon as the landing begins, while the state stays Play until the runner
    // arrives.
    EXPECT_TRUE(gameplay->Finished);
    EXPECT_EQ(stage->XText->Text(), "X3");
    EXPECT_TRUE(stage->Owner().ActiveSelf());
    EXPECT_NEAR(math::Distance(stage->GetTransform().Position(), expectedStage), 0, 1e-4f);
    EXPECT_EQ(character->GetTransform().Parent(), &stage->GetTransform());

    const float travelled = RunLevel()->GlobalTravelDistance();
    Frames(3);
    EXPECT_FLOAT_EQ(RunLevel()->GlobalTravelDistance(), travelled);  // the level no longer carries the runner
    // Moves the runner far away so that a second landing which placed the stage anew would visibly
    // shift it.
    character->GetTransform().SetPosition({0, 50, 0});
    gameplay->Land();  // a second landing does nothing
    EXPECT_NEAR(math::Distance(stage->GetTransform().Position(), expectedStage), 0, 1e-4f);
    character->GetTransform().SetPosition(expectedStage + Vec3(0, 10, -35));

    // The straight distance to the stage over the speed of 10: sqrt(1325) is about 36.4, so the
    // carry takes about 3.64 s. The camera changes at half of that and the win comes at the end.
    const float duration = std::sqrt(10.f * 10 + 35 * 35) / 10;
    Seconds(duration * 0.5f + 0.05f);
    EXPECT_FALSE(camera->Owner().ActiveSelf());
    EXPECT_TRUE(stage->FinishCamera->Owner().ActiveSelf());
    EXPECT_TRUE(InState(Gameplay::GameState::Play));
    Seconds(duration * 0.5f + 0.05f);
    EXPECT_TRUE(InState(Gameplay::GameState::Win));
    EXPECT_EQ(character->GetTransform().LocalPosition(), Vec3(0, 0, 0));
    EXPECT_TRUE(Part(BlobType::LegLeft)->alive);
    EXPECT_EQ(AnimatorState(), "win");
    // Size 1 times 100. The multiplier of 3 shown on the stage is not part of this sum.
    EXPECT_EQ(gameplay->EarnedGem, 100);
    EXPECT_EQ(::Profile::Instance()->Level(), 2);
    EXPECT_EQ(Haptics::Count(HapticKind::Success), 1);
}

// A mace gate beside the runner, as the last used gate of a finish line stands at the win trigger.
Collider* MaceGate() {
    const assets::Prefab* prefab = assets::Resources::LoadPrefab("Elements/GateElement");
    EXPECT_NE(prefab, nullptr);
    SceneObject* o = assets::Instantiate(*prefab);
    auto* gate = o->GetComponent<Jellomo::GateElement>();
    // Init runs before the models are switched, so whichever model it picks, the gate ends up
    // showing the mace.
    gate->Init();
    gate->blobModel->SetActive(false);
    gate->maceModel->SetActive(true);
    return o->GetComponent<Collider>();
}

TEST_F(GameplayTest, OnceTheLandingHasBegunTrackHitsChangeNothing) {
    Start();
    Frames(10);
    blob->Decrease(0.2f);  // 0.8: one more mace would burst it
    Collider* gate = MaceGate();
    gameplay->Land();
    // Hits are delivered by hand from each body part, so the test doesn't depend on the parts
    // really meeting the gate.
    for (BlobType type : kAllTypes) Part(type)->OnTriggerEnter(*gate);
    EXPECT_FLOAT_EQ(blob->Size(), 0.8f);
    EXPECT_TRUE(InState(Gameplay::GameState::Play));
    Seconds(5);
    EXPECT_TRUE(InState(Gameplay::GameState::Win));
    // Size 0.8 times 100. A mace hit that still counted would have lowered it or ended the run.
    EXPECT_EQ(gameplay->EarnedGem, 80);
    EXPECT_EQ(::Profile::Instance()->Level(), 2);
    EXPECT_EQ(Plays("hit-01"), 0);
}

TEST_F(GameplayTest, AfterALossNoLandingStartsAndNoneFinishes) {
    Start();
    Frames(10);
    blob->Decrease(0.4f);  // bursts
    ASSERT_TRUE(InState(Gameplay::GameState::Lose));
    SceneObject* triggerObject = world.CreateObject("WinTrigger");
    auto* trigger = triggerObject->AddComponent<Jellomo::WinTrigger>();
    trigger->playerLayer = Jellomo::GameConstanst::Player;
    // The body's collider really enters the trigger. The trigger object staying active shows that
    // a lost run doesn't use it up.
    trigger->OnTriggerEnter(*Part(BlobType::Body)->Owner().GetComponent<Collider>());
    EXPECT_TRUE(triggerObject->ActiveSelf());
    gameplay->Land();
    EXPECT_FALSE(gameplay->Finished);
    EXPECT_FALSE(stage->Owner().ActiveSelf());
    EXPECT_NE(character->GetTransform().Parent(), &stage->GetTransform());
}

TEST_F(GameplayTest, ARunLostDuringTheLandingShowsNoWin) {
    Start();
    Frames(10);
    gameplay->Land();
    Frames(5);
    gameplay->Lose();  // any loss that still gets through
    // Longer than the 3.64 s carry, so both the camera change at half time and the win at the end
    // would have come by now.
    Seconds(5);
    EXPECT_TRUE(InState(Gameplay::GameState::Lose));
    EXPECT_EQ(AnimatorState(), "dead");
    EXPECT_TRUE(camera->Owner().ActiveSelf());
    EXPECT_FALSE(stage->FinishCamera->Owner().ActiveSelf());
    EXPECT_EQ(Haptics::Count(HapticKind::Success), 0);
    EXPECT_EQ(::Profile::Instance()->Level(), 1);
}

TEST_F(GameplayTest, TheHomeScreenOpensAtInitAndClosesAtPlayAndEitherEndOpensTheResult) {
    NoFinishLine();
    Build(MakeLevelTemplate({{1000, 10}}));
    // The home screen is looked for after a frame has run, not straight after Build. The later
    // scene checks wait for a frame in the same way.
    Frame();
    EXPECT_TRUE(SceneOpen("HomeJM"));
    EXPECT_FALSE(SceneOpen("ResultJM"));
    gameplay->Play();
    Frame();
    EXPECT_FALSE(SceneOpen("HomeJM"));
    gameplay->Lose();
    EXPECT_EQ(AnimatorState(), "dead");
    Frame();
    EXPECT_TRUE(SceneOpen("ResultJM"));
    EXPECT_EQ(Volumes("DM-CGS-44"), std::vector<float>{1});
    EXPECT_EQ(Haptics::Count(HapticKind::Failure), 1);
}

TEST_F(GameplayTest, AWinOpensTheResultAndDrawsTheFogBackOverSixSeconds) {
    Start();
    auto& fog = RenderSettings::Current();
    fog.fogStartDistance = 10;
    fog.fogEndDistance = 20;
    gameplay->Win();
    Frame();
    EXPECT_TRUE(SceneOpen("ResultJM"));
    Frames(5);  // 0.1 s in: each step moves by the tween's value, still small
    // A straight move from 10 to 80 over 6 s would have reached only about 11.2 after 0.1 s. The
    // lower bound of 12 tells the stepwise approach from that.
    EXPECT_GT(fog.fogStartDistance, 12);
    EXPECT_LT(fog.fogStartDistance, 21);
    EXPECT_GT(fog.fogEndDistance, 22);
    EXPECT_LT(fog.fogEndDistance, 45);
    Seconds(6);
    EXPECT_FLOAT_EQ(fog.fogStartDistance, 80);
    EXPECT_FLOAT_EQ(fog.fogEndDistance, 150);
}

// The carry to the stage takes its distance over the speed of the moment: sqrt(10² + 35²) / 25.
TEST_F(GameplayTest, TheLandingTakesItsDistanceOverTheCurrentSpeed) {
    Start();
    Frames(10);
    gameplay->SetSpeed(25);
    gameplay->Land();
    // About 36.4 / 25 = 1.46 s, against 3.64 s at the level's own speed of 10. The checks sit 0.05
    // s on either side of it.
    const float duration = std::sqrt(10.f * 10 + 35 * 35) / 25;
    Seconds(duration - 0.05f);
    EXPECT_TRUE(InState(Gameplay::GameState::Play));
    Seconds(0.1f);
    EXPECT_TRUE(InState(Gameplay::GameState::Win));
}

// At half game speed the carry takes twice as long, but the camera switch comes after half the
// duration of real time, when the runner is only a quarter of the way.
TEST_F(GameplayTest, TheFinishCameraTakesOverAfterHalfTheLandingInRealTime) {
    Start();
    Frames(10);
    Time::SetScale(0.5f);
    gameplay->Land();
    // The carry's length in game time, about 3.64 s, which at half speed takes 7.28 s of real
    // time. The camera is due after 1.82 real seconds, when 0.91 game seconds have passed.
    const float duration = std::sqrt(10.f * 10 + 35 * 35) / 10;
    Seconds(duration * 0.5f - 0.05f);
    EXPECT_TRUE(camera->Owner().ActiveSelf());
    EXPECT_FALSE(stage->FinishCamera->Owner().ActiveSelf());
    Seconds(0.1f);
    EXPECT_FALSE(camera->Owner().ActiveSelf());
    EXPECT_FALSE(camera->ChaseEnable);
    EXPECT_TRUE(stage->FinishCamera->Owner().ActiveSelf());
    EXPECT_TRUE(stage->FinishCamera->Enabled());
    // The runner is a child of the stage and ends at its origin, so the length of its local
    // position is the distance still to go.
    const float left = math::Magnitude(character->GetTransform().LocalPosition());
    EXPECT_NEAR(left / std::sqrt(10.f * 10 + 35 * 35), 0.75f, 0.03f);
}

// Once the landing has begun the head returns to the centre in 0.5 s and no key or drag moves it.
TEST_F(GameplayTest, TheLandingReturnsTheHeadToRestAndEndsSteering) {
    Start();
    Frames(10);
    character->Head()->SetLocalPosition({2, 0.5f, 0});
    character->Head()->SetLocalRotation(math::Euler({0, 0, 20}));
    gameplay->Land();
    // The key and the press are queued after Land and not released, so steering that still
    // listened would pull the head away from the centre.
    InputEvent key;
    key.kind = InputEvent::Kind::KeyDown;
    key.key = Key::Left;
    Input::State().Enqueue(key);
    InputEvent press;
    press.kind = InputEvent::Kind::PointerDown;
    press.position = {100, 400};
    Input::State().Enqueue(press);
    Seconds(0.25f);
    EXPECT_GT(character->Head()->LocalPosition().x, 0.1f);
    Seconds(0.35f);
    EXPECT_NEAR(character->Head()->LocalPosition().x, 0, 1e-5f);
    EXPECT_NEAR(character->Head()->LocalPosition().y, 0, 1e-5f);
    EXPECT_NEAR(math::Angle(character->Head()->LocalRotation(), math::kIdentity), 0, 1e-3f);
    // Half a second more with the key still held shows that the head stays put after its return.
    Seconds(0.5f);
    EXPECT_NEAR(character->Head()->LocalPosition().x, 0, 1e-5f);
}

TEST_F(GameplayTest, TheStageFacesTheWayTheLastPartLeads) {
    NoFinishLine();
    Level* levelTemplate = MakeLevelTemplate({{1000, 10}});
    // A quarter turn about the vertical makes the level lead along +x, so a stage that kept a
    // fixed facing would fail here.
    levelTemplate->GetTransform().SetRotation(math::Euler({0, 90, 0}));
    Build(levelTemplate);
    gameplay->Play();
    Frames(10);
    gameplay->Land();
    EXPECT_NEAR(math::Distance(stage->GetTransform().Forward(), {1, 0, 0}), 0, 1e-4f);
    EXPECT_NEAR(math::Distance(stage->GetTransform().Up(), {0, 1, 0}), 0, 1e-4f);
}

// change is added to the starting size of 1, and gems is the bonus alone, without the gems already
// earned. For example, -0.3 leaves size 0.7 and gives 70.
struct SizeBonusCase {
    float change;
    int gems;
};
struct SizeBonusTest : GameplayTest, ::testing::WithParamInterface<SizeBonusCase> {};

TEST_P(SizeBonusTest, TheWinAddsTheSizeTimesAHundred) {
    Start();
    // Gems collected before the win, to show that the bonus is added to them and doesn't replace
    // them: 6 + 125 = 131.
    gameplay->EarnedGem = 6;
    const SizeBonusCase c = GetParam();
    if (c.change > 0) blob->Increase(c.change);
    else blob->Decrease(-c.change);
    gameplay->Win();
    EXPECT_EQ(gameplay->EarnedGem, 6 + c.gems);
    EXPECT_FALSE(arrow->GetTransform().Parent()->Owner().ActiveSelf());
}
INSTANTIATE_TEST_SUITE_P(Sizes, SizeBonusTest,
                         ::testing::Values(SizeBonusCase{0.25f, 125}, SizeBonusCase{-0.3f, 70}, SizeBonusCase{0, 100}),
                         CaseIndex());

// Gems near the int range's top: the win bonus stops there instead of wrapping below zero.
TEST_F(GameplayTest, TheWinBonusStopsAtTheTopOfTheIntRange) {
    Start();
    // Only 47 below the top of int, so the bonus of 100 for size 1 doesn't fit.
    gameplay->EarnedGem = 2147483600;
    LogCapture log;
    gameplay->Win();
    EXPECT_EQ(gameplay->EarnedGem, 2147483647);
    EXPECT_TRUE(log.ContainsText("win bonus"));
}

// filled lists the slots from the first to the third, and popped counts from 1. With 4 keys all
// three slots are filled and none pops.
struct KeyCase {
    int keys;
    bool filled[3];
    int popped;  // 0: none
};
struct KeyDisplayTest : GameplayTest, ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyDisplayTest, FillsTheSlotsUpToTheKeysAndPopsTheLastOne) {
    Start();
    const KeyCase c = GetParam();
    ::Profile::Instance()->SetKeyAmount(c.keys);
    gameplay->ShowKeyAmount();
    Transform& group = keyGroup->GetTransform();
    EXPECT_FLOAT_EQ(keyGroup->Alpha(), 0);
    // The slots are children 1 to 3 of the group, so child 0 is passed over. The first child of a
    // slot marks it as filled.
    for (int i = 1; i <= 3; ++i) {
        Transform* slot = group.GetChild(i);
        EXPECT_EQ(slot->GetChild(0)->Owner().ActiveSelf(), c.filled[i - 1]) << i;
        // The popped slot starts at scale 0 and has grown to full size by the check at 0.9 s.
        EXPECT_FLOAT_EQ(slot->LocalScale().x, i == c.popped ? 0 : 1) << i;
    }
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(keyGroup->Alpha(), 1);
    Seconds(0.5f);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(group.GetChild(i)->LocalScale().x, 1, 1e-4f) << i;
    Seconds(3.2f);
    EXPECT_FLOAT_EQ(keyGroup->Alpha(), 0);
}
INSTANTIATE_TEST_SUITE_P(Keys, KeyDisplayTest,
                         ::testing::Values(KeyCase{0, {false, false, false}, 0}, KeyCase{2, {true, true, false}, 2},
                                           KeyCase{3, {true, true, true}, 3}, KeyCase{4, {true, true, true}, 0}),
                         CaseIndex());

TEST_F(GameplayTest, TheProgressArrowStopsAtTheEndOfTheBarOnTheFinishLine) {
    ReplaceResource("FinishLine", R"({"name": "FinishLine",
        "components": [{"type": "Jellomo.FinishLine", "length": 100}],
        "children": [{"name": "G0", "components": [{"type": "Jellomo.GateElement"}]},
                     {"name": "G1", "components": [{"type": "Jellomo.GateElement"}]},
                     {"name": "G2", "components": [{"type": "Jellomo.GateElement"}]},
                     {"name": "G3", "components": [{"type": "Jellomo.GateElement"}]},
                     {"name": "G4", "components": [{"type": "Jellomo.GateElement"}]}]})");
    // Two parts of 10 make a length of 20. The finish line's 100 is not counted in it.
    Build(MakeLevelTemplate({{10, 10}, {10, 10}}));
    gameplay->Play();
    EXPECT_FLOAT_EQ(RunLevel()->Length(), 20);
    Frames(2, 0.1f);
    // The runner starts 6 in and covers 2 units in two 0.1 s frames at speed 10, so it is 8 of 20
    // along the 610 wide bar, at 244.
    EXPECT_NEAR(arrow->AnchoredPosition().x, 610 * 8.f / 20, 1e-3f);
    Frames(30, 0.1f);  // onto the finish line
    EXPECT_EQ(RunLevel()->CurrentPart()->TypeName(), Jellomo::FinishLine::kTypeName);
    // Travel goes on past the level's length here, so without a stop the arrow would leave the
    // bar.
    EXPECT_GT(RunLevel()->GlobalTravelDistance() / RunLevel()->Length(), 1);
    EXPECT_FLOAT_EQ(arrow->AnchoredPosition().x, 610);
    EXPECT_TRUE(blob->BubbleOnly());
}

}  // namespace
}  // namespace jmtest
