#pragma once
// Making objects from templates and copying live hierarchies; writing hierarchies as templates.
//
// Both instancing and copying go through one object tree: a live hierarchy is written as the tree
// a template file holds (references inside it as paths, references outside it kept as they are),
// then built. The result is built silently and gets its first notices only once every setting and
// reference is in place.
#include "engine/math/Math.h"
#include "engine/storage/JsonText.h"

#include <string_view>

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace engine::assets {

class Prefab;

// A new hierarchy from the template, as a child of parent (a root of the active scene when null),
// with the template root's local pose; nothing when it can't be built.
SceneObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
// As above, placed at a world position and rotation.
SceneObject* Instantiate(const Prefab& prefab, Vec3 position, Quat rotation, Transform* parent = nullptr);

// A copy of a live hierarchy with the original's local pose and active flags. References that point
// inside the original point at the copy's counterparts; references outside stay as they were.
SceneObject* Copy(SceneObject& original, Transform* parent = nullptr);
SceneObject* Copy(SceneObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);

// The hierarchy as a template's object tree; references outside it are written as null. Template
// instances below the root are written as their template plus what differs (see Writer).
JsonNode ToJson(SceneObject& root);
// Writes the hierarchy to content/resources/<path>.json (replacing the kept template of that
// path); references outside it are saved as null with a warning. False, with an error, on failure.
bool SavePrefab(SceneObject& root, std::string_view path);
// SavePrefab in two steps: the tree it writes for path (the warning comes here), then the writing.
JsonNode PrefabTree(SceneObject& root, std::string_view path);
bool SavePrefabTree(JsonNode tree, std::string_view path);
// A hand-made template written as its tables give it, in the indented form (json::DumpIndented
// with width), to content/resources/<path>.json; False, with an error, on failure.
bool SaveTemplateText(const JsonNode& tree, std::string_view path, std::size_t width);

}  // namespace engine::assets
