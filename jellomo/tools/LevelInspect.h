#pragma once
// `twinrun level inspect blob <resource>`: a blob level template built in a world of its own and
// initialised as a run would, written out as JSON: its parts in chain order with their placement,
// road centre lines and elements.
#include "engine/storage/Json.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

class Level;

namespace Jellomo {

// The parts of an initialised level: {"parts":[...]}.
engine::JsonNode DescribeLevel(const ::Level& level);

// Builds and initialises the level template at resource, then describes it; nothing, with *error
// set, when the template is missing, malformed or holds no level.
std::optional<engine::JsonNode> InspectLevelResource(std::string_view resource, std::string* error);

// The command: JSON on out and 0; a message on err and 1 for an unknown game or a template that
// can't be read.
int InspectLevel(std::string_view game, std::string_view resource, std::ostream& out, std::ostream& err);

// Makes InspectLevel the command's level inspector.
void RegisterLevelInspector();

}  // namespace Jellomo
