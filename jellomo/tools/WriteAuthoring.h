#pragma once
// The level generator's templates (`twinrun content write blob`), from the tables in
// WriteAuthoring.cpp: the empty level, the road pieces, the five pattern lists (pickups, material
// walls, blocks, obstacles, single elements), the closing jump pad, and Authoring/LevelGenerator,
// which holds every template below an inactive holder and an ElementAnalysis pointing at them.
#include <iosfwd>

namespace Jellomo {

// Writes them under the content folder's resources/Authoring; 0, else 1 with the reason on err.
int WriteAuthoring(std::ostream& out, std::ostream& err);

}  // namespace Jellomo
