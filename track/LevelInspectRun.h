#pragma once
// What both games' `twinrun level inspect` share: reading the level template, building it in a
// world of its own, writing numbers and vectors as JSON and printing the description with the
// log's faults on the error stream.
#include "engine/math/Math.h"
#include "engine/storage/Json.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SceneObject;
}
namespace engine::assets {
class Prefab;
}

namespace track {

namespace inspect {
engine::JsonNode Number(float value);
engine::JsonNode Vector(engine::Vec3 v);
engine::JsonNode Vectors(const std::vector<engine::Vec3>& list);
}  // namespace inspect

// Describes an instantiated template's root (null when it instantiated nothing), or refuses it.
using LevelDescriber = std::function<std::optional<engine::JsonNode>(engine::SceneObject* root, std::string* error)>;

// Sets *error to message and gives nothing, for a describer's refusal.
std::nullopt_t Refuse(std::string* error, std::string message);

// The level template at resource; nothing, with *error set, for a path that isn't a resource
// path or a template that can't be read.
const engine::assets::Prefab* LoadLevelTemplate(std::string_view resource, std::string* error);

// Reads the template at resource and instantiates it in a world of its own, then describes its root
// while that world stands. Nothing, with *error set, when the template can't be read or describe
// refuses it.
std::optional<engine::JsonNode> DescribeLevelTemplate(std::string_view resource, const LevelDescriber& describe,
                                                      std::string* error);

// Runs describe with the log captured (its warnings and errors go to err), then prints the JSON on
// out and returns 0, or the error on err and returns 1.
int PrintLevelDescription(const std::function<std::optional<engine::JsonNode>(std::string*)>& describe,
                          std::ostream& out, std::ostream& err);

}  // namespace track
