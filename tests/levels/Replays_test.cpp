// Many runs of the blob game in one process: what one run leaves behind is gone by the next.
#include "support/BlobReplays.h"

#include "support/GameFixture.h"

#include "framework/Singleton.h"

#include "engine/assets/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Scene objects in the world and below the pool, counted after a replay.
struct Census {
    std::size_t components = 0;
    std::size_t pooled = 0;
};

std::size_t Descendants(const engine::Transform& t) {
    std::size_t n = 0;
    for (int i = 0; i < t.ChildCount(); ++i) n += 1 + Descendants(*t.GetChild(i));
    return n;
}

Census Count(engine::World& world) {
    Census c;
    std::vector<engine::Component*> all;
    world.FindAll(all, true);
    c.components = all.size();
    if (const Jellomo::CoolPool* pool = Jellomo::CoolPool::Instance()) c.pooled = Descendants(pool->GetTransform());
    return c;
}

struct Replays : testsupport::GameTest {
    Replays() : GameTest("replays") { options.prefsFile = scratch.Store().string(); }
    ~Replays() override { engine::app::ClearGames(); }
    std::filesystem::path dir = scratch.Path();
    engine::app::PlayOptions options;
};

TEST_F(Replays, ObjectsStayBoundedAcrossReplays) {
    options.level = 2;
    std::string error;
    auto replays = BlobReplays::Start(options, &error);
    ASSERT_TRUE(replays) << error;
    std::vector<Census> after;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(replays->PlayOnce()) << "replay " << i;
        after.push_back(Count(replays->World()));
    }
    // The level collects gems (effects parked below the pool) and knocks parts off (splashes).
    EXPECT_GT(after[0].pooled, 0u);
    for (std::size_t i = 1; i < after.size(); ++i) {
        EXPECT_EQ(after[i].components, after[0].components) << "after replay " << i;
        EXPECT_EQ(after[i].pooled, after[0].pooled) << "after replay " << i;
    }
}

}  // namespace
