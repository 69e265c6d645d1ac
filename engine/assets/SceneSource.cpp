/*
 * Lets a world find and build scenes by name from the content folder. InstallSceneSource hands it
 * two functions, one to test for the file and one to read, check and build it.
 */
#include "engine/assets/SceneSource.h"

#include "engine/assets/Builder.h"
#include "engine/assets/JsonFile.h"
#include "engine/assets/Resources.h"
#include "engine/core/Content.h"
#include "engine/core/World.h"

namespace engine::assets {
namespace {

bool SceneExists(std::string_view name) {
    std::error_code ec;
    // The name is checked first, so one with ".." never reaches the disk.
    return Resources::IsResourcePath(name) && std::filesystem::is_regular_file(content::SceneFile(name), ec);
}

// Builds every root of the scene file; a malformed file builds nothing.
bool BuildScene(World& world, std::string_view name) {
    const std::string file = content::SceneFile(name).string();
    const std::optional<JsonNode> tree = ReadJsonFile(file);
    if (!tree || !CheckSceneTree(*tree, file)) return false;
    Builder builder(world);
    Builder::File& scene = builder.AddFile(file);
    // A root that can't be built is skipped and the others still count. Finish waits until
    // scene.roots is complete.
    for (const JsonNode& node : *tree)
        if (SceneObject* root = builder.Build(node, nullptr, scene)) scene.roots.push_back(root);
    builder.Finish();
    return true;
}

}  // namespace

void InstallSceneSource(World& world) {
    world.SetSceneSource({
        .exists = SceneExists,
        .build = [](World& w, Scene& scene) { return BuildScene(w, scene.Name()); },
    });
}

}  // namespace engine::assets
