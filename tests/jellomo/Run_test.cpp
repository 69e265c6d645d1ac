// Whole runs of the blob game, headless, through the same entry the command line uses.
#include "support/HeadlessGameRun.h"

#include "jellomo/Game.h"

#include "framework/Singleton.h"

#include "engine/app/Play.h"
#include "engine/assets/Resources.h"
#include "engine/core/JsonWrite.h"
#include "engine/core/Log.h"
#include "engine/storage/Preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using engine::app::ReportJson;

struct HeadlessRun : HeadlessGameRun {
    // Registers the game first, because the runs look it up by the name "blob".
    HeadlessRun() { Jellomo::RegisterGame(); }
    static void ReplaceLevelOne(const std::string& json) { ReplaceResource("Levels/Level1", json); }
};

TEST_F(HeadlessRun, AScriptedRunLandsOnTheStageAndWins) {
    ReplaceLevelOne(kShortBlobLevel);
    options.level = 1;
    options.frames = 1200;
    // Each script line is a frame number and an action: leave the home screen at frame 5, press at
    // 20, drag 30 to the right at 40 and let go at 80.
    Script("5 tap GameplayJM/Canvas/TapToStart\n20 down 270 300\n40 move 300 300\n80 up\n");
    engine::LogCapture capture;
    const ReportJson report = Run();
    const ReportJson& blob = report["blob"];
    EXPECT_EQ(blob["state"], "Win");
    EXPECT_EQ(blob["Finished"], true);
    // The complete body, since the win restores lost parts. The gems include the size bonus, at
    // least 100 here.
    EXPECT_EQ(blob["parts"].size(), 6u);
    EXPECT_GE(blob["EarnedGem"].get<int>(), 100);
    EXPECT_EQ(report["profile"]["level"], 2);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "Change state to: Play"));
}

// Ten walls of blocks across all three lanes: nothing gets past them whole.
engine::JsonNode WallsLevel() {
    const engine::assets::Prefab* block = engine::assets::Resources::LoadPrefab("Elements/BlockObstacle");
    EXPECT_NE(block, nullptr);
    engine::JsonNode walls = engine::JsonNode::array();
    for (int i = 0; i < 10; ++i) {
        // Works on a copy of the prefab's tree, which is renamed and edited for each wall.
        engine::JsonNode wall = block->Tree();
        const std::string name = "Wall" + std::to_string(i), path = "Road/" + name;
        wall["name"] = name;
        engine::JsonNode& settings = wall["components"][0];
        // The walls stand at 12, 18 and so on up to 66, all within the road's length of 90.
        settings["position"] = 12 + 6 * i;
        settings["actives"] = {true, true, true};
        // The prefab names its blocks relative to itself. Inside the level they need the path from
        // the level's root, such as Road/Wall3 in front, and the colliders need the wall's own
        // path.
        for (auto& b : settings["blocks"]) b = path + "/" + b.get<std::string>();
        for (auto& c : settings["colliders"]) c["path"] = path;
        walls.push_back(std::move(wall));
    }
    engine::JsonNode road = {{"name", "Road"},
                             {"components", {{{"type", "RoadCreator.GroupPath"}, {"points", {{0, 0, 0}, {0, 0, 90}}}}}},
                             {"children", std::move(walls)}};
    return {{"name", "Walls"}, {"components", {{{"type", "Level"}}}}, {"children", {std::move(road)}}};
}

TEST_F(HeadlessRun, AWallOfObstaclesBurstsTheBlob) {
    ReplaceLevelOne(engine::json::Dump(WallsLevel()));
    options.level = 1;
    options.autoplay = true;
    const ReportJson report = Run();
    const ReportJson& blob = report["blob"];
    EXPECT_EQ(blob["state"], "Lose");
    // A burst leaves the blob below size 0.7 and without parts, and the loss leaves the profile at
    // level 1.
    EXPECT_LT(blob["Size"].get<float>(), 0.7f);
    EXPECT_TRUE(blob["parts"].empty());
    EXPECT_EQ(report["profile"]["level"], 1);
}

TEST_F(HeadlessRun, TheBotPlaysLevelOneToTheEnd) {
    options.level = 1;
    options.autoplay = true;
    engine::LogCapture capture;
    const ReportJson report = Run();
    const std::string state = report["blob"]["state"];
    // Either ending is accepted, as the test doesn't depend on how well the bot plays. What must
    // hold is that the level rises on a win and stays on a loss.
    EXPECT_TRUE(state == "Win" || state == "Lose") << state;
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "Change state to: Play"));
    EXPECT_EQ(report["profile"]["level"], state == "Win" ? 2 : 1);
}

TEST_F(HeadlessRun, ALevelOutsideOneToTheLastIsRefused) {
    // 0 and -3 lie below the range and 100000 is the first value above it. Each is refused with
    // exit code 2 before any run.
    for (int level : {0, -3, 100000, 2147483647}) {
        options.level = level;
        std::ostringstream out, err;
        EXPECT_EQ(engine::app::RunHeadless(engine::app::FindGame("blob"), options, out, err), 2) << level;
        EXPECT_NE(err.str().find("--level must lie between 1 and 99999"), std::string::npos) << err.str();
    }
}

// What a short run does with the saved record it finds, and with a store it can't write.
struct StoredRun : HeadlessRun {
    // Opens the store, reads one record and closes it again, so that a run can open the same file
    // before or after.
    std::string Stored(const std::string& key) {
        engine::Preferences& prefs = engine::Preferences::Instance();
        prefs.Open(options.prefsFile);
        const std::string text = prefs.GetString(key);
        prefs.Close();
        return text;
    }
    void Store(const std::string& key, const std::string& text) {
        engine::Preferences& prefs = engine::Preferences::Instance();
        prefs.Open(options.prefsFile);
        prefs.SetString(key, text);
        prefs.Close();
    }
    // Runs headless for the given number of frames and returns the exit code. The report is the
    // last non-empty line of the output, so other lines may come before it.
    int RunFor(int frames, ReportJson& report) {
        options.frames = frames;
        std::ostringstream out, err;
        const int code = engine::app::RunHeadless(engine::app::FindGame("blob"), options, out, err);
        std::string line, last;
        std::istringstream lines(out.str());
        while (std::getline(lines, line))
            if (!line.empty()) last = line;
        report = ReportJson::parse(last);
        return code;
    }
};

TEST_F(StoredRun, AnUnreadableRecordIsKeptAndTheRunGoesOn) {
    struct Case {
        const char* record;
        int coins, level;
    };
    // A bad field costs only itself: coins that are text become 0 while level 5 is kept. 1e999 is
    // beyond what a double holds, a level below 1 becomes 1, and nested arrays are no record at
    // all, so defaults apply.
    for (const Case& c : {Case{R"({"coins":"abc","level":5})", 0, 5},
                          {R"({"coins":1e999})", 0, 1},
                          {R"({"coins":40,"level":-2147483648})", 40, 1},
                          {"[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]", 0, 1}}) {
        // Each case starts with fresh singletons, so the profile is read from the stored record
        // and not carried over from the previous case.
        framework::ResetSingletons();
        Store("user.dat", c.record);
        ReportJson report;
        EXPECT_EQ(RunFor(3, report), 0) << c.record;
        EXPECT_EQ(report["profile"]["coins"], c.coins) << c.record;
        EXPECT_EQ(report["profile"]["level"], c.level) << c.record;
        EXPECT_FALSE(report.contains("saved"));
        // The original text is kept unchanged under a second key, while the main key gets a
        // readable record with the values in use.
        EXPECT_EQ(Stored("user.dat.unreadable"), c.record);
        EXPECT_NE(Stored("user.dat").find(R"("level":)" + std::to_string(c.level) + ","), std::string::npos)
            << Stored("user.dat");
    }
}

// A player at level 5 asks for level 2: the run plays level 2 and the stored progress stays 5.
TEST_F(StoredRun, ALevelStartedOnRequestLowersNoStoredProgress) {
    Store("user.dat", R"({"coins":7,"level":5})");
    options.level = 2;
    ReportJson report;
    EXPECT_EQ(RunFor(3, report), 0);
    // The report shows the level being played, 2, and the store keeps the higher one, 5, along
    // with the coins.
    EXPECT_EQ(report["profile"]["level"], 2);
    EXPECT_NE(Stored("user.dat").find(R"("coins":7,"level":5,)"), std::string::npos) << Stored("user.dat");
}

// SQLite's reason for a store it can't open names the file, whose name may hold any bytes: the
// final line still comes out, as UTF-8.
TEST_F(StoredRun, AStoreThatCannotBeOpenedUnderANameThatIsNotUtf8IsReported) {
    // The byte FF can't occur in valid UTF-8, so a message that quotes this path can't go into
    // JSON as it is.
    const std::filesystem::path folder = std::filesystem::path(options.prefsFile).parent_path() / "store-\xFF";
    std::filesystem::create_directories(folder);
    // 4096 bytes of x lack the header of an SQLite database, so the file exists but can't be
    // opened as one.
    std::ofstream(folder / "prefs.sqlite") << std::string(4096, 'x');
    options.prefsFile = (folder / "prefs.sqlite").string();
    ReportJson report;
    EXPECT_EQ(RunFor(3, report), 1);
    ASSERT_TRUE(report.contains("saved"));
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character, which stands where the FF
    // byte was.
    EXPECT_NE(report["saved"]["reason"].get<std::string>().find("store-\xEF\xBF\xBD"), std::string::npos)
        << report["saved"];
    std::filesystem::remove_all(folder);
}

TEST_F(StoredRun, ProgressThatCouldNotBeStoredFailsTheRun) {
    // A path under /proc where no file can be created, and a device that keeps nothing written to
    // it. Both must end in exit code 1 with a reason that names the file.
    for (const char* file : {"/proc/x", "/dev/null"}) {
        framework::ResetSingletons();
        options.prefsFile = file;
        ReportJson report;
        EXPECT_EQ(RunFor(3, report), 1) << file;
        ASSERT_TRUE(report.contains("saved")) << file;
        EXPECT_GE(report["saved"]["failed"].get<int>(), 1);
        EXPECT_NE(report["saved"]["reason"].get<std::string>().find(file), std::string::npos) << report["saved"];
    }
}

}  // namespace
