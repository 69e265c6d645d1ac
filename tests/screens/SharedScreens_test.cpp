// The screens both games share are one template each, instanced by each game's scene: every
// scene still builds the tree it built as a file of its own (names, headers, components, settings
// and where each reference points), pinned as a digest of that tree. A deliberate change to one of
// these screens pins the digest the failure prints.
#include "Fixture.h"

#include "engine/assets/Builder.h"
#include "engine/assets/JsonFile.h"
#include "engine/assets/Writer.h"
#include "engine/core/Content.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace sctest {
namespace {

// Root name and child names down to object.
std::string PathOf(const SceneObject& object) {
    std::string path = object.Name();
    for (const Transform* t = object.GetTransform().Parent(); t; t = t->Parent()) path = t->Owner().Name() + "/" + path;
    return path;
}

// The scene's roots, built into scratch without notices.
std::vector<SceneObject*> BuildRoots(World& scratch, std::string_view scene) {
    const std::string file = content::SceneFile(scene).string();
    const std::optional<JsonNode> tree = assets::ReadJsonFile(file);
    EXPECT_TRUE(tree && assets::CheckSceneTree(*tree, file)) << scene;
    if (!tree) return {};
    assets::Builder builder(scratch);
    assets::Builder::File& source = builder.AddFile(file);
    for (const JsonNode& node : *tree)
        if (SceneObject* root = builder.Build(node, nullptr, source)) source.roots.push_back(root);
    builder.FinishWithoutNotices();
    return source.roots;
}

// Each root written in full, references to other roots named by their path (and component type).
std::string BuiltTree(std::string_view scene) {
    World scratch;
    std::string text;
    for (SceneObject* root : BuildRoots(scratch, scene)) {
        std::vector<Handle> externals;
        text += assets::Writer(*root,
                               {.externals = &externals, .rootAsInstance = false, .savingAs = {}, .instances = false})
                    .Write()
                    .dump();
        for (Handle h : externals) {
            const Object* target = handles::Resolve(h);
            if (const auto* object = dynamic_cast<const SceneObject*>(target)) text += "\n-> " + PathOf(*object);
            else if (const auto* c = dynamic_cast<const Component*>(target))
                text += fmt::format("\n-> {} {}", PathOf(c->Owner()), c->TypeName());
            else text += "\n-> null";
        }
        text += '\n';
    }
    return text;
}

std::uint64_t Digest(std::string_view text) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

struct SharedScreensTest : ScreensFixture {};

TEST_F(SharedScreensTest, EachGamesSceneBuildsTheTreeItBuiltBefore) {
    const std::pair<const char*, std::uint64_t> pinned[] = {
        {"RewardSkinJM", 3043089196678804909ull}, {"RewardSkin", 2803778328440683962ull},
        {"ResultJM", 9462212357707310384ull},     {"Result", 598530480377568610ull},
        {"ShopJM", 16663679093140508458ull},      {"Shop", 16588589307858684131ull},
    };
    for (const auto& [scene, digest] : pinned) {
        LogCapture log;
        const std::string tree = BuiltTree(scene);
        EXPECT_GT(tree.size(), 1000u) << scene;
        EXPECT_EQ(Digest(tree), digest) << scene << ":\n" << tree.substr(0, 400);
        for (const LogLine& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << scene << ": " << line.text;
    }
}

TEST_F(SharedScreensTest, BothGamesCanvasesAreInstancesOfOneScreen) {
    for (const auto& [blob, stilt, screen] :
         {std::tuple{"RewardSkinJM", "RewardSkin", "Screens/RewardSkin"},
          std::tuple{"ResultJM", "Result", "Screens/Result"}, std::tuple{"ShopJM", "Shop", "Screens/Shop"}})
        for (const char* scene : {blob, stilt}) {
            World scratch;
            const std::vector<SceneObject*> roots = BuildRoots(scratch, scene);
            const auto canvas = std::ranges::find(roots, std::string("Canvas"), &SceneObject::Name);
            ASSERT_NE(canvas, roots.end()) << scene;
            EXPECT_EQ((*canvas)->TemplatePath(), screen) << scene;
        }
}

}  // namespace
}  // namespace sctest
