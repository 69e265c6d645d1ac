#pragma once
// `twinrun level shots <game> <first> <last> --out <folder>`: levels first to last played headless
// into an off-screen GL context and pictured one after another by the debug overlay's screenshot
// routine, as <folder>/level_NNN.png. Progress goes to a scratch preferences store, never the
// player's.
#include <iosfwd>
#include <string>
#include <string_view>

namespace tools {

// How many levels a game stores: its level templates counted from 1 while they exist; 0 for a
// game without level pictures.
int StoredLevels(std::string_view game);

// One picture path a line on out and 0; 2 (a message on err) for a game without level pictures,
// a range outside 1..StoredLevels or backwards, or a folder that can't be made; 1 when a picture
// can't be drawn or written.
int ShootLevels(std::string_view game, int first, int last, const std::string& folder, std::ostream& out,
                std::ostream& err);

}  // namespace tools
