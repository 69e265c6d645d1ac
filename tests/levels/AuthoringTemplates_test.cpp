// Both generators on authoring templates that lack what the generator needs from them: the
// command names the file, fails, and saves no level.
#include "LevelsFixture.h"

#include "jellomo/tools/GenerateLevels.h"
#include "stiltano/tools/GenerateLevels.h"

#include "engine/core/Content.h"

#include "support/ScratchContent.h"

#include <fstream>
#include <sstream>

namespace levelstest {
namespace {

namespace fs = std::filesystem;

// The real resources, but with resource replaced by text and no stored levels of either game.
struct BrokenTemplate : ScratchContentFolder {
    // Only the top folder holding the resource is copied, for example Authoring for
    // Authoring/Stilt/FinishPart, which keeps the overwrite below away from the real files; the
    // other folders are just linked.
    BrokenTemplate(const std::string& resource, const std::string& text) : ScratchContentFolder("broken-template") {
        const std::string top = resource.substr(0, resource.find('/'));
        for (const fs::directory_entry& entry : fs::directory_iterator(real / "resources")) {
            const std::string name = entry.path().filename().string();
            if (name == top) fs::copy(entry.path(), root / "resources" / name, fs::copy_options::recursive);
            else if (name != "Levels" && name != "StiltLevels") Link(name);
        }
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Clear drops what an earlier case loaded.
        std::ofstream(root / "resources" / (resource + ".json")) << text;
        assets::Resources::Clear();
    }
    // Existence is tested first because is_empty throws for a path that does not exist. A folder
    // that was made but left empty does not count as a save.
    bool SavedAny() const {
        for (const char* folder : {"Levels", "StiltLevels"})
            if (fs::exists(root / "resources" / folder) && !fs::is_empty(root / "resources" / folder)) return true;
        return false;
    }
};

TEST(AuthoringTemplates, WithoutTheComponentTheGeneratorNeedsFailNamingTheFileAndSaveNothing) {
    RegisterAllComponents();
    twinrun::RegisterGames();
    struct Case {
        const char* game;
        const char* resource;
        const char* text;
        const char* named;  // in the error
    };
    // The texts are valid JSON objects, so a case fails for the absent component and not in
    // parsing. Stilt errors name the broken file itself; blob errors name the field of the
    // generator's own file that refers to it, with an index where the field is a list.
    const Case cases[] = {
        {"stilt", "Authoring/Stilt/FinishPart", "{}", "Authoring/Stilt/FinishPart.json"},
        {"stilt", "Authoring/Stilt/RoadPart", R"({"name":"x"})", "Authoring/Stilt/RoadPart.json"},
        {"stilt", "StiltElements/Spinner", R"({"name":"Spinner"})", "StiltElements/Spinner.json"},
        {"stilt", "StiltElements/TallGate", R"({"name":"TallGate"})", "StiltElements/TallGate.json"},
        {"blob", "Authoring/Roads/RoadShort", R"({"name":"x"})", "groupPaths[0]"},
        {"blob", "Authoring/Baby/Baby0", R"({"name":"x"})", "babyPatterns[0]"},
        {"blob", "Authoring/MegaKicker", "{}", "megaKicker"},
    };
    for (const Case& c : cases) {
        // The scratch folder lives for one pass of the loop, so each case breaks a single
        // resource, and the check for saved levels has to run before the pass ends.
        BrokenTemplate scratch(c.resource, c.text);
        std::ostringstream out, err;
        const bool stilt = std::string(c.game) == "stilt";
        const int code =
            stilt ? Stiltano::GenerateStiltLevels(1, 15, 1, out, err) : Jellomo::GenerateLevels(6, 60, 1, out, err);
        EXPECT_EQ(code, 1) << c.resource;
        EXPECT_NE(err.str().find(c.named), std::string::npos) << c.resource << ": " << err.str();
        if (!stilt) {
            EXPECT_NE(err.str().find("Authoring/LevelGenerator.json"), std::string::npos) << err.str();
        }
        EXPECT_TRUE(out.str().empty()) << c.resource;
        EXPECT_FALSE(scratch.SavedAny()) << c.resource;
    }
}

}  // namespace
}  // namespace levelstest
