#pragma once
// Scenes from content/scenes/<name>.json: a list of object nodes, the same form templates use,
// with references resolved among the scene's own objects (paths start with a root's name).
namespace engine {
class World;
}

namespace engine::assets {

// Makes World::LoadScene build scene files.
void InstallSceneSource(World& world);

}  // namespace engine::assets
