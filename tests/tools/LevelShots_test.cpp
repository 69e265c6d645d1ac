// `twinrun level shots`: a picture of each level of a range, played headless through the debug
// overlay's screenshot routine, and the arguments it refuses.
#include "ToolCommand.h"

#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace engine;

struct LevelShotsTest : ToolCommandTest {
    LevelShotsTest() : ToolCommandTest("shots") {}
    // The share of the blob home screen's SHOP button (1, 0.45, 0.62) in the part of a 540x960
    // picture where that button sits.
    static float ShopButtonShare(const Image& picture) {
        // The part is 100 by 90 pixels, 9000 in all, counted in the inner loop's own step. Red has
        // just a lower bound, as its target is the maximum of 1, while green and blue may be off
        // by less than 0.08 either way: green passes from about 0.37 to 0.53.
        int matching = 0, all = 0;
        for (int y = 495; y < 585; ++y)
            for (int x = 30; x < 130; ++x, ++all) {
                const Color c = picture.At(x, y);
                if (c.r > 0.9f && std::abs(c.g - 0.45f) < 0.08f && std::abs(c.b - 0.62f) < 0.08f) ++matching;
            }
        return static_cast<float>(matching) / static_cast<float>(all);
    }
};

TEST_F(LevelShotsTest, EachLevelOfTheRangeIsPicturedInPlayNotOnTheHomeScreen) {
    // Neither folder of this path exists yet, so the command has to make both.
    const auto pictures = dir / "shots" / "blob";
    ASSERT_EQ(Run({"level", "shots", "blob", "1", "2", "--out", pictures.string()}), 0) << err.str();
    EXPECT_EQ(out.str(), (pictures / "level_001.png").string() + "\n" + (pictures / "level_002.png").string() + "\n");
    for (const char* name : {"level_001.png", "level_002.png"}) {
        const auto picture = LoadPng(pictures / name);
        ASSERT_TRUE(picture) << name;
        EXPECT_EQ(picture->width, 540) << name;
        EXPECT_EQ(picture->height, 960) << name;
        // The limit sits far below the 0.8 that the home screen's own picture has to exceed in the
        // next test.
        EXPECT_LT(ShopButtonShare(*picture), 0.05f) << name << " shows the home screen";
    }
    // Counts the folder's entries: the two pictures, with no other file left beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pictures), {}), 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "player.sqlite")) << "the player's store was used";
}

// The check above tells the two apart: the home screen itself shows its SHOP button there.
TEST_F(LevelShotsTest, TheHomeScreenShowsTheShopButtonTheLevelPicturesLack) {
    const auto picture = dir / "home.png";
    // No level is named, so after 60 frames the game still shows its home screen.
    ASSERT_EQ(Run({"play", "--game", "blob", "--headless", "--frames", "60", "--screenshot", picture.string()}), 0)
        << err.str();
    const auto home = LoadPng(picture);
    ASSERT_TRUE(home);
    EXPECT_GT(ShopButtonShare(*home), 0.8f);
}

TEST_F(LevelShotsTest, StiltLevelsArePicturedToo) {
    ASSERT_EQ(Run({"level", "shots", "stilt", "15", "15", "--out", dir.string()}), 0) << err.str();
    const auto picture = LoadPng(dir / "level_015.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 540);
}

TEST_F(LevelShotsTest, ArgumentsOutsideTheStoredLevelsOrBackwardsAreRefused) {
    // A plain file inside a folder serves two refused cases: as the output folder itself and as a
    // parent of it. In both, the folder can't be made because a file is in the way.
    std::filesystem::create_directories(dir / "file");
    { std::ofstream(dir / "file" / "plain") << "x"; }
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Hides the fixture's stream of the same name, which is why the loop below writes this->out
    // for it.
    const std::string out = (dir / "shots").string();
    const Case cases[] = {
        {{"blob", "2", "1", "--out", out}, "FIRST (2) comes after LAST (1)"},
        {{"blob", "60", "61", "--out", out}, "the blob game stores levels 1 to 60; 60 to 61 is outside them"},
        {{"stilt", "1", "16", "--out", out}, "the stilt game stores levels 1 to 15; 1 to 16 is outside them"},
        {{"chess", "1", "1", "--out", out}, "no game 'chess' to picture"},
        {{"blob", "0", "1", "--out", out}, "FIRST"},
        {{"blob", "1", "x", "--out", out}, "LAST"},
        {{"blob", "1", "1"}, "--out"},
        {{"blob", "1", "1", "--out", (dir / "file" / "plain" / "shots").string()}, "can't be made"},
        {{"blob", "1", "1", "--out", (dir / "file" / "plain").string()}, "can't be made"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"level", "shots"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(Run(args), 2) << c.message;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_TRUE(this->out.str().empty()) << c.message;
    }
    // Most cases name this folder as their output, so its absence shows they were refused before
    // it was made.
    EXPECT_FALSE(std::filesystem::exists(dir / "shots"));
}

TEST_F(LevelShotsTest, APictureThatCantBeWrittenFailsTheCommand) {
    std::filesystem::create_directories(dir / "level_002.png");  // a folder where the picture goes
    // The command stops at the first picture it can't write: level 1 is listed and kept, level 2
    // is reported as an error, and level 3 gets no picture. The code is 1, not 2, as the arguments
    // themselves were accepted.
    EXPECT_EQ(Run({"level", "shots", "blob", "1", "3", "--out", dir.string()}), 1);
    EXPECT_NE(err.str().find("the picture of level 2 couldn't be written to " + (dir / "level_002.png").string()),
              std::string::npos)
        << err.str();
    EXPECT_EQ(out.str(), (dir / "level_001.png").string() + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "level_003.png"));
}

}  // namespace
