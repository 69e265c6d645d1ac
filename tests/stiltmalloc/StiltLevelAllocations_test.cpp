// Whole stored stilt levels, steered into one lane by script or played by the bot, counted at
// malloc: from the first play frame to the last, nothing is allocated, gates and their formulas,
// gems, hazards, jump pads, the death and the finish included, and the bot's own work.
#include "support/LevelRun.h"

#include "stiltano/Items.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Spent items that switch their collider off.
constexpr auto ColliderOff = [](const auto& item) { return item.col && !item.col->Enabled(); };

// What the runner has met so far in a run, by kind.
struct Met {
    int tallGates = 0, weightGates = 0, scalers = 0, bombs = 0, cutters = 0, barriers = 0, gems = 0, jumpPads = 0;

    void Count(engine::World& world) {
        tallGates = Spent<Stiltano::TallGate>(world, [](auto& g) { return !g.Owner().ActiveSelf(); });
        weightGates = Spent<Stiltano::WeightGate>(world, [](auto& g) { return !g.Owner().ActiveSelf(); });
        scalers = Spent<Stiltano::Scaler>(world, ColliderOff);
        bombs = Spent<Stiltano::Bomb>(world, ColliderOff);
        cutters = Spent<Stiltano::Cutter>(world, ColliderOff);
        barriers = Spent<Stiltano::Barrier>(world, [](auto& b) { return !b.active; });
        gems = Spent<Stiltano::Gem>(world, ColliderOff);
        jumpPads = Spent<Stiltano::Kicker>(world, ColliderOff);
    }
    void Add(const Met& m) {
        tallGates += m.tallGates, weightGates += m.weightGates, scalers += m.scalers, bombs += m.bombs;
        cutters += m.cutters, barriers += m.barriers, gems += m.gems, jumpPads += m.jumpPads;
    }

    template <class T, class F>
    static int Spent(engine::World& world, F spent) {
        std::vector<T*> all;
        world.FindAll(all, true);
        int n = 0;
        for (T* item : all) n += spent(*item);
        return n;
    }
};

TEST(StiltLevelAllocations, WholeLevelsAllocateNothingFromFrameToFrame) {
    if (!CountingMalloc::kCounting) GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
    struct Case {
        int level;
        int laneX;  // where the pointer drags to: 120 the left lane, 270 the middle
        const char* state;
    };
    // Level 1's left lane dies at its first weight gate, level 3's middle one at a cutter; the
    // others reach the finish, level 7's over its jump pads.
    const Case cases[] = {{1, 120, "Lose"}, {2, 120, "Win"}, {3, 120, "Win"}, {3, 270, "Lose"}, {7, 120, "Win"}};
    Met all;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " lane " << c.laneX);
        Met met;
        const levelrun::Result r =
            levelrun::Run({"stilt", c.level, false, levelrun::StiltSteer(c.laneX), 25}, [&](engine::app::Session& s) {
                if (levelrun::InPlay("stilt")) met.Count(s.GetWorld());
            });
        ASSERT_TRUE(r.started) << r.report;
        EXPECT_GT(r.playFrames, 120);
        EXPECT_EQ(r.playAllocations, 0) << "frame " << r.worstFrame << " made " << r.worstFrameAllocations;
        const engine::JsonNode report = engine::JsonNode::parse(r.report);
        EXPECT_EQ(report.at("stilt").at("state"), c.state) << r.report;
        all.Add(met);
    }
    // Every kind of item was met on the way.
    EXPECT_GE(all.tallGates, 3);
    EXPECT_GE(all.weightGates, 3);
    EXPECT_GE(all.scalers, 2);
    EXPECT_GE(all.bombs, 1);
    EXPECT_GE(all.cutters, 1);
    EXPECT_GE(all.barriers, 3);
    EXPECT_GE(all.gems, 10);
    EXPECT_GE(all.jumpPads, 2);
}

TEST(StiltLevelAllocations, TheBotAllocatesNothingFromFrameToFrameOnAnyLevel) {
    if (!CountingMalloc::kCounting) GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
    int waits = 0;  // frames the bot stood in front of a moving hazard
    for (int level = 1; level <= 15; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        const levelrun::Result r = levelrun::Run({"stilt", level, true, {}, 0}, [&](engine::app::Session&) {
            if (levelrun::InPlay("stilt") && !engine::Input::State().PointerHeld()) ++waits;
        });
        ASSERT_TRUE(r.started) << r.report;
        EXPECT_GT(r.playFrames, 300);
        EXPECT_EQ(r.playAllocations, 0) << "frame " << r.worstFrame << " made " << r.worstFrameAllocations;
    }
    EXPECT_GT(waits, 0);
}

}  // namespace
