/*
 * Checks the fog factor, where 1 means no fog and 0 full fog, for each mode over a range of
 * distances.
 */
#include "engine/render/RenderSettings.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

TEST(Fog, FactorPerMode) {
    struct Case {
        bool on;
        FogMode mode;
        float distance;
        float expected;
    };
    const Case cases[] = {
        {false, FogMode::Linear, 1000, 1},
        {true, FogMode::Linear, 50, 1},      // before start
        {true, FogMode::Linear, 115, 0.5f},  // halfway from 80 to 150
        {true, FogMode::Linear, 150, 0},
        {true, FogMode::Linear, 400, 0},
        {true, FogMode::Exponential, 0, 1},
        {true, FogMode::Exponential, 100, std::exp(-0.5f)},
        {true, FogMode::ExponentialSquared, 100, std::exp(-0.25f)},
    };
    for (const Case& c : cases) {
        RenderSettings s;
        s.fog = c.on;
        s.fogMode = c.mode;
        s.fogStartDistance = 80;
        s.fogEndDistance = 150;
        // At distance 100 this gives 0.005 * 100 = 0.5, so the exponential mode expects exp(-0.5)
        // and the squared one exp(-0.25).
        s.fogDensity = 0.005f;
        EXPECT_NEAR(s.FogFactor(c.distance), c.expected, 1e-5f) << static_cast<int>(c.mode) << " at " << c.distance;
    }
}

TEST(Fog, LinearWithEndBeforeStartIsAHardEdge) {
    RenderSettings s;
    s.fog = true;
    s.fogStartDistance = 20;
    // Start and end are equal, so the linear formula would divide by zero; instead the factor
    // drops from 1 to 0 at that distance.
    s.fogEndDistance = 20;
    EXPECT_EQ(s.FogFactor(19), 1);
    EXPECT_EQ(s.FogFactor(21), 0);
}
