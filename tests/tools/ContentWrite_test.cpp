// `twinrun content write GAME`: each game's hand-made templates written from its tables are the
// stored ones, byte for byte (pictures pixel for pixel), and it writes nothing else.
#include "ToolCommand.h"

#include "support/ScratchContent.h"

#include "engine/assets/Image.h"
#include "engine/core/Content.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ContentWriteTest : ToolCommandTest {
    ContentWriteTest() : ToolCommandTest("content-write") {}
};

// Every file below folder (symbolic links to the real content left out), relative to it.
std::vector<fs::path> FilesBelow(const fs::path& folder) {
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_symlink()) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) files.push_back(fs::relative(it->path(), folder));
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The same text, or for a picture the same pixels (the PNG encoder may pack them differently).
bool SameContent(const fs::path& file, const std::string& made, const std::string& kept) {
    if (file.extension() != ".png") return made == kept;
    auto bytes = [](const std::string& text) {
        return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    const auto a = engine::assets::DecodePng(bytes(made)), b = engine::assets::DecodePng(bytes(kept));
    return a && b && a->width == b->width && a->height == b->height && a->pixels == b->pixels;
}

// Writes game's content into a scratch folder that holds the element templates it reads, and
// compares what it wrote with the stored files; stored lists the files it must write.
void ExpectStoredContent(ContentWriteTest& test, const std::string& game, const std::vector<fs::path>& stored) {
    ScratchContentFolder scratch("content-write-" + game);
    scratch.Link("Elements");
    ASSERT_EQ(test.Run({"content", "write", game}), 0) << test.err.str();
    const std::vector<fs::path> written = FilesBelow(scratch.root / "resources");
    EXPECT_EQ(written, stored);
    for (const fs::path& file : written) {
        const auto made = engine::content::ReadText(scratch.root / "resources" / file);
        const auto kept = engine::content::ReadText(scratch.real / "resources" / file);
        ASSERT_TRUE(made && kept) << file;
        EXPECT_TRUE(SameContent(file, *made, *kept))
            << file.string() << " differs from what 'twinrun content write " << game << "' writes; run it again";
    }
}

// The hand-made levels 1 to 5 and their parts, and the level generator's templates.
TEST_F(ContentWriteTest, BlobWritesTheStoredHandMadeLevelsAndAuthoringTemplates) {
    const fs::path resources = engine::content::Root() / "resources";
    std::vector<fs::path> stored = {"FinishLine.json", "Parts/AirLine.json", "Parts/FinishLinePlus.json",
                                    "Scenery/Backdrop.json", "Scenery/Roadside.json"};
    for (int n = 1; n <= 5; ++n) stored.push_back("Levels/Level" + std::to_string(n) + ".json");
    for (const fs::path& file : FilesBelow(resources / "Authoring"))
        if (*file.begin() != "Stilt") stored.push_back("Authoring" / file);
    std::sort(stored.begin(), stored.end());
    ASSERT_GE(stored.size(), 40u);
    ExpectStoredContent(*this, "blob", stored);
}

// The stilt game's element templates, runner bodies and their shop previews.
TEST_F(ContentWriteTest, StiltWritesTheStoredElementTemplatesSkinsAndPreviews) {
    const fs::path resources = engine::content::Root() / "resources";
    std::vector<fs::path> stored;
    for (const char* folder : {"StiltElements", "Skins"})
        for (const fs::path& file : FilesBelow(resources / folder)) stored.push_back(folder / file);
    std::sort(stored.begin(), stored.end());
    ASSERT_EQ(stored.size(), 18u);
    ExpectStoredContent(*this, "stilt", stored);
}

TEST_F(ContentWriteTest, RefusesAGameWithoutWriter) {
    EXPECT_EQ(Run({"content", "write", "chess"}), 2);
    EXPECT_NE(err.str().find("'content write chess' is not available"), std::string::npos) << err.str();
}

}  // namespace
