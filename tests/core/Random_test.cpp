/*
 * Checks the bounds and repeatability of the random draws, and what log captures record. The
 * generator is shared, so each random test seeds it first and gets the same draws on every run.
 */
#include "engine/core/Random.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <set>

using namespace engine;

TEST(RandomTest, IntegerRangesExcludeTheUpperBound) {
    Random::Seed(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(Random::Range(2, 5));
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));
    // An empty range gives its lower bound.
    EXPECT_EQ(Random::Range(3, 3), 3);
}

TEST(RandomTest, FloatRangesAndShapesStayInBounds) {
    Random::Seed(11);
    for (int i = 0; i < 2000; ++i) {
        const float f = Random::Range(-1.f, 2.f);
        EXPECT_GE(f, -1.f);
        EXPECT_LE(f, 2.f);
        EXPECT_LE(glm::length(Random::InsideUnitCircle()), 1.f + 1e-6f);
        EXPECT_LE(glm::length(Random::InsideUnitSphere()), 1.f + 1e-6f);
        EXPECT_NEAR(glm::length(Random::OnUnitSphere()), 1.f, 1e-5f);
        EXPECT_NEAR(glm::length(Random::Rotation()), 1.f, 1e-5f);
    }
}

TEST(RandomTest, SeedReproducesTheDraws) {
    Random::Seed(42);
    const int a = Random::Range(0, 1000000);
    const float b = Random::Value();
    // Seeding again restarts the sequence, so the draws must be repeated in the same order to
    // match.
    Random::Seed(42);
    EXPECT_EQ(Random::Range(0, 1000000), a);
    EXPECT_EQ(Random::Value(), b);
}

TEST(LogTest, CaptureSeesExactLinesAtTheirLevels) {
    LogCapture outer;
    {
        LogCapture inner;
        log::Warning("careful {}", 1);
        EXPECT_TRUE(inner.Contains(LogLevel::Warning, "careful 1"));
    }
    log::Error("bad");
    // The outer capture also holds the line logged while the inner one was alive.
    EXPECT_EQ(outer.Lines(), (std::vector<LogLine>{{LogLevel::Warning, "careful 1"}, {LogLevel::Error, "bad"}}));
}
