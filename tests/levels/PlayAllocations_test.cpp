// Whole real blob levels with the bot, counted at malloc: from the first play frame to the last
// (pickups, knocks, gates, sounds, effects and the landing included) nothing is allocated.
#include "support/LevelRun.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

class BlobLevelPlay : public ::testing::TestWithParam<int> {};

TEST_P(BlobLevelPlay, AllocatesNothingFromTheFirstPlayFrameToTheLast) {
    if (!CountingMalloc::kCounting) GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
    engine::log::SetPrinting(false);
    const long long before = CountingMalloc::Allocations();
    const levelrun::Result r = levelrun::Run({"blob", GetParam(), true, {}, 0});
    engine::log::SetPrinting(true);
    ASSERT_TRUE(r.started) << r.report;
    EXPECT_GT(CountingMalloc::Allocations() - before, 0) << "the counter sees the level being built";
    EXPECT_GT(r.playFrames, 600) << "the bot plays the level through: " << r.report;
    EXPECT_EQ(r.playAllocations, 0) << "worst frame " << r.worstFrame << " made " << r.worstFrameAllocations << "; "
                                    << r.report;
}

INSTANTIATE_TEST_SUITE_P(Levels, BlobLevelPlay, ::testing::Values(1, 30, 60),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
