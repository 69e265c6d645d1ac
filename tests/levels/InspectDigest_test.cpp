// Every blob level inspects exactly as it did when the levels were stored with every element
// written out in full: its `twinrun level inspect` output has the length and digest noted below.
#include "LevelsFixture.h"

#include <cstdint>
#include <sstream>

namespace levelstest {
namespace {

// One row of the table: a level's number, the size of its inspect output in bytes, and the hash of
// that output.
struct InspectDigest {
    int level;
    std::size_t bytes;
    std::uint64_t fnv1a;
};

// The inspect output of each level before the levels were stored as template instances.
constexpr InspectDigest kDigests[] = {
    {1, 17192, 0x8449840ed479c52cu},
    {2, 26909, 0xe502b3350f637905u},
    {3, 27099, 0x6ab2f6fc65358fc7u},
    {4, 30441, 0xce79d91722de43a9u},
    {5, 46250, 0x60a6b1fdb4b566c4u},
    {6, 41880, 0x5bd7f0746f8cc189u},
    {7, 63548, 0xdc51d0af460d7e9cu},
    {8, 43038, 0xb42df2b1ecea4bceu},
    {9, 42829, 0x6bbfbd58c195e7deu},
    {10, 42525, 0xd47a1ca7fa0fb2dbu},
    {11, 50925, 0x91b9a4f66c3da05au},
    {12, 53217, 0x8a688eecd6733a8eu},
    {13, 52118, 0xc892fee92d7391e0u},
    {14, 51540, 0x6b1c3456248bf976u},
    {15, 65470, 0xd560cb2a5a1e944eu},
    {16, 43754, 0x8533e61ab2f324e8u},
    {17, 51064, 0xbe2ec9c3917c2661u},
    {18, 62889, 0x6b7999e161b44274u},
    {19, 64411, 0x8d4f5e1c3570038eu},
    {20, 64401, 0x1e8c37fb4dbef53cu},
    {21, 52134, 0x1e7a45d901bf2614u},
    {22, 60766, 0xd12b8cb271bc1981u},
    {23, 62422, 0xe1894c26ab75d177u},
    {24, 39390, 0xfa8f99f8afe6376eu},
    {25, 52271, 0x9d534d89bb54c2aau},
    {26, 40020, 0xcaa341905374b614u},
    {27, 54080, 0xacba66a8807098f8u},
    {28, 65439, 0x795a85f33cd5e04cu},
    {29, 51631, 0xa93d2625e156aa2bu},
    {30, 62562, 0xf2a8eb15bdce2ff0u},
    {31, 43760, 0x1ca25ed5187a34c0u},
    {32, 52797, 0x1bc60fd3f49c2e1eu},
    {33, 39773, 0x452f493686a37097u},
    {34, 43243, 0x45a307196a33cc88u},
    {35, 62007, 0xea42132a48b1a76du},
    {36, 61020, 0xd46c260af0b78a1au},
    {37, 51420, 0xf1668a30e9b7a58au},
    {38, 41610, 0x69e454d0f4ac921eu},
    {39, 39431, 0xf129d3df8b744abcu},
    {40, 61335, 0x3e425bda0c167fa6u},
    {41, 62017, 0x096e020b7b275432u},
    {42, 42808, 0x2446109fe762a189u},
    {43, 40284, 0x5e1600065d5b8cbbu},
    {44, 50965, 0x232705ff71dabbbfu},
    {45, 54730, 0x6f771758e13bab1cu},
    {46, 43425, 0x61d330b0b5f87e27u},
    {47, 42560, 0x96f769eada7c5288u},
    {48, 51999, 0x6893701d02810218u},
    {49, 51372, 0xda8ab08a02cc3162u},
    {50, 62521, 0xb337643216f4361au},
    {51, 43938, 0xb0355bbd9e700dd8u},
    {52, 40924, 0x957d9971f63c2ed8u},
    {53, 63362, 0x65539a9df244ce23u},
    {54, 61732, 0x2ef649bc1d38abe5u},
    {55, 44308, 0xc461df24b546f6fdu},
    {56, 62837, 0x39f91ae21556e914u},
    {57, 42849, 0xce45b250ae8f45e1u},
    {58, 63942, 0x9229df09df09ec05u},
    {59, 52146, 0x5c60f36e2fc7caa7u},
    {60, 43359, 0x41141e7bae3867d7u},
};

// 64-bit FNV-1a: each byte is XORed in first and the result multiplied afterwards, which makes the
// order of the bytes matter. The product wraps modulo 2^64, as unsigned arithmetic does. Reading
// the text as unsigned char matters: a signed byte of 0x80 or more would be sign-extended and flip
// the upper bits too. Empty text returns the starting value.
std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t h = 0xcbf29ce484222325u;
    for (unsigned char c : text) h = (h ^ c) * 0x100000001b3u;
    return h;
}

class StoredLevelInspect : public ::testing::TestWithParam<InspectDigest> {};

// Compares the output byte for byte through its digest, so a moved element, a renamed object or a
// float printed differently all fail it. After an intended change to a level or to the output
// format, that row needs its new length and digest.
TEST_P(StoredLevelInspect, IsUnchanged) {
    const InspectDigest& want = GetParam();
    std::ostringstream out, err;
    // Without a successful run there is no output worth hashing, so the test stops here and shows
    // the error text.
    ASSERT_EQ(Jellomo::InspectLevel("blob", LevelResource(want.level), out, err), 0) << err.str();
    // A successful inspection must not write warnings either.
    EXPECT_EQ(err.str(), "");
    // The length is checked apart from the digest to tell two failures apart: text added or
    // removed changes both as a rule, while a digit swapped for another leaves the length alone.
    EXPECT_EQ(out.str().size(), want.bytes);
    EXPECT_EQ(Fnv1a(out.str()), want.fnv1a);
}

// Tests are named after the level in the row and not after the row's index, so a failure points
// straight at the level.
INSTANTIATE_TEST_SUITE_P(Levels, StoredLevelInspect, ::testing::ValuesIn(kDigests),
                         [](const ::testing::TestParamInfo<InspectDigest>& info) { return "Level" + std::to_string(info.param.level); });

// A plain test, since it looks at the table as a whole and builds no level.
TEST(StoredLevelInspect, DigestsCoverEveryLevel) {
    ASSERT_EQ(std::size(kDigests), 60u);
    // Row i must hold level i + 1, so row 0 is level 1 and row 59 is level 60. That rules out
    // gaps, duplicates and rows out of order, which the count alone would miss.
    for (std::size_t i = 0; i < std::size(kDigests); ++i) EXPECT_EQ(kDigests[i].level, static_cast<int>(i) + 1);
}

}  // namespace
}  // namespace levelstest
