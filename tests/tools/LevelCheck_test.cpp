// `twinrun level check`: levels played by the games' bots over seeds, the table, JSON and chart
// it writes, the arguments it refuses, and the generators refusing a level the bot can't win.
#include "ToolCommand.h"

#include "support/ScratchContent.h"

#include "framework/Singleton.h"
#include "tools/LevelCheck.h"

#include "engine/app/Games.h"
#include "engine/app/Play.h"
#include "engine/assets/Resources.h"
#include "engine/core/Content.h"
#include "engine/storage/Json.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace engine;
namespace fs = std::filesystem;

struct LevelCheckTest : ToolCommandTest {
    LevelCheckTest() : ToolCommandTest("check") {}
};

// Every resource of the real content but the stilt levels, and a stilt levels folder of its own.
struct StiltScratch : ScratchContentFolder {
    // Links the real content instead of copying it. The resources folder isn't linked as a whole,
    // because a file written under it would then land in the real content; its entries are linked
    // one by one, leaving out StiltLevels and alsoOwn, which a test fills itself.
    explicit StiltScratch(const std::string& name, const std::string& alsoOwn = "") : ScratchContentFolder(name) {
        for (const fs::directory_entry& entry : fs::directory_iterator(real))
            if (entry.path().filename() != "resources")
                fs::create_symlink(entry.path(), root / entry.path().filename());
        for (const fs::directory_entry& entry : fs::directory_iterator(real / "resources")) {
            const std::string name = entry.path().filename().string();
            if (name != "StiltLevels" && name != alsoOwn) Link(name);
        }
        // Levels() starts empty, so a test decides which levels exist. A folder named by alsoOwn
        // isn't made here: the test has to create it before writing into it.
        fs::create_directories(Levels());
    }
    fs::path Levels() const { return root / "resources" / "StiltLevels"; }
    std::string RealText(const std::string& resource) const {
        return content::ReadText(real / "resources" / (resource + ".json")).value_or("");
    }
};

// The real stilt level 1 with every gate's formula taking 100 from the runner: the first row of
// gates, which spans the road, kills it.
std::string DeadlyStiltLevel(const std::string& level1) {
    JsonNode level = JsonNode::parse(level1);
    for (JsonNode& child : level["children"]) {
        if (child.value("name", "") != "Items") continue;
        for (JsonNode& item : child["children"]) {
            const std::string prefab = item.value("prefab", "");
            for (const char* gate : {"TallGate", "WeightGate"}) {
                // A prefab is matched by its ending, and the same word names the component to
                // replace: a prefab ending in TallGate has its Stiltano.TallGate component
                // exchanged.
                if (!prefab.ends_with(gate)) continue;
                const std::string type = std::string("Stiltano.") + gate;
                // The gate's own component is left out of the new list and added again at the end
                // with nothing but its type and formula. Keeping the old one would give the item
                // two components of that type, one still with the real formula.
                JsonNode components = JsonNode::array();
                for (const JsonNode& c : item.value("components", JsonNode::array()))
                    if (c.value("type", "") != type) components.push_back(c);
                components.push_back({{"type", type}, {"calculation", "-100"}});
                item["components"] = components;
            }
        }
    }
    return json::Dump(level);
}

TEST_F(LevelCheckTest, RefusesBadArgumentsBeforePlayingAnything) {
    const fs::path noFolder = dir / "missing" / "chart.svg";
    struct Case {
        std::vector<std::string> args;
        const char* says;  // a piece of the message; empty: the command line's own
    };
    // Blob stores levels 1 to 60 and stilt 1 to 15, so 61 and 16 are the first numbers past the
    // end. The last two cases name a chart in a folder that doesn't exist and a chart that is
    // itself a folder.
    const Case cases[] = {
        {{"level", "check"}, ""},
        {{"level", "check", "chess"}, "no game 'chess' to check (blob or stilt)"},
        {{"level", "check", "blob", "5", "3"}, "FIRST (5) comes after LAST (3)"},
        {{"level", "check", "blob", "1", "61"}, "the blob game stores levels 1 to 60; 1 to 61 is outside them"},
        {{"level", "check", "stilt", "15", "16"}, "the stilt game stores levels 1 to 15; 15 to 16 is outside them"},
        {{"level", "check", "blob", "0", "3"}, ""},
        {{"level", "check", "blob", "3"}, ""},
        {{"level", "check", "blob", "--seeds", "0"}, ""},
        {{"level", "check", "blob", "--seeds", "1001"}, ""},
        {{"level", "check", "blob", "--seeds", "five"}, ""},
        {{"level", "check", "blob", "--jobs", "0"}, ""},
        {{"level", "check", "blob", "--chart", noFolder.string()}, ""},
        {{"level", "check", "blob", "--chart", dir.string()}, ""},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + ' ';
        EXPECT_EQ(Run(c.args), 2) << line;
        EXPECT_TRUE(out.str().empty()) << line << out.str();
        // Searching for an empty string succeeds at position 0, so a case with an empty piece
        // rests on the exit code, the empty output and the prefix tested on the next line.
        EXPECT_NE(err.str().find(c.says), std::string::npos) << line << err.str();
        EXPECT_NE(err.str().find("twinrun: "), std::string::npos) << line << err.str();
    }
    // Refusing the chart must not have created the missing folder it was to go into.
    EXPECT_FALSE(fs::exists(noFolder.parent_path()));
    EXPECT_FALSE(fs::exists(PlayerStore()));
}

TEST_F(LevelCheckTest, ALevelTheBotCantWinFailsTheCheckByName) {
    StiltScratch scratch("check-lost");
    // The temporary stream is closed at the end of the statement, so the whole level is written
    // before the command reads it.
    std::ofstream(scratch.Levels() / "Level1.json") << DeadlyStiltLevel(scratch.RealText("StiltLevels/Level1"));
    // Level 2 is the real one and serves as the control: it has to be won in the same command,
    // which ties the failure to the changed gates of level 1.
    fs::create_symlink(scratch.real / "resources" / "StiltLevels" / "Level2.json", scratch.Levels() / "Level2.json");

    // No range is given, so the levels checked are the two put into this folder. A lost level ends
    // with code 1, where refused arguments end with 2.
    EXPECT_EQ(Run({"level", "check", "stilt", "--seeds", "2"}), 1) << err.str();
    EXPECT_NE(err.str().find("stilt level 1 is lost by the bot on seeds 1, 2 of 1 to 2"), std::string::npos)
        << err.str();
    EXPECT_EQ(err.str().find("level 2"), std::string::npos) << err.str();
    // One line a level: level, expert wins, frames, gems, lowest height, lowest weight, person.
    const std::regex lost(R"(\n\s+1\s+0/2\s+\d+\s+0\s+[-0-9.]+\s+-0\.80\s+0/2\s+lost on seeds 1, 2\n)");
    // The expert's two wins are fixed, while the person's count may be any digit, as it isn't what
    // this test settles. The line has to end right after that count, so a note about lost seeds
    // would break the match.
    const std::regex won(R"(\n\s+2\s+2/2\s+\d+\s+\d+\s+[0-9.]+\s+[0-9.]+\s+\d/2\n)");
    EXPECT_TRUE(std::regex_search(out.str(), lost)) << out.str();
    EXPECT_TRUE(std::regex_search(out.str(), won)) << out.str();
    EXPECT_FALSE(fs::exists(PlayerStore()));
}

// The check's runs, played one after another in this process, are the runs `play --autoplay`
// makes on the same seeds, each from a fresh store; the person's touch plays differently, and
// the same again on the same seed.
TEST_F(LevelCheckTest, JsonGivesEveryRunAsPlayWouldPlayIt) {
    ASSERT_EQ(Run({"level", "check", "blob", "2", "3", "--seeds", "2", "--json", "--jobs", "1"}), 0) << err.str();
    const JsonNode check = JsonNode::parse(out.str());
    EXPECT_EQ(check.at("game"), "blob");
    EXPECT_EQ(check.at("seeds"), 2);
    EXPECT_EQ(check.at("lost"), JsonNode::array());
    ASSERT_EQ(check.at("levels").size(), 2u);
    // One differing run among the four is enough: on a single seed the two bots may happen to need
    // the same number of frames.
    bool personDiffers = false;
    for (const JsonNode& level : check.at("levels")) {
        const int number = level.at("level");
        const JsonNode& expert = level.at("expert");
        EXPECT_EQ(expert.at("wins"), 2);
        EXPECT_EQ(expert.at("winRate"), 1.0);
        ASSERT_EQ(expert.at("runs").size(), 2u);
        ASSERT_EQ(level.at("person").at("runs").size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            const JsonNode& run = expert.at("runs")[i];
            const JsonNode& person = level.at("person").at("runs")[i];
            EXPECT_EQ(run.at("seed"), i + 1);
            for (const char* key : {"won", "frames", "gems", "smallestSize", "balloonsMet", "balloonsPaid"}) {
                EXPECT_TRUE(run.contains(key)) << key;
                EXPECT_TRUE(person.contains(key)) << key;
            }
            EXPECT_GE(run.at("smallestSize").get<double>(), 0.7);
            personDiffers = personDiffers || person.at("frames") != run.at("frames");

            app::PlayOptions options;
            options.game = "blob";
            options.level = number;
            options.headless = true;
            options.autoplay = true;
            options.seed = static_cast<std::uint32_t>(i + 1);
            options.prefsFile = (dir / "play.sqlite").string();
            options.logLevel = LogLevel::Error;
            // Removes the store of the previous pass so that no saved progress reaches this run;
            // on the first pass there is no file and the call does nothing.
            fs::remove(options.prefsFile);
            std::ostringstream played, ignored;
            ASSERT_EQ(app::RunHeadless(app::FindGame("blob"), options, played, ignored), 0);
            // This loop plays four games in one process, so the singletons are reset after each,
            // before the next one starts.
            framework::ResetSingletons();
            const JsonNode report = JsonNode::parse(played.str());
            EXPECT_EQ(run.at("frames"), report.at("frames")) << "level " << number << " seed " << i + 1;
            EXPECT_EQ(run.at("gems"), report.at("blob").at("EarnedGem")) << "level " << number << " seed " << i + 1;
        }
    }
    EXPECT_TRUE(personDiffers);
    // Shared out among child processes, every run (the person's too) comes out the same.
    ASSERT_EQ(Run({"level", "check", "blob", "2", "3", "--seeds", "2", "--json", "--jobs", "3"}), 0) << err.str();
    // The whole document is compared, so the order of levels and runs must not depend on which
    // child finishes first.
    EXPECT_EQ(JsonNode::parse(out.str()), check);

    ASSERT_EQ(Run({"level", "check", "stilt", "4", "4", "--seeds", "1", "--json"}), 0) << err.str();
    const JsonNode stilt = JsonNode::parse(out.str()).at("levels").at(0).at("expert").at("runs").at(0);
    for (const char* key : {"lowestHeight", "lowestWeight"}) EXPECT_GT(stilt.at(key).get<double>(), 0) << key;
    EXPECT_FALSE(stilt.contains("smallestSize"));
    EXPECT_FALSE(fs::exists(PlayerStore()));
}

// What a child process sends back reads as the run it played, floats bit for bit; a line cut
// anywhere, garbled, or missing a field is refused, saying why, never thrown on.
TEST(LevelCheckLine, AChildsLineReadsBackOrIsRefused) {
    // 0.1f and 1 / 3.f have no exact binary form, so digits lost in writing would show. The
    // failure text holds quotes and a line break, which must be escaped because a bare line break
    // would end the message early.
    tools::LevelRun played;
    played.won = true;
    played.frames = 1422;
    played.gems = 258;
    played.smallestSize = 0.1f;
    played.lowestTall = 1 / 3.f;
    played.lowestWeight = -2.5f;
    played.balloonsMet = 3;
    played.balloonsPaid = 2;
    played.failure = "a \"quoted\"\nfailure";
    std::string line = tools::RunLine(7, played);
    ASSERT_TRUE(line.ends_with('\n'));
    line.pop_back();
    // The value is written with a float's precision, as 0.1, not as the 0.10000000149011612 that
    // widening it to a double would print.
    EXPECT_NE(line.find("\"size\":0.1,"), std::string::npos) << line;

    std::size_t index = 0;
    tools::LevelRun read;
    std::string error;
    ASSERT_TRUE(tools::ReadRunLine(line, index, read, &error)) << error;
    EXPECT_EQ(index, 7u);
    // Writing the result again and comparing the text also covers the fields that aren't compared
    // one by one below, such as the counts.
    EXPECT_EQ(tools::RunLine(index, read), line + '\n');
    EXPECT_EQ(read.smallestSize, played.smallestSize);
    EXPECT_EQ(read.lowestTall, played.lowestTall);
    EXPECT_EQ(read.failure, played.failure);

    // A run that couldn't be played sends a line that reads back too, with why.
    std::string unplayed = tools::RunLine(0, tools::PlayLevel("chess", 1, 1, tools::CheckBot::Expert, "none.sqlite"));
    unplayed.pop_back();
    ASSERT_TRUE(tools::ReadRunLine(unplayed, index, read, &error)) << unplayed << ": " << error;
    EXPECT_EQ(read.failure, "no game 'chess' with a bot");

    for (std::size_t cut = 0; cut < line.size(); ++cut)
        EXPECT_FALSE(tools::ReadRunLine(line.substr(0, cut), index, read, &error)) << line.substr(0, cut);
    // The line starts with "7 ", so substr(2) is what follows the number and its space; gluing "7"
    // straight onto it tests the missing space. The long run of nines overflows the index, 1e99 is
    // too large for an integer count, and 1e39 lies above the largest float, about 3.4e38. A value
    // of the wrong kind, such as 1 for true, is refused, not converted.
    const std::pair<std::string, const char*> broken[] = {
        {"x " + line.substr(2), "doesn't start with the run's number"},
        {"7" + line.substr(2), "doesn't start with the run's number"},
        {"99999999999999999999999 " + line.substr(2), "doesn't start with the run's number"},
        {"7 [1,2]", "isn't a JSON object"},
        {line + " 8 {}", "line 1"},
        {"7 {\"won\":true}", "\"frames\" is missing"},
        {std::regex_replace(line, std::regex("\"won\":true"), "\"won\":1"), "\"won\" is missing or not of its kind"},
        {std::regex_replace(line, std::regex("\"met\":3"), "\"met\":1e99"), "\"met\" is missing or not of its kind"},
        {std::regex_replace(line, std::regex("\"size\":0.1"), "\"size\":1e39"),
         "\"size\" is missing or not of its kind"},
        {std::regex_replace(line, std::regex("\"failure\":\".*\""), "\"failure\":null"), "\"failure\" is missing"},
    };
    for (const auto& [text, says] : broken) {
        // Cleared so that a message left from the previous case can't satisfy the search below.
        error.clear();
        EXPECT_FALSE(tools::ReadRunLine(text, index, read, &error)) << text;
        EXPECT_NE(error.find(says), std::string::npos) << text << ": " << error;
    }
}

// A child process that dies before its runs are back fails the check with how it ended; the
// check never takes the lost runs for played ones.
TEST_F(LevelCheckTest, ARunWhoseProcessDiedFailsTheCheckSayingHow) {
    // A copy, not a reference to the registered entry, because the loop registers changed entries
    // of the same game.
    const app::GameEntry blob = *app::FindGame("blob");
    struct Case {
        void (*die)();
        const char* says;
    };
    // SIGKILL can't be caught, and _exit ends the process without exit handlers or flushed
    // streams, so neither child gets to report anything itself. The parent has to tell the two
    // apart by how the process ended.
    const Case cases[] = {
        {[] { std::raise(SIGKILL); }, "its process was killed by signal 9"},
        {[] { ::_exit(3); }, "its process exited with code 3 before the run ended"},
    };
    for (const Case& c : cases) {
        app::GameEntry dying = blob;
        dying.configure = [die = c.die](World&, const app::PlayOptions&, std::string*) {
            die();
            return false;
        };
        app::RegisterGame(dying);
        // Two jobs put the runs into child processes. With one job they are played in this
        // process, and the signal would end the test program itself. One seed still makes two
        // runs, the expert's and the person's, and each has its own message.
        EXPECT_EQ(Run({"level", "check", "blob", "1", "1", "--seeds", "1", "--jobs", "2"}), 1) << err.str();
        EXPECT_NE(err.str().find("blob level 1, seed 1: " + std::string(c.says)), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("blob level 1, a person's seed 1: " + std::string(c.says)), std::string::npos)
            << err.str();
    }
}

// Tags open and close in order, attributes are quoted, one root.
bool WellFormed(const std::string& xml) {
    std::vector<std::string> open;
    int roots = 0;
    for (std::size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
        const std::size_t end = xml.find('>', at);
        if (end == std::string::npos) return false;
        const std::string tag = xml.substr(at + 1, end - at - 1);
        if (tag.starts_with("?")) continue;
        if (std::count(tag.begin(), tag.end(), '"') % 2 != 0) return false;
        if (tag.starts_with("/")) {
            // A closing tag must name the element opened last: closing a while b is still open
            // inside it fails here.
            if (open.empty() || open.back() != tag.substr(1)) return false;
            open.pop_back();
            continue;
        }
        const std::string name = tag.substr(0, tag.find_first_of(" /"));
        // An element met with nothing open is a root, so a text with no element, or with two side
        // by side, fails at the end.
        if (open.empty()) ++roots;
        if (!tag.ends_with("/")) open.push_back(name);
    }
    return open.empty() && roots == 1;
}

TEST_F(LevelCheckTest, ChartDrawsOneLineABotWithAPointALevel) {
    const fs::path chart = dir / "stilt.svg";
    ASSERT_EQ(Run({"level", "check", "stilt", "1", "3", "--seeds", "1", "--chart", chart.string()}), 0) << err.str();
    const std::string svg = content::ReadText(chart).value_or("");
    EXPECT_TRUE(svg.find("<svg") != std::string::npos && WellFormed(svg)) << svg;
    const std::regex polyline(R"re(<polyline [^>]*points="([^"]*)")re");
    std::vector<std::string> lines;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), polyline); it != std::sregex_iterator(); ++it)
        lines.push_back((*it)[1]);
    ASSERT_EQ(lines.size(), 2u) << svg;
    // A point is written as x,y, so the commas count the points: three for levels 1 to 3.
    for (const std::string& points : lines) EXPECT_EQ(std::count(points.begin(), points.end(), ','), 3) << points;
    EXPECT_NE(svg.find("expert bot"), std::string::npos);
    EXPECT_NE(svg.find("a person's touch"), std::string::npos);
    // The expert wins every level: its line runs flat along the 100 % grid line.
    const std::regex full(R"re(<line [^>]*y1="([0-9.]+)"[^>]*/>\s*<text [^>]*>100 %</text>)re");
    std::smatch top;
    ASSERT_TRUE(std::regex_search(svg, top, full)) << svg;
    std::istringstream expert(lines[0]);
    // Splits the expert's line at blanks and compares what follows each comma as text, so the
    // points must be printed with the same digits as the grid line: for a point 40,20 the grid
    // line has to say 20.
    for (std::string point; expert >> point;) EXPECT_EQ(point.substr(point.find(',') + 1), top[1].str()) << lines[0];
}

// A runner that can't walk never reaches the finish: the generator says so and keeps the stored
// level; with the real runner the same level is saved.
TEST_F(LevelCheckTest, GenerateRefusesALevelTheBotCantWinAndSavesNothing) {
    const std::string stored = R"({"name": "Level1", "children": []})";
    {
        StiltScratch scratch("check-generate", "StiltElements");
        const fs::path elements = scratch.root / "resources" / "StiltElements";
        fs::create_directories(elements);
        // Links the folder's files one by one but for the runner: with Runner.json linked, the
        // write below would go through to the real file.
        for (const fs::directory_entry& entry : fs::directory_iterator(scratch.real / "resources" / "StiltElements"))
            if (entry.path().filename() != "Runner.json")
                fs::create_symlink(entry.path(), elements / entry.path().filename());
        JsonNode runner = JsonNode::parse(scratch.RealText("StiltElements/Runner"));
        for (JsonNode& c : runner["components"])
            if (c.value("type", "") == "Stiltano.PlayerController") c["speed"] = 0;
        std::ofstream(elements / "Runner.json") << json::Dump(runner);
        std::ofstream(scratch.Levels() / "Level1.json") << stored;

        EXPECT_EQ(Run({"level", "generate", "--game", "stilt", "1", "1"}), 1);
        EXPECT_NE(err.str().find("stilt level 1: the bot doesn't win it on seed 1"), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("nothing was saved"), std::string::npos) << err.str();
        EXPECT_TRUE(out.str().empty()) << out.str();
        EXPECT_EQ(content::ReadText(scratch.Levels() / "Level1.json"), stored);
    }
    StiltScratch scratch("check-generate-won");
    std::ofstream(scratch.Levels() / "Level1.json") << stored;
    EXPECT_EQ(Run({"level", "generate", "--game", "stilt", "1", "1"}), 0) << err.str();
    // The generator must give the stored level 1 byte for byte, so a change to what it generates
    // fails here until the stored level is made anew.
    EXPECT_EQ(content::ReadText(scratch.Levels() / "Level1.json").value_or(""), scratch.RealText("StiltLevels/Level1"));
    EXPECT_FALSE(fs::exists(PlayerStore()));
}

}  // namespace
