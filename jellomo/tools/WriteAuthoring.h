#pragma once
// The level generator's templates, from the tables in WriteAuthoring.cpp: the empty level, the
// road pieces, the five pattern lists (pickups, material walls, blocks, obstacles, single
// elements), the closing jump pad, and Authoring/LevelGenerator, which holds every template below
// an inactive holder and an ElementAnalysis pointing at them.
#include "jellomo/tools/ElementInstances.h"

#include <string>

namespace Jellomo {

// The templates by resource (under Authoring/); empty, with *error set, when an element template
// can't be read.
authoring::Resources AuthoringTemplates(std::string* error);

}  // namespace Jellomo
