/*
 * Checks how an animator reads its state table, moves between states and poses the parts of a
 * figure. The fixture writes a table into temporary content, builds a figure whose children are
 * named as the table expects, and then sets the controller. Tests fire triggers, advance time by
 * hand or through world frames, and read back the state or the part transforms. Loaded tables are
 * cached globally, so the cache is cleared around the tests.
 */
#include "ContentFixture.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Animator.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Covers the cases the tests need: a looping state at its own speed, a timed state with a
// successor, a trigger (hurray) named differently from its state (win), and a part whose object
// has another name.
constexpr const char* kTable = R"({
  "initial": "idle",
  "states": {
    "idle":   {"pose": "idle"},
    "run":    {"pose": "run", "speed": 1.5},
    "oneleg": {"pose": "hop"},
    "jump":   {"pose": "jump", "duration": 0.5, "next": "run"},
    "win":    {"pose": "win"}
  },
  "triggers": {"idle": "idle", "run": "run", "oneleg": "oneleg", "jump": "jump", "win": "win", "hurray": "win"},
  "parts": {"Head": "Skull"}
})";

class AnimatorTest : public TempContent {
protected:
    void SetUp() override {
        TempContent::SetUp();
        // Tests write different tables, perhaps under the same path; a cached one from an earlier
        // test would hide the file written next.
        AnimatorTable::ClearCache();
        WriteResource("Animators/Figure.json", kTable);
        figure = world.CreateObject("Figure");
        // The second child is called Skull, not Head, so it is reached through the table's parts
        // entry.
        for (const char* name : {"Body", "Skull", "ArmL", "ArmR", "LegL", "LegR"}) {
            SceneObject* part = world.CreateObject(name, &figure->GetTransform());
            part->GetTransform().SetLocalPosition({0, 1, 0});
            parts.push_back(part);
        }
        animator = figure->AddComponent<Animator>();
        // Comes last, when the table file and the child objects are both in place.
        animator->SetController("Animators/Figure");
    }
    void TearDown() override {
        AnimatorTable::ClearCache();
        TempContent::TearDown();
    }
    // The name must be one of the children made in SetUp; the result of Find is used without a
    // null check.
    Transform& Part(const char* name) { return figure->GetTransform().Find(name)->Owner().GetTransform(); }

    World world;
    SceneObject* figure = nullptr;
    std::vector<SceneObject*> parts;
    Animator* animator = nullptr;
};

}  // namespace

TEST_F(AnimatorTest, TriggersLeadToTheirStates) {
    EXPECT_EQ(animator->CurrentState(), "idle");
    struct Case {
        const char* trigger;
        const char* state;
    };
    // The last case goes back to idle, so the state is also seen to change away from win.
    for (const Case c : {Case{"run", "run"}, Case{"oneleg", "oneleg"}, Case{"hurray", "win"}, Case{"idle", "idle"}}) {
        animator->SetTrigger(c.trigger);
        EXPECT_EQ(animator->CurrentState(), c.state) << c.trigger;
        EXPECT_TRUE(animator->IsInState(c.state));
    }
}

TEST_F(AnimatorTest, UnknownTriggerKeepsTheStateWithAWarning) {
    LogCapture log;
    animator->SetTrigger("run");
    // Fired from run rather than from the initial state, so falling back to idle would be noticed.
    animator->SetTrigger("fly");
    EXPECT_EQ(animator->CurrentState(), "run");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Animator on 'Figure': no state for trigger 'fly'"));
}

TEST_F(AnimatorTest, TimedStateMovesOnToItsNext) {
    animator->SetTrigger("jump");
    // The jump lasts 0.5 s: after 0.3 s it is still on, and after 0.6 s in all it has passed to
    // run.
    animator->Advance(0.3f);
    EXPECT_EQ(animator->CurrentState(), "jump");
    animator->Advance(0.3f);
    EXPECT_EQ(animator->CurrentState(), "run");
}

TEST_F(AnimatorTest, RepeatedTriggerRestartsOnlyTimedStates) {
    animator->SetTrigger("run");
    animator->Advance(0.4f);
    animator->SetTrigger("run");
    EXPECT_NEAR(animator->StateTime(), 0.6f, 1e-5f);  // 0.4 s at speed 1.5 goes on

    // The jump has a duration, so the second trigger sets its time back from 0.4 s to zero.
    animator->SetTrigger("jump");
    animator->Advance(0.4f);
    animator->SetTrigger("jump");
    EXPECT_EQ(animator->StateTime(), 0.f);
}

TEST_F(AnimatorTest, RunSwingsTheLegsInOppositeWays) {
    animator->SetTrigger("run");
    animator->Advance(0.3f);  // past the cross-fade, into the stride
    // Measured from the body, which leans the legs beside it along.
    const float body = Part("Body").LocalEulerAngles().x;
    // DeltaAngle gives the signed short way round, so 350 degrees against 10 counts as -20, not
    // 340.
    const float left = math::DeltaAngle(body, Part("LegL").LocalEulerAngles().x);
    const float right = math::DeltaAngle(body, Part("LegR").LocalEulerAngles().x);
    // Without a minimum swing, two legs at rest would pass the check for opposite angles, as 0
    // equals -0.
    EXPECT_GT(std::abs(left), 10.f);
    EXPECT_NEAR(left, -right, 1e-2f);
}

TEST_F(AnimatorTest, EachPoseMovesTheFigureDifferently) {
    // Sample every pose a little way in and make sure no two look alike.
    const PoseKind kinds[] = {PoseKind::Idle, PoseKind::Run,  PoseKind::Hop,  PoseKind::Crawl, PoseKind::Jump,
                              PoseKind::Fall, PoseKind::Dead, PoseKind::Kick, PoseKind::Win,   PoseKind::Spin};
    std::vector<Pose> poses;
    // Evaluates the poses directly, without a figure, with the same two time arguments for all of
    // them.
    for (PoseKind k : kinds) poses.push_back(EvaluatePose(k, 0.35f, 0.7f));
    for (std::size_t a = 0; a < poses.size(); ++a)
        for (std::size_t b = a + 1; b < poses.size(); ++b) {
            // Sums the differences over all parts, angles in degrees and positions times ten, so a
            // shift of 0.5 weighs as much as 5 degrees. A pair must exceed 5 in total.
            float difference = 0;
            for (int p = 0; p < kAnimatorPartCount; ++p)
                difference += glm::length(poses[a][p].euler - poses[b][p].euler) +
                              10 * glm::length(poses[a][p].position - poses[b][p].position);
            EXPECT_GT(difference, 5.f) << static_cast<int>(kinds[a]) << " vs " << static_cast<int>(kinds[b]);
        }
    // Still holds the rest pose.
    for (const PartOffset& part : EvaluatePose(PoseKind::Still, 1, 0)) EXPECT_EQ(glm::length(part.euler), 0.f);
}

TEST_F(AnimatorTest, RenamedPartIsFoundByItsTableName) {
    animator->SetTrigger("win");
    animator->Advance(0.5f);
    // Passes only if the table's Head entry led to the Skull object. DeltaAngle turns a reading
    // such as 359.5 into -0.5, so a tiny tilt doesn't count as a large one.
    EXPECT_GT(std::abs(math::DeltaAngle(0, Part("Skull").LocalEulerAngles().z)), 1.f);
}

TEST_F(AnimatorTest, FrameAdvancesWithGameTime) {
    animator->SetTrigger("run");
    world.Frame(1.f / 60);
    world.Frame(1.f / 60);
    EXPECT_GT(animator->StateTime(), 0.f);
    // With the time scale at zero a frame still runs, but it adds no game time and the state time
    // must stay exactly the same.
    world.GetClock().timeScale = 0;
    const float before = animator->StateTime();
    world.Frame(1.f / 60);
    EXPECT_EQ(animator->StateTime(), before);
}

TEST_F(AnimatorTest, BadTablesAreReportedWithTheirFault) {
    // The stray bracket is the twelfth character of the text, which is the column the message must
    // give, counting from 1.
    WriteResource("Animators/Broken.json", R"({"states": )");
    WriteResource("Animators/NoPose.json", R"({"states": {"run": {}}})");
    WriteResource("Animators/BadTrigger.json", R"({"states": {"run": {"pose": "run"}}, "triggers": {"go": "walk"}})");
    WriteResource("Animators/BadNext.json", R"({"states": {"jump": {"pose": "jump", "duration": 1, "next": "land"}}})");
    struct Case {
        const char* path;
        const char* fault;
    };
    const Case cases[] = {
        {"Animators/Broken", "line 1, column 12: syntax error"},
        {"Animators/NoPose", "state \"run\" needs a \"pose\""},
        {"Animators/BadTrigger", "trigger \"go\" names no state"},
        {"Animators/BadNext", "state \"jump\": \"next\" names no state"},
        {"Animators/Missing", "not found"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the count of one below belongs to this table alone.
        LogCapture log;
        Animator* a = world.CreateObject("Broken")->AddComponent<Animator>();
        a->SetController(c.path);
        // Using an animator whose table failed must neither crash nor log again: the load error
        // stays the single line, and the state name stays empty.
        a->SetTrigger("run");
        a->Advance(0.1f);
        EXPECT_EQ(a->CurrentState(), "");
        ASSERT_EQ(log.Lines().size(), 1u) << c.path;
        EXPECT_NE(log.Lines()[0].text.find(c.fault), std::string::npos) << log.Lines()[0].text;
        EXPECT_NE(log.Lines()[0].text.find(c.path), std::string::npos) << log.Lines()[0].text;
    }
}

// Uses no fixture, so no table is written here: the content the games load is what gets tested.
TEST(AnimatorContent, ShippedTablesHoldEveryTriggerTheGamesSet) {
    AnimatorTable::ClearCache();
    struct Case {
        const char* table;
        std::vector<std::string> triggers;
    };
    const Case cases[] = {
        {"Animators/Runner", {"run", "oneleg", "crawl", "dead", "win", "idle", "jump", "fall", "kick"}},
        {"Animators/Boss", {"knock", "stop"}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const auto table = AnimatorTable::Load(c.table);
        ASSERT_TRUE(table) << c.table;
        for (const std::string& trigger : c.triggers) {
            // Triggers map to an index into the states, not to a name, which is why the index is
            // looked up before comparing.
            auto it = table->triggers.find(trigger);
            ASSERT_NE(it, table->triggers.end()) << c.table << " lacks " << trigger;
            // Stricter than the format, which allows a trigger to lead to a state of another name.
            EXPECT_EQ(table->states[static_cast<std::size_t>(it->second)].name, trigger);
        }
        EXPECT_TRUE(log.Lines().empty());
    }
    AnimatorTable::ClearCache();
}

TEST_F(AnimatorTest, BodyLeanCarriesThePartsBesideIt) {
    // Body at the origin; the head one unit above it leans with the body in a crawl.
    Part("Body").SetLocalPosition({0, 0, 0});
    // With no triggers and no initial state, the single state is the one the animator starts in.
    WriteResource("Animators/Crawler.json", R"({"states": {"crawl": {"pose": "crawl"}}, "parts": {"Head": "Skull"}})");
    AnimatorTable::ClearCache();
    animator->SetController("Animators/Crawler");
    // Long enough for the pose to have settled, so the full lean can be compared.
    animator->Advance(0.5f);
    const Vec3 head = Part("Skull").LocalPosition();
    // A 60 degree forward lean with the body lowered by 0.3: the head comes forward and down.
    EXPECT_NEAR(head.z, std::sin(60 * math::kDeg2Rad), 1e-3f);
    // The head starts at (0, 1, 0). Turned by 60 degrees it stands at height 0.5 and 0.866
    // forward; lowering the body by 0.3 leaves a height of 0.2.
    EXPECT_NEAR(head.y, std::cos(60 * math::kDeg2Rad) - 0.3f, 1e-3f);
}

TEST_F(AnimatorTest, WithoutAnInitialStateATableStartsInItsFirstStateByName) {
    // The file lists run first, so starting in idle shows that names decide, not the order in the
    // file.
    WriteResource("Animators/Unnamed.json",
                  R"({"states": {"run": {"pose": "run"}, "idle": {"pose": "idle"}, "jump": {"pose": "jump"}}})");
    LogCapture log;
    animator->SetController("Animators/Unnamed");
    EXPECT_EQ(animator->CurrentState(), "idle");
    const auto table = AnimatorTable::Load("Animators/Unnamed");
    ASSERT_TRUE(table);
    // States are stored sorted by name, so trigger indices refer to this order too.
    EXPECT_EQ(table->states[0].name, "idle");
    EXPECT_EQ(table->states[1].name, "jump");
    EXPECT_EQ(table->states[2].name, "run");
    EXPECT_TRUE(log.Lines().empty());
}
