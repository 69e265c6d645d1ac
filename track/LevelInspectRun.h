#pragma once
// What both games' `twinrun level inspect` share: reading the level template and printing the
// description with the log's faults on the error stream.
#include "engine/storage/Json.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace engine::assets {
class Prefab;
}

namespace track {

// The level template at resource; nothing, with *error set, for a path that isn't a resource
// path or a template that can't be read.
const engine::assets::Prefab* LoadLevelTemplate(std::string_view resource, std::string* error);

// Runs describe with the log captured (its warnings and errors go to err), then prints the JSON on
// out and returns 0, or the error on err and returns 1.
int PrintLevelDescription(const std::function<std::optional<engine::JsonNode>(std::string*)>& describe,
                          std::ostream& out, std::ostream& err);

}  // namespace track
