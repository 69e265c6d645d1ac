#pragma once
// A headless run of a registered game through the command's own loop, with a preferences file and
// input script of the test's own, and the report line it ends with.
#include "support/ScratchStore.h"

#include "framework/Singleton.h"

#include "engine/app/Games.h"
#include "engine/app/Play.h"
#include "engine/assets/Resources.h"
#include "engine/storage/Json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A straight road with three gems, then the finish corridor the game appends.
inline constexpr const char* kShortBlobLevel = R"({"name": "Short", "components": [{"type": "Level"}], "children": [
  {"name": "Road", "components": [
     {"type": "RoadCreator.GroupPath", "points": [[0, 0, 0], [0, 0, 40]]},
     {"type": "MeshRenderer"}],
   "children": [
     {"name": "Gem0", "prefab": "Elements/CoinElement"},
     {"name": "Gem1", "prefab": "Elements/CoinElement"},
     {"name": "Gem2", "prefab": "Elements/CoinElement"}]}]})";

struct HeadlessGameRun : ::testing::Test {
    explicit HeadlessGameRun(std::string game = "blob") {
        framework::ResetSingletons();
        engine::assets::Resources::Clear();
        options.game = std::move(game);
        options.headless = true;
        options.prefsFile = scratch.Store().string();
    }
    ~HeadlessGameRun() override {
        framework::ResetSingletons();
        engine::assets::Resources::Clear();
        engine::app::ClearRunReports();
    }

    // Plays the template tree in place of the resource at path for this test.
    static void ReplaceResource(const std::string& path, const std::string& json) {
        ASSERT_NE(engine::assets::Resources::LoadPrefab(path), nullptr) << path;
        engine::assets::Resources::Replace(path, engine::JsonNode::parse(json));
    }
    void Script(const std::string& lines) {
        options.inputFile = (dir / "input.txt").string();
        std::ofstream(options.inputFile) << lines;
    }
    // Runs to the end; the last line of standard output, parsed. log gets everything printed.
    engine::app::ReportJson Run(std::string* log = nullptr) {
        std::ostringstream out, err;
        const int code = engine::app::RunHeadless(engine::app::FindGame(options.game), options, out, err);
        EXPECT_EQ(code, 0) << err.str();
        if (log) *log = out.str() + err.str();
        std::string line, last;
        std::istringstream lines(out.str());
        while (std::getline(lines, line))
            if (!line.empty()) last = line;
        return engine::app::ReportJson::parse(last);
    }

    testsupport::ScratchDir scratch{"run"};
    std::filesystem::path dir = scratch.Path();
    engine::app::PlayOptions options;
};
