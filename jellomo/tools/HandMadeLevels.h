#pragma once
// The blob game's hand-made content, from the tables in HandMadeLevels.cpp: levels 1 to 5, the
// finish line, the air line and bonus stretch parts, and the two scenery holders.
#include "jellomo/tools/ElementInstances.h"

#include <string>

namespace Jellomo {

// The templates by resource; empty, with *error set, when an element template can't be read.
authoring::Resources HandMadeContent(std::string* error);

}  // namespace Jellomo
