#pragma once
// A `twinrun` command run in this process with every game registered, a folder of the test's own,
// and the player's store pointed into it (a tool must leave it alone: PlayerStore() stays missing).
#include "support/GameFixture.h"

#include "engine/app/Cli.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

struct ToolCommandTest : testsupport::GameTest {
    // The folder is "<temporary folder>/twinrun-<name>-<process>-<suite>-<test>".
    explicit ToolCommandTest(const std::string& name) : GameTest(name), dir(scratch.Path()) {
        const char* previous = std::getenv("TWINRUN_PREFS");
        keptPrefs = previous ? std::optional<std::string>(previous) : std::nullopt;
        setenv("TWINRUN_PREFS", PlayerStore().c_str(), 1);
    }
    ~ToolCommandTest() override {
        if (keptPrefs) setenv("TWINRUN_PREFS", keptPrefs->c_str(), 1);
        else unsetenv("TWINRUN_PREFS");
    }
    std::filesystem::path PlayerStore() const { return dir / "player.sqlite"; }
    // `twinrun <args>`: the exit code; out and err hold what it wrote.
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), "twinrun");
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        out.str({});
        err.str({});
        return engine::app::RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    }

    std::filesystem::path dir;
    std::optional<std::string> keptPrefs;
    std::ostringstream out, err;
};
