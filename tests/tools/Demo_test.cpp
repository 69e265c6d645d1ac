// The showcase scene end to end: headless, a scripted tap on its button, and an off-screen frame.
#include "support/GameFixture.h"

#include "engine/app/Games.h"
#include "engine/app/Play.h"
#include "engine/assets/Image.h"
#include "engine/audio/Audio.h"
#include "engine/platform/Native.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace engine;

namespace {

// The base is built before these members, so dir and prefsFile can take their paths from its
// scratch folder.
struct DemoTest : testsupport::GameTest {
    DemoTest() : GameTest("demo") {
        options.headless = true;
        options.prefsFile = scratch.Store().string();
    }
    // Clears the earlier report first, so out holds this run's output alone; err isn't cleared and
    // keeps adding up for the failure messages.
    int Run() {
        out.str({});
        return app::RunHeadless(app::GetDemo(), options, out, err);
    }
    std::filesystem::path dir = scratch.Path();
    app::PlayOptions options;
    std::ostringstream out, err;
};

TEST_F(DemoTest, TheButtonPlaysItsSound) {
    // The stream is a temporary that closes at the end of the statement, so the script is fully on
    // disk before the run opens it.
    std::ofstream(dir / "tap.txt") << "# press the demo's button once\n5 tap Demo/Canvas/Panel/Play Button\n";
    options.inputFile = (dir / "tap.txt").string();
    options.frames = 20;
    // The played log is shared by the process; emptied here, a match below can come from this run
    // alone.
    Audio::ClearPlayedLog();
    ASSERT_EQ(Run(), 0) << err.str();
    bool played = false;
    for (const PlayRecord& r : Audio::PlayedLog()) played |= r.Path() == "Sounds/collect";
    EXPECT_TRUE(played);
    EXPECT_NE(out.str().find("\"scenes\":[\"Demo\"]"), std::string::npos) << out.str();
}

TEST_F(DemoTest, AScreenshotShowsTheSkyThePanelAndTheRoad) {
    options.frames = 10;
    options.screenshotFile = (dir / "demo.png").string();
    ASSERT_EQ(Run(), 0) << err.str();
    std::ifstream in(options.screenshotFile, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    const auto image = assets::DecodePng(bytes);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width, 540);
    ASSERT_EQ(image->height, 960);
    // Pixels lie row by row from the top, four bytes each, and the fourth is left out: (20, 20)
    // starts at byte (20 * 540 + 20) * 4 = 43280. The fixed width of 540 is why the size is
    // asserted first.
    auto pixel = [&](int x, int yFromTop) {
        const std::size_t i = (static_cast<std::size_t>(yFromTop) * 540 + static_cast<std::size_t>(x)) * 4;
        return std::array<int, 3>{image->pixels[i], image->pixels[i + 1], image->pixels[i + 2]};
    };
    const auto sky = pixel(20, 20);
    EXPECT_GT(sky[2], sky[0]);  // blue sky at the top
    const auto panel = pixel(40, 900);
    EXPECT_LT(panel[0] + panel[1] + panel[2], 200);  // the dark panel at the bottom
    const auto road = pixel(270, 640);
    EXPECT_GT(road[0], road[1]);  // the pink road in front
}

}  // namespace
