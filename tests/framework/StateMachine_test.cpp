/*
 * Checks the state machines of both framework families and the weighted random picker. States are
 * registered under named enumeration values; a change exits the current state and enters the next
 * with the configured owner, and UpdateExecute runs whichever is current. Probe states append each
 * call to one shared log, so a test can compare the whole order of calls as a single list.
 */
#include "framework/Jellomo.h"
#include "framework/Stiltano.h"

#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

using namespace engine;

namespace {

enum class Phase { Init, Play };
constexpr std::array<std::string_view, 2> kPhaseNames{"Init", "Play"};
// Found by argument-dependent lookup from the framework's templates, so it must live in the same
// namespace as the enumeration. A value is an index into the names: Play is 1, and 5 lies past the
// end and has no name.
std::span<const std::string_view> EnumNames(Phase) { return kPhaseNames; }
// One has the same number as Phase::Play, 1, which lets the tests show that a key also depends on
// its enumeration.
enum class Other { Zero, One };
constexpr std::array<std::string_view, 2> kOtherNames{"Zero", "One"};
std::span<const std::string_view> EnumNames(Other) { return kOtherNames; }
enum class Unnamed { A, B };
// A state machine takes only enumerations whose values have names.
static_assert(framework::NamedEnum<Phase> && !framework::NamedEnum<Unnamed>);
// Turns "does ChangeState accept this type" into a compile-time yes or no: a call that isn't
// allowed makes the concept false instead of breaking the build.
template <class E>
concept KeysStates = requires(Jellomo::StateManagerJM m, E key) {
    m.ChangeState(key);
};
static_assert(KeysStates<Phase> && !KeysStates<Unnamed>);

// Global so that both probes write to one list, which preserves the order between an exit and the
// next enter. The fixture clears it before each test.
std::vector<std::string> gLog;

struct Probe : framework::State {
    explicit Probe(std::string n) : name(std::move(n)) {}
    std::string name;
    framework::StateOwner owner = nullptr;
    void Enter(framework::StateOwner data) override {
        owner = data;
        gLog.push_back(name + ".enter");
    }
    void Exit() override { gLog.push_back(name + ".exit"); }
    void Execute() override { gLog.push_back(name + ".execute"); }
};

struct StateMachineTest : ::testing::Test {
    StateMachineTest() {
        gLog.clear();
        auto i = std::make_unique<Probe>("init");
        auto p = std::make_unique<Probe>("play");
        // The raw pointers are taken before the states are moved into the machine, which owns them
        // from then on; they are valid only while the machine keeps those states.
        init = i.get();
        play = p.get();
        machine.AddState(Phase::Init, std::move(i));
        machine.AddState(Phase::Play, std::move(p));
    }
    Jellomo::StateManagerJM machine;
    Probe* init;
    Probe* play;
};

TEST_F(StateMachineTest, ExecuteBeforeAnyChangeDoesNothing) {
    machine.UpdateExecute();
    EXPECT_TRUE(gLog.empty());
    EXPECT_FALSE(machine.CurrentStateKey().has_value());
}

TEST_F(StateMachineTest, ChangeExitsEntersWithTheOwnerAndLogsTheNewKey) {
    World world;
    SceneObject* owner = world.CreateObject("Owner");
    // Must come before the first change, since the owner is handed over in Enter.
    machine.Configure(owner);
    LogCapture log;
    machine.ChangeState(Phase::Init);
    machine.ChangeState(Phase::Play);
    machine.UpdateExecute();
    EXPECT_EQ(gLog, (std::vector<std::string>{"init.enter", "init.exit", "play.enter", "play.execute"}));
    EXPECT_EQ(play->owner, owner);
    EXPECT_EQ(machine.LastState(), init);
    // The message carries the enumerator's name from kPhaseNames, and the last line belongs to the
    // last change.
    EXPECT_EQ(log.Lines().back(), (LogLine{LogLevel::Warning, "Change state to: Play"}));
}

TEST_F(StateMachineTest, ReenteringTheCurrentKeyExitsAndEntersTheSameState) {
    machine.ChangeState(Phase::Play);
    machine.ChangeState(Phase::Play);
    // There is no shortcut for a key that is already current: the state goes through a full exit
    // and enter, and then counts as its own predecessor in LastState.
    EXPECT_EQ(gLog, (std::vector<std::string>{"play.enter", "play.exit", "play.enter"}));
    EXPECT_EQ(machine.LastState(), play);
}

TEST_F(StateMachineTest, UnknownKeyIsReportedAndTheCurrentStateKeepsRunning) {
    machine.ChangeState(Phase::Init);
    LogCapture log;
    // One has a name, so the key itself is valid, but nothing was registered under it. The change
    // is refused before Init is exited.
    EXPECT_FALSE(machine.ChangeState(Other::One));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "StateJM One selectionMode exist in state stack"));
    EXPECT_TRUE(machine.IsIn(Phase::Init));
    Stiltano::StateManager stilt;
    stilt.ChangeState(Phase::Play);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "State Play selectionMode exist in state stack"));
}

TEST_F(StateMachineTest, KeysOfAnotherEnumerationWithTheSameNumberDiffer) {
    machine.ChangeState(Phase::Play);
    EXPECT_TRUE(machine.IsIn(Phase::Play));
    EXPECT_FALSE(machine.IsIn(Other::One));
    EXPECT_FALSE(*machine.CurrentStateKey() == framework::StateKey::Of(Other::One));
}

TEST_F(StateMachineTest, AValueWithoutANameIsRefused) {
    LogCapture log;
    // Casting 5 is well defined for an enum class, so the compiler can't stop it; the check for a
    // name happens at run time.
    EXPECT_FALSE(machine.AddState(static_cast<Phase>(5), std::make_unique<Probe>("five")));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "State key 5 has no name; the state is not registered"));
    EXPECT_FALSE(machine.ChangeState(static_cast<Phase>(5)));
    EXPECT_TRUE(gLog.empty());
}

TEST_F(StateMachineTest, DuplicateKeyKeepsTheFirstRegistration) {
    LogCapture log;
    EXPECT_FALSE(machine.AddState(Phase::Init, std::make_unique<Probe>("again")));
    machine.ChangeState(Phase::Init);
    // The refused probe would have logged "again.enter".
    EXPECT_EQ(gLog, (std::vector<std::string>{"init.enter"}));
}

TEST(RandomPercentTest, TicketsFollowTheWeightsAndTheLastTicketIsNotDrawn) {
    framework::RandomPercent generator{0, 0, 30, 30, 40};
    // Each weight becomes that many tickets: 0 + 0 + 30 + 30 + 40 = 100. Values 0 and 1 get none,
    // so no draw may be below 2.
    EXPECT_EQ(generator.Data().size(), 100u);
    // A fixed seed makes the 2000 draws the same on every run.
    Random::Seed(3);
    bool sawFour = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = generator.RandomValue();
        EXPECT_GE(v, 2);
        sawFour |= v == 4;
    }
    EXPECT_TRUE(sawFour);  // 39 of the 40 tickets for 4 are drawable
    // With one ticket, the last is also the first, and the draw still has to give its value, 0.
    framework::RandomPercent single{1};
    LogCapture log;
    EXPECT_EQ(single.RandomValue(), 0);
    // All weights are zero, so there is no ticket at all; the result is again 0, and only the
    // logged error tells this case from a real draw.
    framework::RandomPercent none{0, 0};
    EXPECT_EQ(none.RandomValue(), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "RandomPercent has no tickets to draw from"));
}

}  // namespace
