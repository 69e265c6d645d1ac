/*
 * Checks the `prefs` command, which sets, gets, dumps and clears values in a preferences file, by
 * running it in-process and comparing its output and exit codes. Every call opens the store anew,
 * so a value read back has really been through the file. A value's kind is worked out from its
 * text alone, which the first table tests without a store. Exit code 1 means that a key is missing
 * or the store can't be opened, 2 that the command was refused as given.
 */
#include "AppTestSupport.h"
#include "support/CaseNames.h"

#include "engine/app/PrefsCommand.h"

#include <fstream>

using namespace engine::app;
using apptest::RunTwinrun;

namespace {

struct ValueCase {
    const char* text;
    PrefValueKind kind;
};

class PrefValueKinds : public ::testing::TestWithParam<ValueCase> {};

// The kinds are tried from narrow to wide, and text that fits neither number kind stays a string,
// so no input is refused.
TEST_P(PrefValueKinds, IntThenFloatThenString) { EXPECT_EQ(ClassifyPrefValue(GetParam().text), GetParam().kind); }

// 99999999999 is beyond a 32-bit integer and becomes a float. 1e999 is beyond a double as well and
// stays text, as do nan and inf. A number must fill the whole text: a leading space, a trailing
// letter or a hex prefix makes it a string.
INSTANTIATE_TEST_SUITE_P(
    Table, PrefValueKinds,
    ::testing::Values(ValueCase{"5", PrefValueKind::Int}, ValueCase{"-12", PrefValueKind::Int},
                      ValueCase{"0", PrefValueKind::Int}, ValueCase{"1.5", PrefValueKind::Float},
                      ValueCase{"-0.25", PrefValueKind::Float}, ValueCase{"1e3", PrefValueKind::Float},
                      ValueCase{"99999999999", PrefValueKind::Float}, ValueCase{"", PrefValueKind::String},
                      ValueCase{"5x", PrefValueKind::String}, ValueCase{" 5", PrefValueKind::String},
                      ValueCase{"0x10", PrefValueKind::String}, ValueCase{"nan", PrefValueKind::String},
                      ValueCase{"inf", PrefValueKind::String}, ValueCase{"1e999", PrefValueKind::String},
                      ValueCase{"hello", PrefValueKind::String}),
    CaseIndex());

class PrefsCommand : public apptest::TempPrefs {
protected:
    // Puts the file option after the action and its arguments, so every call in a test works on
    // the same scratch store.
    apptest::CommandResult Prefs(std::vector<std::string> args) {
        args.insert(args.begin(), "prefs");
        args.push_back("--prefs");
        args.push_back(prefs);
        return RunTwinrun(std::move(args));
    }
};

TEST_F(PrefsCommand, SetThenGetKeepsEachKind) {
    ASSERT_EQ(Prefs({"set", "k", "5"}).code, 0);
    ASSERT_EQ(Prefs({"set", "volume", "0.1"}).code, 0);
    ASSERT_EQ(Prefs({"set", "name", "two words"}).code, 0);
    ASSERT_EQ(Prefs({"set", "neg", "-7"}).code, 0);

    const auto k = Prefs({"get", "k"});
    EXPECT_EQ(k.code, 0);
    EXPECT_EQ(k.out, "5\n");
    EXPECT_EQ(Prefs({"get", "volume"}).out, "0.1\n");
    EXPECT_EQ(Prefs({"get", "name"}).out, "two words\n");
    EXPECT_EQ(Prefs({"get", "neg"}).out, "-7\n");
    // The dump is sorted by key, not by the order of setting: volume was set second and comes
    // last. Each line holds key, kind and value with tabs between them.
    EXPECT_EQ(Prefs({"dump"}).out, "k\tint\t5\nname\tstring\ttwo words\nneg\tint\t-7\nvolume\tfloat\t0.1\n");
}

// A key has one value whatever its kind; the old integer must not remain beside the new string.
TEST_F(PrefsCommand, SetReplacesAValueOfAnotherKind) {
    Prefs({"set", "k", "5"});
    Prefs({"set", "k", "five"});
    EXPECT_EQ(Prefs({"dump"}).out, "k\tstring\tfive\n");
}

TEST_F(PrefsCommand, GetOfAMissingKeyFailsWithAMessageAndNoOutput) {
    // Puts another key in the store, so the failure is about the key asked for and not about an
    // empty or absent file.
    Prefs({"set", "other", "1"});
    const auto r = Prefs({"get", "missing"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "twinrun: no preference 'missing'\n");
}

TEST_F(PrefsCommand, DumpEscapesTabsAndNewlinesAndHasAJsonForm) {
    Prefs({"set", "multi", "a\tb\nc\\d"});
    Prefs({"set", "coins", "120"});
    Prefs({"set", "speed", "2.5"});
    // The backslash is doubled too; otherwise a value holding a backslash and an n would look the
    // same as one holding a newline.
    EXPECT_EQ(Prefs({"dump"}).out, "coins\tint\t120\nmulti\tstring\ta\\tb\\nc\\\\d\nspeed\tfloat\t2.5\n");
    const auto json = ReportJson::parse(Prefs({"dump", "--json"}).out);
    EXPECT_EQ(json, ReportJson::parse(R"({"coins":120,"multi":"a\tb\nc\\d","speed":2.5})"));
}

// The store takes the raw byte FF without complaint; only the JSON form replaces it, with U+FFFD,
// because JSON text has to be valid UTF-8.
TEST_F(PrefsCommand, TheJsonDumpOfAValueThatIsNotUtf8ReplacesItsBadBytes) {
    ASSERT_EQ(Prefs({"set", "name", "bad \xFF byte"}).code, 0);
    const auto r = Prefs({"dump", "--json"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(ReportJson::parse(r.out), ReportJson::parse("{\"name\":\"bad \xEF\xBF\xBD byte\"}")) << r.out;
}

TEST_F(PrefsCommand, ClearEmptiesTheStore) {
    Prefs({"set", "a", "1"});
    Prefs({"set", "b", "x"});
    EXPECT_EQ(Prefs({"clear"}).code, 0);
    EXPECT_EQ(Prefs({"dump"}).out, "");
    EXPECT_EQ(Prefs({"get", "a"}).code, 1);
}

TEST_F(PrefsCommand, PrefsFileMayComeBeforeTheAction) {
    EXPECT_EQ(RunTwinrun({"prefs", "--prefs", prefs, "set", "early", "3"}).code, 0);
    EXPECT_EQ(Prefs({"get", "early"}).out, "3\n");
}

TEST_F(PrefsCommand, TheEnvironmentNamesTheDefaultFile) {
    const std::string file = (dir / "from-env.sqlite").string();
    // The variable belongs to the whole process, so it is unset straight after the one call that
    // needs it and before any check.
    setenv("TWINRUN_PREFS", file.c_str(), 1);
    const auto set = RunTwinrun({"prefs", "set", "env", "9"});
    unsetenv("TWINRUN_PREFS");
    EXPECT_EQ(set.code, 0);
    EXPECT_TRUE(std::filesystem::exists(file));
    // Reading the value back through an explicit --prefs proves that it went into the file the
    // variable named.
    EXPECT_EQ(RunTwinrun({"prefs", "get", "env", "--prefs", file}).out, "9\n");
}

TEST_F(PrefsCommand, AStoreThatCannotBeOpenedFails) {
    // The file exists and its folder is fine, so the command gets as far as opening it and fails
    // there with 1, not 2.
    const std::string notADatabase = WriteFile("not-a-database", std::string(4096, 'x'));
    const auto r = RunTwinrun({"prefs", "set", "k", "1", "--prefs", notADatabase});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("can't be opened"), std::string::npos) << r.err;
}

TEST_F(PrefsCommand, AStoreInAMissingFolderIsRefused) {
    // An ordinary file stands where the folder should be, so the parent path exists and still
    // isn't a folder.
    const std::string blocker = WriteFile("not-a-folder", "x");
    const auto r = RunTwinrun({"prefs", "set", "k", "1", "--prefs", blocker + "/prefs.sqlite"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--prefs: no folder"), std::string::npos) << r.err;
}

// The three cases are a set without its value, an unknown action and no action at all.
TEST_F(PrefsCommand, UsageErrorsExitTwo) {
    EXPECT_EQ(Prefs({"set", "onlykey"}).code, 2);
    EXPECT_EQ(Prefs({"frobnicate"}).code, 2);
    EXPECT_EQ(RunTwinrun({"prefs"}).code, 2);
}

}  // namespace
