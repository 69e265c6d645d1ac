/*
 * Runs the `play` command, and once each the neighbouring `prefs`, `level inspect` and `demo`,
 * in-process against a tiny test game, and checks exit codes, the JSON report line and the error
 * text. The game's scene holds one Recorder, which writes what happens to it into the shared gRun;
 * tests read gRun after the command returns. The fixture must empty gRun and register the game
 * before each test, since both are global. Exit code 2 stands for a run refused before it starts,
 * 1 for a run that finished with something failed. The tests near the end start a Session
 * directly, to step frames by hand and look at state the command line doesn't show.
 */
#include "AppTestSupport.h"
#include "support/CaseNames.h"

#include "engine/app/Games.h"
#include "engine/app/Session.h"
#include "engine/audio/Audio.h"
#include "engine/core/JsonWrite.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"

using namespace engine;
using namespace engine::app;
using apptest::RunTwinrun;

namespace {

// What a run leaves behind once its world is gone. Entries pile up over several runs in one test,
// so an index into draws is the number of the run.
struct RunLog {
    std::vector<float> draws;
    std::vector<std::string> notices;
    // Stays -1 when quit was never raised, which also tells a refused run from one that ended on
    // frame 0.
    long long quitFrame = -1;
};
// Global because the Recorder is created inside the command's own world, which the tests never get
// hold of.
RunLog gRun;

// Each run creates one of these, so a run that starts adds exactly one draw; an empty draws list
// proves that no scene was started.
struct Recorder : Component {
    TWINRUN_COMPONENT("Test.AppRecorder")
public:
    void OnStart() override {
        // Drawn in OnStart, so the value depends on the run's seed and not on how many frames
        // follow.
        gRun.draws.push_back(Random::Value());
        // The log tests search for this text; it is at info level so that `--log-level warn` drops
        // it.
        log::Info("recorder started");
    }
    void OnPause(bool paused) override { gRun.notices.push_back(paused ? "pause" : "resume"); }
    void OnQuit() override { gRun.quitFrame = Time::FrameCount(); }
};

// A game whose boot scene holds one recorder; levels above 3 are refused.
GameEntry TestGame(std::string name = "test") {
    return {std::move(name), "TestBoot", [](World& world, const PlayOptions& options, std::string* error) {
                // A run without a level passes. Returning false with the error filled in refuses
                // the whole run: level 9 gives exit code 2 and this message.
                if (options.level && *options.level > 3) {
                    *error = "level " + std::to_string(*options.level) + " doesn't exist";
                    return false;
                }
                // The first function says which scene names this source answers for, the second
                // fills the scene. Both capture nothing, so they don't depend on the setup call's
                // arguments staying alive.
                world.SetSceneSource({[](std::string_view scene) { return scene == "TestBoot"; },
                                      [](World& w, Scene&) {
                                          w.CreateObject("recorder")->AddComponent<Recorder>();
                                          return true;
                                      }});
                return true;
            }};
}

// Tests that call ClearGames or RegisterGame themselves start from one registered game, "test".
class HeadlessRun : public apptest::TempPrefs {
protected:
    void SetUp() override {
        TempPrefs::SetUp();
        // Without this, draws and quitFrame of an earlier test in the same process would leak in,
        // and the checks that nothing ran would fail.
        gRun = {};
        RegisterGame(TestGame());
    }
    // Passes the scratch preferences file first, so no run made through here touches the user's
    // own store. The given arguments come after it.
    apptest::CommandResult Play(std::vector<std::string> args) {
        std::vector<std::string> all = {"play", "--headless", "--prefs", prefs};
        all.insert(all.end(), args.begin(), args.end());
        return RunTwinrun(std::move(all));
    }
};

TEST_F(HeadlessRun, RunsTheFramesAskedForThenRaisesQuitAndReports) {
    const auto r = Play({"--frames", "10"});
    ASSERT_EQ(r.code, 0) << r.err;
    const ReportJson report = r.Report();
    EXPECT_EQ(report["frames"], 10);
    // Headless time moves by a fixed 1/60 s per frame whatever the real time taken, so 10 frames
    // are exactly 10/60 s.
    EXPECT_DOUBLE_EQ(report["seconds"].get<double>(), 10.0 / 60.0);
    EXPECT_EQ(report["scenes"], ReportJson::parse(R"(["TestBoot"])"));
    // Quit comes while the frame counter still shows the last frame run, not one beyond it.
    EXPECT_EQ(gRun.quitFrame, 10);
    // One line only: the JSON.
    EXPECT_EQ(r.out, r.LastLine() + "\n");
}

TEST_F(HeadlessRun, ReportKeysComeInAFixedOrderWithGameBlocksAfter) {
    AddRunReport("blob", [](World&) { return ReportJson{{"state", "Play"}, {"distance", 12.5}}; });
    // A block that returns null is left out of the report altogether, so "absent" isn't among the
    // keys below.
    AddRunReport("absent", [](World&) { return ReportJson(); });
    const ReportJson report = Play({"--frames", "2", "--seed", "4"}).Report();
    std::vector<std::string> keys;
    for (const auto& item : report.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"frames", "seconds", "scenes", "seed", "blob"}));
    // Compares text, not values, so the order inside the block counts too: "state" stays ahead of
    // "distance" as the game wrote them, where sorting would swap them.
    EXPECT_EQ(report["blob"].dump(), R"({"state":"Play","distance":12.5})");
    EXPECT_EQ(report["seed"], 4);
}

// The line is the engine's JSON writer's: a float at its shortest (never 194.00003051757813), and
// only UTF-8 in its texts.
TEST_F(HeadlessRun, TheLineWritesFloatsShortestAndTextsAsUtf8) {
    // The byte FF can't occur in UTF-8. It comes out as EF BF BD, the encoding of the replacement
    // character U+FFFD, so the line stays parseable.
    AddRunReport("blob", [](World&) { return ReportJson{{"distance", 194.00003f}, {"name", "bad \xFF"}}; });
    const auto r = Play({"--frames", "2"});
    EXPECT_TRUE(r.LastLine().ends_with("\"blob\":{\"distance\":194.00003,\"name\":\"bad \xEF\xBF\xBD\"}}"))
        << r.LastLine();
}

// One row of the table: the option's text as typed and the number of frames it must give.
struct SecondsCase {
    const char* seconds;
    long long frames;
};

class SecondsToFrames : public HeadlessRun, public ::testing::WithParamInterface<SecondsCase> {};

TEST_P(SecondsToFrames, RoundSecondsTimesSixty) {
    const auto r = Play({"--seconds", GetParam().seconds});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.Report()["frames"], GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(Table, SecondsToFrames,
                         ::testing::Values(SecondsCase{"0.5", 30}, SecondsCase{"1", 60}, SecondsCase{"0.01", 1},
                                           SecondsCase{"0.125", 8}),
                         CaseIndex());

TEST_F(HeadlessRun, WithoutFramesOrSecondsRunsTheDefaultBound) {
    EXPECT_EQ(Play({}).Report()["frames"], kDefaultFrames);
}

// The runs fill draws in order: 0 and 1 with seed 7, 2 with seed 8, 3 without a seed, 4 with the
// default seed given by hand. Equal draws for 3 and 4 show that leaving the seed out is the same
// as naming the default, not a random one.
TEST_F(HeadlessRun, TheSeedReproducesTheRun) {
    Play({"--frames", "3", "--seed", "7"});
    Play({"--frames", "3", "--seed", "7"});
    Play({"--frames", "3", "--seed", "8"});
    const auto unseeded = Play({"--frames", "3"});
    Play({"--frames", "3", "--seed", std::to_string(kDefaultHeadlessSeed)});
    // Must be an ASSERT: the indexing below would read out of bounds if a run had been refused.
    ASSERT_EQ(gRun.draws.size(), 5u);
    EXPECT_EQ(gRun.draws[0], gRun.draws[1]);
    EXPECT_NE(gRun.draws[0], gRun.draws[2]);
    EXPECT_EQ(gRun.draws[3], gRun.draws[4]);
    EXPECT_EQ(unseeded.Report()["seed"], kDefaultHeadlessSeed);
}

TEST_F(HeadlessRun, WithoutGameTheFirstRegisteredPlays) {
    RegisterGame(TestGame("second"));
    const auto r = RunTwinrun({"play", "--headless", "--frames", "2", "--prefs", prefs});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.Report()["scenes"], ReportJson::parse(R"(["TestBoot"])"));
}

TEST_F(HeadlessRun, WithNoGameRegisteredTheBootSceneFromContentLoads) {
    // Takes away the game the fixture registered, so the scene loaded is "Boot" and not the test
    // game's "TestBoot".
    ClearGames();
    const auto r = RunTwinrun({"play", "--headless", "--frames", "2", "--prefs", prefs});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.Report()["scenes"], ReportJson::parse(R"(["Boot"])"));
}

TEST_F(HeadlessRun, AnInputScriptCanPauseResumeAndQuit) {
    // Each line is a frame number and an event; lines starting with # are skipped.
    const std::string script = WriteFile("quit.txt", "# pause a bit, then quit\n3 pause\n4 resume\n5 quit\n");
    const auto r = Play({"--frames", "100", "--input", script});
    ASSERT_EQ(r.code, 0) << r.err;
    // The scripted quit on frame 5 cuts the 100 frames short, and that still counts as a success
    // with a full report.
    EXPECT_EQ(r.Report()["frames"], 5);
    EXPECT_EQ(gRun.quitFrame, 5);
    EXPECT_EQ(gRun.notices, (std::vector<std::string>{"pause", "resume"}));
}

TEST_F(HeadlessRun, ABadScriptIsRefusedBeforeTheRunStarts) {
    const std::string script = WriteFile("bad.txt", "1 down 10 10\n2 jump\n");
    const auto r = Play({"--frames", "10", "--input", script});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("line 2 \"2 jump\": unknown event 'jump'"), std::string::npos) << r.err;
    EXPECT_TRUE(gRun.draws.empty());
    EXPECT_EQ(gRun.quitFrame, -1);
}

// The path names no object in the scene, which can only be found out while running. So the run
// goes on to its last frame and reports, and the exit code is 1 instead of the 2 of a refusal.
TEST_F(HeadlessRun, AFailedTapStillReportsButExitsOne) {
    const std::string script = WriteFile("tap.txt", "2 tap Home/Canvas/Nothing\n");
    const auto r = Play({"--frames", "3", "--input", script});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.Report()["frames"], 3);
}

// The arguments are added to those of Play; message is a piece that must occur in the error text,
// not the whole of it.
struct RefusedCase {
    std::vector<std::string> args;
    const char* message;
};

class RefusedRun : public HeadlessRun, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedRun, ExitsTwoWithAShortMessageAndRunsNothing) {
    const auto r = Play(GetParam().args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    // Holds the message to a short length even for the level of 300 digits, so a bad value can't
    // be echoed back in full.
    EXPECT_LT(r.err.size(), 200u) << r.err;
    EXPECT_TRUE(gRun.draws.empty());
}

// Several rows sit on an edge. 9223372036854775808 is one more than a signed 64-bit integer holds,
// while 9223372036854775807 still fits and is refused for its size. 0.001 s is 0.06 frames, which
// rounds to 0 and so falls below the minimum of 1. 4097x4096 is one column more than 4096x4096 and
// already too large to capture. /tmp exists but is a folder, so it can't be the picture's file.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedRun,
    ::testing::Values(RefusedCase{{"--frames", "5", "--seconds", "1"}, "excludes"},
                      RefusedCase{{"--frames", "0"}, "--frames"},
                      RefusedCase{{"--game", "nope"}, "unknown game 'nope' (games: test)"},
                      RefusedCase{{"--level", "9"}, "level 9 doesn't exist"},
                      RefusedCase{{"--size", "540by960"}, "expected WxH"},
                      RefusedCase{{"--log-level", "loud"}, "--log-level"},
                      RefusedCase{{"--input", "/nonexistent/script.txt"}, "--input"},
                      RefusedCase{{"--frames", "-1"}, "--frames: expected a whole number from 1 to"},
                      RefusedCase{{"--frames", "9223372036854775808"}, "--frames: expected a whole number"},
                      RefusedCase{{"--frames", "9223372036854775807"}, "--frames: expected a whole number"},
                      RefusedCase{{"--seconds", "nan"}, "--seconds: expected seconds giving 1 to"},
                      RefusedCase{{"--seconds", "inf"}, "--seconds"}, RefusedCase{{"--seconds", "1e20"}, "--seconds"},
                      RefusedCase{{"--seconds", "0.001"}, "--seconds"}, RefusedCase{{"--seconds", "-1"}, "--seconds"},
                      RefusedCase{{"--level", "0"}, "--level: expected a whole number from 1 to"},
                      RefusedCase{{"--level", std::string(300, '9')}, "--level"},
                      RefusedCase{{"--size", "16384x16384", "--screenshot", "big.png"}, "too large to capture"},
                      RefusedCase{{"--size", "4097x4096", "--screenshot", "big.png"}, "too large to capture"},
                      RefusedCase{{"--screenshot", "/nonexistent/x.png"}, "--screenshot: no folder /nonexistent"},
                      RefusedCase{{"--screenshot", "/tmp"}, "--screenshot: expected a file"}),
    CaseIndex());

// A run that names a file in a missing folder is refused and creates no folder.
TEST_F(HeadlessRun, MissingFoldersAreRefusedNotCreated) {
    const auto missing = dir / "missing";
    for (const std::string option : {"--prefs", "--screenshot"}) {
        // Calls RunTwinrun itself because Play would already give a --prefs of its own. The path
        // lies two missing folders deep, so creating only the nearest parent would be caught as
        // well.
        const auto r = RunTwinrun({"play", "--headless", "--frames", "1", option, (missing / "deeper" / "f").string()});
        EXPECT_EQ(r.code, 2) << option;
        EXPECT_NE(r.err.find(option + ": no folder"), std::string::npos) << r.err;
    }
    const auto prefsCommand = RunTwinrun({"prefs", "--prefs", (missing / "p.sqlite").string(), "dump"});
    EXPECT_EQ(prefsCommand.code, 2);
    // Looking at the topmost missing folder is enough, since nothing below it can exist without
    // it.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// /dev/full opens like a file, but each write to it fails for lack of space. The path therefore
// passes the checks made before the run and fails only when the picture is written, which leaves
// the report intact with a "screenshot" entry and exit code 1.
TEST_F(HeadlessRun, AScreenshotThatCannotBeWrittenFailsTheRunAndSaysSo) {
    const auto r = Play({"--frames", "2", "--size", "32x32", "--screenshot", "/dev/full"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("the screenshot couldn't be written to /dev/full"), std::string::npos) << r.err;
    EXPECT_EQ(r.Report()["screenshot"], "not written");
    EXPECT_EQ(r.Report()["frames"], 2);
}

TEST_F(HeadlessRun, AGameNotYetRegisteredIsNotAvailable) {
    ClearGames();
    const auto r = Play({"--game", "blob"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "twinrun: game 'blob' is not available yet\n");
}

// RunTwinrun gives the command string streams for its output, so the report lands in r.out. Log
// lines bypass those streams and go to the process's real standard error, which is why it is
// captured here.
TEST_F(HeadlessRun, LogLinesGoToStandardErrorNotStandardOutput) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const auto r = Play({"--frames", "3"});
    const std::string stdoutText = ::testing::internal::GetCapturedStdout();
    const std::string stderrText = ::testing::internal::GetCapturedStderr();
    // Checked only after both captures have ended; an ASSERT that returned earlier would leave the
    // capture on for later tests.
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(stdoutText, "");
    EXPECT_NE(stderrText.find("recorder started"), std::string::npos) << stderrText;
}

// One capture spans both runs, so the warn run has to come first: once the info run has logged the
// line, its absence couldn't be checked.
TEST_F(HeadlessRun, LogLevelDropsLinesBelowIt) {
    LogCapture log;
    Play({"--frames", "3", "--log-level", "warn"});
    EXPECT_FALSE(log.ContainsText("recorder started"));
    Play({"--frames", "3", "--log-level", "info"});
    EXPECT_TRUE(log.ContainsText("recorder started"));
}

TEST_F(HeadlessRun, LevelInspectAndDemoWaitForTheirWork) {
    // The demo and the level inspector are global hooks that the fixture doesn't reset, so the
    // test empties them itself.
    ClearDemo();
    SetLevelInspector(nullptr);
    const auto inspect = RunTwinrun({"level", "inspect", "blob", "Levels/Level1"});
    EXPECT_EQ(inspect.code, 2);
    EXPECT_EQ(inspect.err, "twinrun: 'level inspect' is not available yet\n");
    const auto demo = RunTwinrun({"demo", "--headless"});
    EXPECT_EQ(demo.code, 2);
    EXPECT_EQ(demo.err, "twinrun: 'demo' is not available yet\n");
}

TEST_F(HeadlessRun, RegisteredLevelInspectAndDemoRun) {
    // The command passes on the two names as typed and returns this function's result as its exit
    // code.
    SetLevelInspector([](std::string_view game, std::string_view resource, std::ostream& out, std::ostream&) {
        out << json::Dump(ReportJson{{"game", game}, {"resource", resource}}) << '\n';
        return 0;
    });
    SetDemo(TestGame("demo"));
    const auto inspect = RunTwinrun({"level", "inspect", "stilt", "Levels/Level2"});
    const auto demo = RunTwinrun({"demo", "--headless", "--frames", "4", "--prefs", prefs});
    // Both hooks are removed before the checks, so a failing ASSERT can't leave them behind for
    // other tests.
    SetLevelInspector(nullptr);
    ClearDemo();
    EXPECT_EQ(inspect.code, 0);
    EXPECT_EQ(inspect.out, "{\"game\":\"stilt\",\"resource\":\"Levels/Level2\"}\n");
    ASSERT_EQ(demo.code, 0) << demo.err;
    EXPECT_EQ(demo.Report()["frames"], 4);
    EXPECT_EQ(gRun.quitFrame, 4);
}

// Width and height from a PNG file's header; {0, 0} when it isn't one.
std::pair<int, int> PngSize(const std::filesystem::path& file) {
    // Only the first 24 bytes are needed: an 8-byte signature, the first chunk's length and type
    // with 4 bytes each, then width at 16 and height at 20. A shorter file makes the read fail and
    // gives {0, 0}.
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (!in || header[1] != 'P' || header[2] != 'N' || header[3] != 'G') return {0, 0};
    // PNG stores numbers with the highest byte first: the bytes 0, 0, 0, 64 give 64.
    auto be32 = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
    return {be32(16), be32(20)};
}

TEST_F(HeadlessRun, ScreenshotIsThePictureOfTheLastFrameAtTheScreenSize) {
    const auto file = dir / "last.png";
    const auto r = Play({"--frames", "2", "--size", "64x48", "--screenshot", file.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.Report()["frames"], 2);
    // The report has a "screenshot" entry when writing failed; a picture that was written goes
    // unmentioned.
    EXPECT_FALSE(r.Report().contains("screenshot"));
    EXPECT_EQ(PngSize(file), std::make_pair(64, 48));
}

// Either case of x separates the two numbers. Both must be there, above zero and within a limit
// that 99999 exceeds, and nothing may follow them, so "10x10x10" is refused.
TEST(ScreenSizes, ParseWidthByHeight) {
    EXPECT_EQ(ParseScreenSize("540x960")->width, 540);
    EXPECT_EQ(ParseScreenSize("540x960")->height, 960);
    EXPECT_EQ(ParseScreenSize("1920X1080")->width, 1920);
    for (const char* bad : {"", "540", "x960", "540x", "0x10", "-5x10", "10x10x10", "abcxdef", "99999x10"})
        EXPECT_FALSE(ParseScreenSize(bad)) << bad;
}

}  // namespace

namespace {

// A game without a bot refuses --autoplay before anything runs; one with a bot plays.
TEST_F(HeadlessRun, AutoplayNeedsAGameWithABot) {
    const auto refused = Play({"--game", "test", "--autoplay", "--frames", "3"});
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.err, "twinrun: --autoplay: the test game has no bot to play it\n");
    EXPECT_EQ(refused.out, "");
    EXPECT_TRUE(gRun.draws.empty());

    // Registers the name "test" a second time; the later entry has to win over the fixture's for
    // the second run to be accepted.
    GameEntry withBot = TestGame();
    withBot.hasBot = true;
    RegisterGame(std::move(withBot));
    const auto played = Play({"--game", "test", "--autoplay", "--frames", "3"});
    EXPECT_EQ(played.code, 0) << played.err;
    EXPECT_EQ(played.Report()["frames"], 3);
}

}  // namespace

namespace {

// Whether a self-playing run ends with its game, and whether a run is bounded, follow the back end:
// the browser page reads the final report like a headless run, a desktop window stays open.
struct BackendCase {
    const char* name;
    Backend backend;
    bool selfPlayEndsRun;
    // Whether the session reports itself done within kAutoplayFrames frames.
    bool bounded;
};

class BackendRun : public HeadlessRun, public ::testing::WithParamInterface<BackendCase> {};

// Starts the Session without the command line, whose check for a bot would refuse this game. The
// back end alone decides the outcome, as the options are the same in each case.
TEST_P(BackendRun, SelfPlayEndAndFrameBoundFollowTheBackEnd) {
    const BackendCase& c = GetParam();
    PlayOptions options;
    options.prefsFile = prefs;
    options.autoplay = true;
    std::string error;
    auto session = Session::Start(FindGame("test"), options, c.backend, &error);
    ASSERT_TRUE(session) << error;
    EXPECT_EQ(platform::SelfPlayEndsRun(), c.selfPlayEndsRun);
    EXPECT_EQ(platform::CurrentRunMode(),
              c.backend == Backend::Headless ? platform::RunMode::Headless : platform::RunMode::Window);
    // The count keeps the loop finite for the window, whose session never becomes done. A bounded
    // session must be done by the time the count is used up.
    for (long long i = 0; i < kAutoplayFrames && !session->Done(); ++i) session->RunFrame(1 / 60.f);
    EXPECT_EQ(session->Done(), c.bounded);
    session.reset();
    // Ending the session has to put the global flag back to true; the window case had set it to
    // false, and later runs would inherit that.
    EXPECT_TRUE(platform::SelfPlayEndsRun());
}

INSTANTIATE_TEST_SUITE_P(Table, BackendRun,
                         ::testing::Values(BackendCase{"Headless", Backend::Headless, true, true},
                                           BackendCase{"Browser", Backend::Browser, true, true},
                                           BackendCase{"Window", Backend::Window, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window pauses the session while it is minimised or unfocused.
TEST_F(HeadlessRun, APausedSessionDrawsOnButNoTimePassesAndTheAudioHolds) {
    PlayOptions options;
    options.headless = true;
    options.prefsFile = prefs;
    std::string error;
    auto session = Session::Start(FindGame("test"), options, Backend::Headless, &error);
    ASSERT_NE(session, nullptr) << error;
    // A reference to the live clock, so the values to compare with are copied out below. It is
    // valid only until the session is reset.
    const Clock& clock = session->GetWorld().GetClock();
    for (int i = 0; i < 3; ++i) session->RunFrame(1 / 60.f);
    const double time = clock.time, real = clock.realTime;
    session->SetPaused(true);
    EXPECT_TRUE(Audio::Paused());
    for (int i = 0; i < 30; ++i) session->RunFrame(1 / 60.f);
    // 3 frames before the pause and 30 during it.
    EXPECT_EQ(session->Frames(), 33);  // frames still run (and draw)
    // Compared for exact equality: a paused frame must add nothing at all, not merely little.
    EXPECT_EQ(clock.time, time);
    EXPECT_EQ(clock.realTime, real);
    session->SetPaused(false);
    EXPECT_FALSE(Audio::Paused());
    session->RunFrame(1 / 60.f);
    EXPECT_GT(clock.time, time);
    // Paused again on purpose, so that the session is destroyed while it still holds the audio.
    session->SetPaused(true);
    session.reset();
    EXPECT_FALSE(Audio::Paused());  // a finished run leaves the audio going
}

}  // namespace
