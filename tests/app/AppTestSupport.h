#pragma once
// Runs `twinrun` commands in-process against a fresh preferences file.
#include "support/ScratchStore.h"

#include "engine/app/Cli.h"
#include "engine/app/Games.h"
#include "engine/storage/Json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace apptest {

struct CommandResult {
    int code = -1;
    std::string out;
    std::string err;

    // The last line of standard output.
    std::string LastLine() const {
        // Newlines at the end are dropped first, or the last line would be empty: "a\nb\n" gives
        // "b". Output without a newline is returned whole.
        std::string s = out;
        while (!s.empty() && s.back() == '\n') s.pop_back();
        const auto nl = s.rfind('\n');
        return nl == std::string::npos ? s : s.substr(nl + 1);
    }
    // Expects the report to be the last thing the command printed, on a single line.
    engine::app::ReportJson Report() const { return engine::app::ReportJson::parse(LastLine()); }
};

inline CommandResult RunTwinrun(std::vector<std::string> args) {
    // The program's name takes the first place, as in main, so callers pass only what follows it.
    args.insert(args.begin(), "twinrun");
    std::vector<const char*> argv;
    // These pointers look into the strings of args, which must not change until the command
    // returns.
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    CommandResult r;
    r.code = engine::app::RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// A temporary folder with a preferences file path in it; registered games and reports are
// cleared around each test.
class TempPrefs : public ::testing::Test {
protected:
    void SetUp() override {
        scratch.emplace("app");
        dir = scratch->Path();
        prefs = scratch->Store().string();
        engine::app::ClearGames();
        engine::app::ClearRunReports();
    }
    void TearDown() override {
        engine::app::ClearGames();
        engine::app::ClearRunReports();
        scratch.reset();
    }
    std::string WriteFile(const std::string& name, const std::string& text) const {
        return scratch->WriteFile(name, text);
    }

    std::optional<testsupport::ScratchDir> scratch;
    std::filesystem::path dir;
    std::string prefs;
};

}  // namespace apptest
