// Runs of the real games recorded with --record and replayed with --input: the replay starts from
// what the recording names and ends as the recorded run did.
#include "app/AppTestSupport.h"
#include "support/GameFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using apptest::CommandResult;

// A file that can't be opened reads as empty text, so a missing recording shows up as a failed
// check in the caller.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The parameter is the name of the game under test. Each test gets a scratch folder and prefs
// store of its own, and its commands share nothing but the files in them.
struct Recording : ::testing::TestWithParam<const char*> {
    Recording() { Reset(); }
    ~Recording() override {
        // Reset registers the games again, so the two clearing calls have to follow it.
        Reset();
        engine::app::ClearGames();
        engine::app::ClearRunReports();
    }
    // Static, so that the plain tests below can call it without this fixture.
    static void Reset() {
        testsupport::ResetGameState();
        testsupport::RegisterProgramGames();
    }
    // Each command as its own process would: singletons and resources start afresh.
    CommandResult Run(std::vector<std::string> args) {
        Reset();
        return apptest::RunTwinrun(std::move(args));
    }
    std::string File(const std::string& name) const { return (dir / name).string(); }
    std::string Dump() { return Run({"prefs", "dump", "--prefs", prefs}).out; }

    // Has to stay above dir and prefs: members are initialised in order of declaration, and both
    // read scratch.
    testsupport::ScratchDir scratch{"recording"};
    std::filesystem::path dir = scratch.Path();
    std::string prefs = scratch.Store().string();
};

// The report as a replay must end with it: everything but the seconds a window's run lasted.
engine::app::ReportJson Outcome(engine::app::ReportJson report) {
    // The report was taken by value, so the caller's copy keeps its seconds.
    report.erase("seconds");
    return report;
}

TEST_P(Recording, AReplayStartsFromTheRecordedStoreAndEndsAsRecorded) {
    const std::string game = GetParam();
    // Level 1 won first, so the recorded run plays the stored level 2 with a profile behind it.
    ASSERT_EQ(Run({"play", "--game", game, "--headless", "--autoplay", "--level", "1", "--prefs", prefs}).code, 0);
    const std::string recording = File("run.txt");
    // No --level is given here, so the level 2 expected in the header can only come from the store
    // that the first win left behind.
    const CommandResult recorded = Run({"play", "--game", game, "--headless", "--autoplay", "--seed", "7", "--size",
                                        "360x780", "--prefs", prefs, "--record", recording});
    ASSERT_EQ(recorded.code, 0) << recorded.err;
    const std::string text = ReadFile(recording);
    EXPECT_TRUE(text.starts_with("# twinrun recording\n# game " + game +
                                 "\n# mode headless\n# level 2\n# seed 7\n"
                                 "# size 360x780\n# prefs {"))
        << text.substr(0, 300);
    // The file holds a backslash before each of these quotes: the record is JSON kept as a string
    // inside the prefs object.
    EXPECT_NE(text.find("\\\"level\\\":2"), std::string::npos) << "the stored record the run started from";
    EXPECT_NE(text.find("# result " + recorded.LastLine() + "\n"), std::string::npos) << "the last line is the result";

    // Dumped after the recorded run and before the replay, so a difference found at the end is the
    // replay's doing.
    const std::string storeBefore = Dump();
    // Game, mode, level, seed, size and prefs are all left out: the replay has to take them from
    // the recording's header.
    const CommandResult replayed = Run({"play", "--input", recording, "--verify"});
    EXPECT_EQ(replayed.code, 0) << replayed.err;
    EXPECT_NE(replayed.err.find("--verify: the replay ends as recorded"), std::string::npos) << replayed.err;
    EXPECT_EQ(Outcome(replayed.Report()), Outcome(recorded.Report()));
    EXPECT_EQ(Dump(), storeBefore) << "a replay plays on a store of its own";
}

// Only the header's level changes; the inputs and the result line stay those of level 1, so the
// replay plays level 3 and ends with another report. Exit code 1 means a replay that differs,
// where 2 below means a command that is refused.
TEST_P(Recording, AHandEditedLevelFailsVerifyNamingTheField) {
    const std::string game = GetParam();
    const std::string recording = File("run.txt");
    ASSERT_EQ(Run({"play", "--game", game, "--headless", "--autoplay", "--level", "1", "--prefs", prefs, "--record",
                   recording})
                  .code,
              0);
    std::string text = ReadFile(recording);
    const auto at = text.find("# level 1\n");
    ASSERT_NE(at, std::string::npos);
    // 10 is the length of the replaced line with its line break.
    text.replace(at, 10, "# level 3\n");
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // next command reads it.
    std::ofstream(File("edited.txt")) << text;

    const CommandResult replayed = Run({"play", "--input", File("edited.txt"), "--verify"});
    EXPECT_EQ(replayed.code, 1);
    EXPECT_NE(replayed.err.find("--verify: the replay differs from the recording at "), std::string::npos)
        << replayed.err;
    EXPECT_NE(replayed.err.find(", replayed "), std::string::npos) << "both values shown: " << replayed.err;

    const CommandResult unchecked = Run({"play", "--input", File("edited.txt")});
    EXPECT_EQ(unchecked.code, 0) << "without --verify the replay just plays";
}

// Every float under node as the report's writer wrote it before json::Dump: with all the digits
// of the double holding it (194.00003051757813 where the line now says 194.00003).
void WidenFloats(engine::app::ReportJson& node) {
    // Going through float first matters: 194.00003 parsed as a double is not the float's exact
    // value. Rounding to float finds that float again, and widening it gives 194.00003051757813.
    if (node.is_number_float()) node = static_cast<double>(node.get<float>());
    if (node.is_structured())
        for (auto& child : node) WidenFloats(child);
}

// The first number with a fraction under node, and its dotted path; null when none.
engine::app::ReportJson* FirstFraction(engine::app::ReportJson& node, std::string& path) {
    if (node.is_number_float()) return &node;
    // Arrays are not searched, so the path is made of object keys alone.
    if (!node.is_object()) return nullptr;
    for (auto& [key, value] : node.items()) {
        std::string at = path + "." + key;
        if (auto* found = FirstFraction(value, at)) {
            // The path is written only on success, so a branch without a fraction leaves it as it
            // was.
            path = at;
            return found;
        }
    }
    return nullptr;
}

// Recordings made before the line was written by json::Dump still verify: numbers compare as the
// floats they stand for, and one float off is still told.
TEST_P(Recording, AnOlderResultLineVerifiesAsItsValues) {
    const std::string game = GetParam();
    const std::string recording = File("run.txt");
    // As above: level 1 first, then the recorded run.
    ASSERT_EQ(Run({"play", "--game", game, "--headless", "--autoplay", "--level", "1", "--prefs", prefs}).code, 0);
    ASSERT_EQ(Run({"play", "--game", game, "--headless", "--autoplay", "--prefs", prefs, "--record", recording}).code,
              0);
    const std::string text = ReadFile(recording);
    const auto at = text.find("# result ");
    ASSERT_NE(at, std::string::npos);
    // Skips the 9 characters of the marker and parses to the end of the text, which works only
    // while the result is the last line.
    engine::app::ReportJson result = engine::app::ReportJson::parse(text.substr(at + 9));
    // A copy, taken before the widening and put back after it, so that seconds keeps its recorded
    // value.
    const engine::app::ReportJson seconds = result["seconds"];
    WidenFloats(result);
    result["seconds"] = seconds;
    // The path starts with the game's name because the verify message names the field from the top
    // of the report.
    std::string path = game;
    engine::app::ReportJson* fraction = FirstFraction(result[game], path);
    ASSERT_NE(fraction, nullptr) << "the game's block holds a float";
    // Kept by value, since the loop below overwrites the number that fraction points to inside
    // result.
    const float kept = fraction->get<float>();
    ASSERT_NE(result.dump(), engine::json::Dump(result)) << "the older text is another text";

    struct Case {
        float value;
        int code;
        std::string says;
    };
    // The second value is the very next float up, the smallest change a float can show: after
    // 194.00003051757813 comes about 194.0000458.
    const Case cases[] = {
        {kept, 0, "the replay ends as recorded"},
        {std::nextafter(kept, 1e9f), 1, "the replay differs from the recording at " + path + ": recorded "},
    };
    for (const Case& c : cases) {
        *fraction = static_cast<double>(c.value);
        // Everything before the result line is reused unchanged, so the cases differ in that one
        // number only.
        std::ofstream(File("older.txt")) << text.substr(0, at) << "# result " << result.dump() << '\n';
        const CommandResult replayed = Run({"play", "--input", File("older.txt"), "--verify"});
        EXPECT_EQ(replayed.code, c.code) << replayed.err;
        EXPECT_NE(replayed.err.find(c.says), std::string::npos) << replayed.err;
    }
}

// A game added here needs a block under its own name in the report, with at least one float in an
// object, or the older-line test fails.
INSTANTIATE_TEST_SUITE_P(Games, Recording, ::testing::Values("blob", "stilt"));

TEST(RecordingCommand, VerifyNeedsAFinishedRecording) {
    Recording::Reset();
    const testsupport::ScratchDir scratch("plain");
    const std::string script = scratch.WriteFile("plain.txt", "5 quit\n");
    const CommandResult r = apptest::RunTwinrun({"play", "--headless", "--input", script, "--verify"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--verify needs --input of a finished recording"), std::string::npos) << r.err;
    // No fixture cleans up here. The checks above are all EXPECT, so a failed one still reaches
    // these lines.
    engine::app::ClearGames();
    engine::app::ClearRunReports();
}

TEST(RecordingCommand, AHeaderValueIsReadAsEveryJsonFileIs) {
    Recording::Reset();
    // The process id keeps test processes running at the same time from sharing this file.
    const auto script = std::filesystem::temp_directory_path() / ("twinrun-twice-" + std::to_string(getpid()) + ".txt");
    std::ofstream(script) << "# twinrun recording\n# game blob\n# prefs {\"a\": 1, \"a\": 2}\n5 quit\n";
    const CommandResult r = apptest::RunTwinrun({"play", "--headless", "--input", script.string()});
    EXPECT_EQ(r.code, 2) << "a key twice in one object is refused";
    EXPECT_NE(r.err.find("recording line 3: 'prefs' can't be read"), std::string::npos) << r.err;
    std::filesystem::remove(script);
    engine::app::ClearGames();
    engine::app::ClearRunReports();
}

}  // namespace
