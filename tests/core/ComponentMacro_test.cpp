// A component may declare its hooks right after TWINRUN_COMPONENT, in the private part it leaves
// (this source compiling is half of that test), and lookups find a type by every declared type above
// it, never by a sibling.
#include "engine/core/Reflect.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Ticker : Component {
    TWINRUN_COMPONENT("Test.Ticker")
    void OnFrame() override { ++frames; }
    void OnFixedStep() override { ++steps; }

public:
    int frames = 0;
    int steps = 0;
};

TEST(ComponentMacro, HooksDeclaredRightAfterTheMacroAreListedAndCalled) {
    World world;
    auto* ticker = world.CreateObject("T")->AddComponent<Ticker>();
    EXPECT_EQ(ticker->Hooks(), unsigned{kFrameHook | kFixedStepHook});
    for (int i = 0; i < 3; ++i) world.Frame(0.05f);  // fixed steps come once it has started
    EXPECT_EQ(ticker->frames, 3);
    EXPECT_GE(ticker->steps, 2);
}

class Shape : public Component {
    TWINRUN_COMPONENT_BASE()
};

class Round : public Shape {
    TWINRUN_COMPONENT("Test.Round", Shape)
};

class Ball : public Round {
    TWINRUN_COMPONENT("Test.Ball", Round)
};

class Box : public Shape {
    TWINRUN_COMPONENT("Test.Box", Shape)
};

TEST(ComponentMacro, LookupsFindATypeByEveryDeclaredTypeAboveItAndNoSibling) {
    World world;
    SceneObject* o = world.CreateObject("O");
    Ball* ball = o->AddComponent<Ball>();
    EXPECT_EQ(o->GetComponent<Shape>(), ball);
    EXPECT_EQ(o->GetComponent<Round>(), ball);
    EXPECT_EQ(o->GetComponent<Ball>(), ball);
    EXPECT_EQ(o->GetComponent<Box>(), nullptr);
    Box* box = o->AddComponent<Box>();
    EXPECT_EQ(o->GetComponent<Box>(), box);
    std::vector<Shape*> shapes;
    o->GetComponents(shapes);
    EXPECT_EQ(shapes, (std::vector<Shape*>{ball, box}));
    world.Frame(1 / 60.f);
    std::vector<Round*> rounds;
    world.FindAll(rounds);
    EXPECT_EQ(rounds, (std::vector<Round*>{ball}));
    EXPECT_EQ(world.FindFirst<Box>(), box);

    // A reference field takes what the lookups take.
    const RefKind toRound = RefKindOf<Round>();
    EXPECT_TRUE(toRound.accepts(ball));
    EXPECT_FALSE(toRound.accepts(box));
    EXPECT_FALSE(toRound.accepts(o));
    EXPECT_TRUE(RefKindOf<Shape>().accepts(box));
}

}  // namespace
