/*
 * Tests the text format that drives scripted input, in both directions. Parsing turns each line
 * into an event with its frame and source line, or fails with a message that quotes the offending
 * line; frame-time steps are kept apart from events and queried through the player. The write
 * tests send events through the recorder's line writers and parse the text again, expecting exact
 * equality, and the last tests cover file errors and key names.
 */
#include "engine/input/InputScript.h"

#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace engine;
using Kind = InputEvent::Kind;

namespace {

// Reports a parse error but must still return a value, hence EXPECT and an empty script; callers
// check the event count before indexing so that a failed parse doesn't read past the end.
InputScript MustParse(std::string_view text) {
    std::string error;
    auto script = InputScript::Parse(text, &error);
    EXPECT_TRUE(script) << error;
    return script ? std::move(*script) : InputScript{};
}

TEST(InputScriptParse, EveryEventKindWithItsArguments) {
    const InputScript s = MustParse(
        "# a comment line\n"
        "\n"
        "1 down 10 20.5\n"
        "  2   move -3 4   # trailing comment\n"
        "3 up\n"
        "4 hold LEFT\n"
        "5 release left\n"
        "6 tap Home/Canvas/Play Button\n"
        "7 pause\r\n"
        "8 resume\n"
        "9 quit\n");
    const auto& e = s.Events();
    // Eleven lines give nine events, since the comment and the blank line produce none.
    ASSERT_EQ(e.size(), 9u);
    EXPECT_EQ(e[0].frame, 1);
    EXPECT_EQ(e[0].event.kind, Kind::PointerDown);
    EXPECT_EQ(e[0].event.position, Vec2(10, 20.5f));
    EXPECT_EQ(e[0].event.line, 3);
    EXPECT_EQ(e[1].event.kind, Kind::PointerMove);
    EXPECT_EQ(e[1].event.position, Vec2(-3, 4));
    EXPECT_EQ(e[2].event.kind, Kind::PointerUp);
    EXPECT_EQ(e[3].event.kind, Kind::KeyDown);
    // Key names ignore case: LEFT here and left in the release below mean the same key.
    EXPECT_EQ(e[3].event.key, Key::Left);
    EXPECT_EQ(e[4].event.kind, Kind::KeyUp);
    EXPECT_EQ(e[4].event.key, Key::Left);
    EXPECT_EQ(e[5].event.kind, Kind::Tap);
    // The path runs to the end of the line, so it may contain spaces.
    EXPECT_EQ(e[5].text, "Home/Canvas/Play Button");
    // This line ends in a carriage return and newline, which must not turn into an argument of
    // 'pause'.
    EXPECT_EQ(e[6].event.kind, Kind::Pause);
    EXPECT_EQ(e[7].event.kind, Kind::Resume);
    EXPECT_EQ(e[8].event.kind, Kind::Quit);
    EXPECT_EQ(e[8].frame, 9);
}

TEST(InputScriptParse, PressReleasesAtTheStartOfTheNextFrame) {
    const InputScript s = MustParse("5 press space\n6 press space\n");
    const auto& e = s.Events();
    // Each press expands to a key down and a key up, so two lines make four events.
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].frame, 5);
    EXPECT_EQ(e[0].event.kind, Kind::KeyDown);
    // Frame 6: the automatic release of frame 5's press comes before the second press.
    EXPECT_EQ(e[1].frame, 6);
    EXPECT_EQ(e[1].event.kind, Kind::KeyUp);
    EXPECT_EQ(e[2].frame, 6);
    EXPECT_EQ(e[2].event.kind, Kind::KeyDown);
    // The release falls on frame 7, one past the last frame written in the script; a run that ends
    // at 6 would leave the key down.
    EXPECT_EQ(e[3].frame, 7);
    EXPECT_EQ(e[3].event.kind, Kind::KeyUp);
}

TEST(InputScriptParse, EmptyAndCommentOnlyScriptsHaveNoEvents) {
    EXPECT_TRUE(MustParse("").Empty());
    EXPECT_TRUE(MustParse("# nothing\n   \n\t# at all\n").Empty());
}

// Pairs a script with the complete message it must produce; the comparison is exact, so rewording
// an error means editing the table.
struct BadScript {
    const char* text;
    const char* error;
};

class InputScriptErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(InputScriptErrors, NameTheLineItsTextAndTheFault) {
    std::string error;
    EXPECT_FALSE(InputScript::Parse(GetParam().text, &error));
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InputScriptErrors,
    ::testing::Values(
        BadScript{"1 jump", "line 1 \"1 jump\": unknown event 'jump'"},
        BadScript{"# ok\n\nx down 1 2", "line 3 \"x down 1 2\": 'x' is not a frame number"},
        BadScript{"1.5 up", "line 1 \"1.5 up\": '1.5' is not a frame number"},
        BadScript{"0 up", "line 1 \"0 up\": frames are counted from 1"},
        BadScript{"-2 up", "line 1 \"-2 up\": frames are counted from 1"},
        BadScript{"7", "line 1 \"7\": an event is missing after the frame number"},
        BadScript{"1 down 5", "line 1 \"1 down 5\": 'down' needs a position X Y"},
        BadScript{"1 move a 2", "line 1 \"1 move a 2\": 'a 2' is not a position in pixels"},
        BadScript{"1 down 1 2 3", "line 1 \"1 down 1 2 3\": 'down' takes no arguments but got '3'"},
        BadScript{"1 up now # late", "line 1 \"1 up now # late\": 'up' takes no arguments but got 'now'"},
        BadScript{"1 press", "line 1 \"1 press\": 'press' needs a key name"},
        BadScript{"1 hold spacebar", "line 1 \"1 hold spacebar\": unknown key 'spacebar'"},
        BadScript{"1 tap   # no path", "line 1 \"1 tap   # no path\": 'tap' needs a button path SCENE/OBJECT/PATH"},
        BadScript{"5 up\n3 up", "line 2 \"3 up\": frame 3 comes after frame 5; events must be in frame order"},
        BadScript{"1 quit now", "line 1 \"1 quit now\": 'quit' takes no arguments but got 'now'"},
        BadScript{"1 touchdown 10 20", "line 1 \"1 touchdown 10 20\": 'touchdown' needs a position X Y"},
        BadScript{"1 touchup -1 10 20",
                  "line 1 \"1 touchup -1 10 20\": 'touchup' needs a finger number and a position X Y"},
        BadScript{"1 step -0.1", "line 1 \"1 step -0.1\": 'step' needs a frame time in seconds, 0 to 10"},
        BadScript{"1 step 11", "line 1 \"1 step 11\": 'step' needs a frame time in seconds, 0 to 10"},
        BadScript{"1 step", "line 1 \"1 step\": 'step' needs a frame time in seconds, 0 to 10"}),
    CaseIndex());

TEST(InputScriptParse, TouchesAndFrameSteps) {
    const InputScript s = MustParse(
        "2 touchdown 1 10 20\n"
        "3 step 0.025\n"
        "3 touchmove 1 12.5 21\n"
        "6 step 0\n"
        "7 touchup 1 12.5 21\n");
    const auto& e = s.Events();
    // The two step lines aren't events, so five lines give three.
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].event.kind, Kind::TouchDown);
    EXPECT_EQ(e[1].event.kind, Kind::TouchMove);
    EXPECT_EQ(e[2].event.kind, Kind::TouchUp);
    EXPECT_EQ(e[1].event.fingerId, 1);
    EXPECT_EQ(e[1].event.position, Vec2(12.5f, 21));

    InputScriptPlayer player(s);
    EXPECT_FALSE(player.StepAt(1)) << "frames before the first step keep the run's own time";
    // StepAt returns an optional: empty means no step applies yet, which is different from the
    // step of 0 seconds at frame 6.
    EXPECT_FLOAT_EQ(*player.StepAt(3), 0.025f);
    EXPECT_FLOAT_EQ(*player.StepAt(5), 0.025f) << "a step lasts until the next";
    EXPECT_FLOAT_EQ(*player.StepAt(6), 0.f);
}

// What a recorder writes for each applied event reads back as the same event on the same frame.
TEST(InputScriptWrite, EveryEventKindReadsBackAsWritten) {
    // One slot for each event kind in the format; fields that a kind doesn't use keep their
    // defaults and must come back as defaults too.
    std::vector<InputEvent> events(12);
    const auto at = [&](std::size_t i, Kind kind, Vec2 position = {0, 0}, int finger = 0) {
        events[i].kind = kind;
        events[i].position = position;
        events[i].fingerId = finger;
    };
    // 270.00003 is the very next float after 270, about 0.00003 higher, so a writer that rounds to
    // six digits would lose it and fail the comparison.
    at(0, Kind::PointerDown, {270.00003f, 288.f});
    at(1, Kind::PointerMove, {-3.25f, 1e-3f});
    events[2].kind = Kind::PointerUp;
    events[3].kind = Kind::KeyDown, events[3].key = Key::Left;
    events[4].kind = Kind::KeyUp, events[4].key = Key::F1;
    at(5, Kind::TouchDown, {1, 2}, 3);
    at(6, Kind::TouchMove, {1.5f, 2.75f}, 3);
    at(7, Kind::TouchUp, {0.1f, 0.2f}, 3);
    events[8].kind = Kind::Pause;
    events[9].kind = Kind::Resume;
    // Contains spaces, to show that the path is written and read back whole.
    events[10].kind = Kind::Tap, events[10].text = "GameplayJM/Canvas/Tap To Start";
    events[11].kind = Kind::Quit;
    std::string text;
    // Frames start at 1, so event 0 goes on frame 1 and event 11 on frame 12, one event to a
    // frame.
    for (std::size_t i = 0; i < events.size(); ++i) AppendScriptLine(text, static_cast<long long>(i + 1), events[i]);
    // Shares frame 12 with the last event; an earlier frame would break the rule that lines come
    // in frame order.
    AppendStepLine(text, 12, 0.016712f);

    const InputScript s = MustParse(text);
    ASSERT_EQ(s.Events().size(), events.size()) << text;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const ScriptEvent& got = s.Events()[i];
        SCOPED_TRACE(text);
        EXPECT_EQ(got.frame, static_cast<long long>(i + 1));
        EXPECT_EQ(got.event.kind, events[i].kind);
        EXPECT_EQ(got.event.position, events[i].position) << "positions are written exactly";
        EXPECT_EQ(got.event.key, events[i].key);
        EXPECT_EQ(got.event.fingerId, events[i].fingerId);
        // The parser stores the path beside the event, while the writer took it from the event
        // itself, so the two sides name different fields.
        EXPECT_EQ(got.text, events[i].text);
    }
    ASSERT_EQ(s.Steps().size(), 1u);
    EXPECT_EQ(s.Steps()[0].seconds, 0.016712f) << "frame times are written exactly";
}

TEST(InputScriptLoad, NamesTheFileInItsErrors) {
    // The process id keeps test processes that run at the same time from using each other's file.
    const auto file =
        std::filesystem::temp_directory_path() / ("twinrun_input_load_test_" + std::to_string(::getpid()) + ".txt");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load opens it.
    std::ofstream(file) << "1 up\n2 wobble\n";
    std::string error;
    EXPECT_FALSE(InputScript::Load(file, &error));
    EXPECT_EQ(error, "input script " + file.string() + ": line 2 \"2 wobble\": unknown event 'wobble'");

    // With the file gone, the same path now tests the unreadable case, whose message has no line
    // part.
    std::filesystem::remove(file);
    EXPECT_FALSE(InputScript::Load(file, &error));
    EXPECT_EQ(error, "input script " + file.string() + " can't be read");
}

TEST(Keys, NamesRoundTripAndIgnoreCase) {
    // Walks every value up to kKeyCount, so a new key without a name, or with a name that another
    // key already uses, fails here.
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        const Key key = static_cast<Key>(i);
        ASSERT_FALSE(KeyName(key).empty());
        EXPECT_EQ(KeyFromName(KeyName(key)), key);
    }
    EXPECT_EQ(KeyFromName("Space"), Key::Space);
    EXPECT_EQ(KeyFromName("RETURN"), Key::Return);
    EXPECT_EQ(KeyFromName("7"), Key::Digit7);
    EXPECT_EQ(KeyFromName("q"), Key::Q);
    EXPECT_FALSE(KeyFromName(""));
    // The Return key is known only as "return"; there is no alias.
    EXPECT_FALSE(KeyFromName("enter"));
}

}  // namespace
