#pragma once
// `twinrun level inspect stilt <resource>`: a stilt level template built in a world of its own, its
// road built as a run builds it, written out as JSON: the road parts with their centre lines, the
// trigger items with their formulas, the movers, the finish line and the runner.
#include "engine/storage/Json.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class SceneObject;
}

namespace Stiltano {

// The road, items and runner below an initialised level layout.
engine::JsonNode DescribeLevel(engine::SceneObject& level);

// Builds the level template at resource and describes it; nothing, with *error set, when the
// template is missing, malformed or holds no road.
std::optional<engine::JsonNode> InspectLevelResource(std::string_view resource, std::string* error);

// The command for the stilt game: JSON on out and 0; a message on err and 1 for a template that
// can't be read.
int InspectLevel(std::string_view resource, std::ostream& out, std::ostream& err);

}  // namespace Stiltano
