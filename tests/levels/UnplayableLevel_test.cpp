// A level that can't be built ends the run at once: the command fails and its report says why,
// in both games.
#include "LevelsFixture.h"

#include "framework/Singleton.h"

#include "engine/app/Play.h"

#include "support/ScratchContent.h"

#include <fstream>
#include <sstream>

namespace levelstest {
namespace {

namespace fs = std::filesystem;

// The real content, but with the first level of each game replaced by text.
struct BrokenFirstLevels : ScratchContentFolder {
    explicit BrokenFirstLevels(const std::string& text) : ScratchContentFolder("broken-level") {
        for (const fs::directory_entry& entry : fs::directory_iterator(real))
            if (entry.path().filename() != "resources")
                fs::create_symlink(entry.path(), root / entry.path().filename());
        // The two level folders are real copies, because writing to a level file through a symlink
        // would change the real content. The other entries are never written to, so a link is
        // enough.
        for (const fs::directory_entry& entry : fs::directory_iterator(real / "resources")) {
            const std::string name = entry.path().filename().string();
            if (name == "Levels" || name == "StiltLevels")
                fs::copy(entry.path(), root / "resources" / name, fs::copy_options::recursive);
            else Link(name);
        }
        // Opening the stream truncates the copied file, so the level holds text and nothing else.
        for (const char* level : {"Levels/Level1.json", "StiltLevels/Level1.json"})
            std::ofstream(root / "resources" / level) << text;
    }
};

TEST(UnplayableLevel, EndsTheRunAtOnceWithExitOneAndSaysWhyInTheReport) {
    RegisterAllComponents();
    twinrun::RegisterGames();
    // The first text isn't JSON at all. The second parses but holds nothing except a name, so a
    // syntax error and a level without content must both end the same way.
    for (const char* text : {"{bad", R"({"name":"Level1"})"}) {
        BrokenFirstLevels scratch(text);
        for (const char* game : {"blob", "stilt"}) {
            framework::ResetSingletons();
            app::PlayOptions options;
            options.game = game;
            options.headless = true;
            options.autoplay = true;
            // One preferences file per game, kept inside the scratch folder, so neither game's run
            // reads what the other saved.
            options.prefsFile = (scratch.root / (std::string(game) + ".sqlite")).string();
            std::ostringstream out, err;
            const int code = app::RunHeadless(app::FindGame(game), options, out, err);
            EXPECT_EQ(code, 1) << game << " " << text;
            std::string line, last;
            // The report is taken from the last line of the output; anything printed before it is
            // skipped.
            std::istringstream lines(out.str());
            while (std::getline(lines, line)) last = line;
            // With exceptions turned off, text that doesn't parse gives a value that is no object,
            // so the assertion below can show the whole output.
            const app::ReportJson report = app::ReportJson::parse(last, nullptr, false);
            ASSERT_TRUE(report.is_object()) << game << ": " << out.str();
            EXPECT_LT(report.value("frames", 0), 10) << game << " " << text;
            EXPECT_NE(report.value("failed", "").find("the run can't start"), std::string::npos)
                << game << ": " << last;
        }
        // Done while scratch still exists, since the runs just made kept their preferences files
        // in its folder.
        framework::ResetSingletons();
        app::ClearRunReports();
    }
}

}  // namespace
}  // namespace levelstest
