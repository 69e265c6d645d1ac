// Frames of play allocate nothing once the run is going: travel, steering, the jump arc, the
// camera chase and the progress bar.
#include "Fixture.h"

#include "support/CountingNew.h"

#include "engine/render/Screen.h"

namespace jmtest {
namespace {

struct SteadyFrameTest : BlobFixture {};

TEST_F(SteadyFrameTest, PlayFramesDoNotAllocate) {
    Screen::SetSize(540, 960);
    NoFinishLine();
    SceneObject* root = world.CreateObject("LevelTemplate");
    root->SetActive(false);
    root->AddComponent<Level>();
    auto* road = Child(*root, "Road")->AddComponent<RoadCreator::GroupPath>();
    road->points = {{0, 0, 0}, {0, 0, 200}, {40, 0, 260}, {40, 0, 600}};
    Build(root->GetComponent<Level>());
    gameplay->Play();

    auto drag = [&](InputEvent::Kind kind, float x) {
        InputEvent e;
        e.kind = kind;
        e.position = {x, 300};
        Input::State().Enqueue(e);
    };
    drag(InputEvent::Kind::PointerDown, 270);
    Frames(30);
    character->Jump();
    Frames(5);

    const long long before = CountingNew::Allocations();
    for (int i = 0; i < 240; ++i) {
        drag(InputEvent::Kind::PointerMove, 270 + 60 * std::sin(static_cast<float>(i) * 0.1f));
        Frame();
    }
    EXPECT_EQ(CountingNew::Allocations() - before, 0);
    EXPECT_TRUE(gameplay->IsPlaying());
    EXPECT_GT(RunLevel()->GlobalTravelDistance(), 40);
}

}  // namespace
}  // namespace jmtest
