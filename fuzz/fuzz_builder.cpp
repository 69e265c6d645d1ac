// Object trees as template and scene files: checked, built into a world with every component the
// games register, run for a few frames, then destroyed with the world.
#include "app/RegisterGames.h"
#include "framework/Singleton.h"

#include "engine/app/RegisterAll.h"
#include "engine/assets/Builder.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Prefab.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

#include <cstdint>
#include <string_view>

namespace {

// Three steps of 1/60 s, so 0.05 s of game time per input.
constexpr int kFrames = 3;

void Setup() {
    engine::log::SetPrinting(false);
    engine::RegisterAllComponents();
    twinrun::RegisterGames();
}

// Each node is built without a parent, as a root of the scene; a node that yields no object is
// left out of the roots.
void BuildScene(engine::World& world, const engine::JsonNode& list) {
    engine::assets::Builder builder(world);
    engine::assets::Builder::File& scene = builder.AddFile("fuzz-scene.json");
    for (const engine::JsonNode& node : list)
        if (engine::SceneObject* root = builder.Build(node, nullptr, scene)) scene.roots.push_back(root);
    builder.Finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The static's initialiser runs Setup for the first input only, so components are registered
    // once per process.
    static const bool ready = (Setup(), true);
    (void)ready;
    engine::JsonNode tree;
    if (!engine::json::Parse(std::string_view(reinterpret_cast<const char*>(data), size), tree)) return 0;
    {
        // This scope ends the world before ResetSingletons runs. A singleton destroyed with the
        // world marks its type as shut down, and the reset has to come after that or the next
        // input would get null instances. The early returns inside leave before any object is
        // built.
        engine::World world;
        world.GetSystem<engine::InputSystem>();
        // An array is read as a scene's list of roots, anything else as one template object.
        if (tree.is_array()) {
            if (!engine::assets::CheckSceneTree(tree, "fuzz-scene.json")) return 0;
            BuildScene(world, tree);
        } else {
            if (!engine::assets::CheckObjectTree(tree, "fuzz-template.json")) return 0;
            const engine::assets::Prefab prefab("Fuzz", "fuzz-template.json", tree);
            engine::assets::Instantiate(prefab);
        }
        for (int i = 0; i < kFrames; ++i) world.Frame(1.f / 60);
    }
    framework::ResetSingletons();
    return 0;
}
