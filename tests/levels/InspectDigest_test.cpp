// Every blob level inspects exactly as it did when the levels were stored with every element
// written out in full: its `twinrun level inspect` output has the length and digest kept in
// golden/inspect/Level<N>.txt. After an intended change to what inspect prints, regenerate them:
//   TWINRUN_UPDATE_GOLDEN=1 ctest --preset default -R StoredLevelInspect
// then review and commit the changed files.
#include "LevelsFixture.h"
#include "support/Golden.h"

#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <set>
#include <sstream>

namespace levelstest {
namespace {

constexpr int kBlobLevels = 60;

struct InspectDigest {
    std::size_t bytes = 0;
    std::uint64_t fnv1a = 0;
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

std::string DigestFileName(int level) { return "Level" + std::to_string(level) + ".txt"; }
std::filesystem::path DigestFolder() { return golden::Path("levels/golden/inspect"); }

std::string DigestText(const InspectDigest& digest) {
    std::ostringstream text;
    text << "bytes " << digest.bytes << "\nfnv1a " << std::hex << std::setw(16) << std::setfill('0') << digest.fnv1a
         << "\n";
    return text.str();
}

std::optional<InspectDigest> ParseDigest(const std::string& text) {
    std::istringstream in(text);
    std::string bytesKey, fnvKey;
    InspectDigest digest;
    in >> bytesKey >> digest.bytes >> fnvKey >> std::hex >> digest.fnv1a;
    if (!in || bytesKey != "bytes" || fnvKey != "fnv1a") return std::nullopt;
    return digest;
}

class StoredLevelInspect : public ::testing::TestWithParam<int> {};

TEST_P(StoredLevelInspect, IsUnchanged) {
    const int level = GetParam();
    std::ostringstream out, err;
    ASSERT_EQ(Jellomo::InspectLevel("blob", LevelResource(level), out, err), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    const std::filesystem::path file = DigestFolder() / DigestFileName(level);
    const auto stored = golden::Expect(file, DigestText({out.str().size(), Fnv1a(out.str())}));
    ASSERT_TRUE(stored) << file << " is missing (TWINRUN_UPDATE_GOLDEN=1 writes it)";
    const auto want = ParseDigest(*stored);
    ASSERT_TRUE(want) << file << " is not 'bytes N' and 'fnv1a HEX' lines";
    EXPECT_EQ(out.str().size(), want->bytes);
    EXPECT_EQ(Fnv1a(out.str()), want->fnv1a);
}

INSTANTIATE_TEST_SUITE_P(Levels, StoredLevelInspect, ::testing::Range(1, kBlobLevels + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

TEST(StoredLevelInspect, DigestsCoverEveryLevel) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(DigestFolder()))
        files.insert(entry.path().filename().string());
    ASSERT_EQ(files.size(), static_cast<std::size_t>(kBlobLevels));
    for (int level = 1; level <= kBlobLevels; ++level) EXPECT_EQ(files.count(DigestFileName(level)), 1u) << level;
}

}  // namespace
}  // namespace levelstest
