/*
 * Compares the loudest samples of three clips built from text to show that a volume given on a
 * layer and one given on the sound each halve the result.
 */
#include "engine/audio/Clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace engine;

namespace {
int Peak(const AudioClip& clip) {
    int peak = 0;
    // Widened before taking the absolute value, since 32768 doesn't fit in 16 bits.
    for (std::int16_t s : clip.Samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}
}  // namespace

TEST(LayerVolumeTest, ALayersOwnVolumeScalesItAndTheSoundsVolumeStaysTheWholeGain) {
    std::string error;
    auto full = audio::Clips::FromText("full", R"({"layers":[{"wave":"sine","duration":0.2}]})", &error);
    auto half = audio::Clips::FromText("half", R"({"layers":[{"wave":"sine","duration":0.2,"volume":0.5}]})", &error);
    auto quiet = audio::Clips::FromText("quiet", R"({"volume":0.5,"layers":[{"wave":"sine","duration":0.2}]})", &error);
    ASSERT_TRUE(full && half && quiet) << error;
    // The tolerance is 2% of the full peak.
    EXPECT_NEAR(Peak(*half), Peak(*full) / 2, Peak(*full) / 50);
    EXPECT_NEAR(Peak(*quiet), Peak(*full) / 2, Peak(*full) / 50);
    EXPECT_FALSE(audio::Clips::FromText("bad", R"({"layers":[{"volume":2}]})", &error));
    // The error names the layer whose volume is out of range.
    EXPECT_NE(error.find("layers[0].volume"), std::string::npos) << error;
}
