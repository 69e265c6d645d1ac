#pragma once
// `twinrun content write stilt`: the stilt game's hand-made templates from the tables in
// StiltContent.cpp: the element templates of StiltElements/ (gates, potion, bomb, cutter, barrier,
// gem, jump pad, spinner, patrolling bomb, finish line, the runner) and the three runner bodies in
// Skins/ with their previews in Skins/Preview/.
#include <iosfwd>

namespace Stiltano {

// 0 with one line on out; 1 with the file on err when one can't be written.
int WriteContent(std::ostream& out, std::ostream& err);

}  // namespace Stiltano
