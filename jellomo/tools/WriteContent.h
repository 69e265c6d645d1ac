#pragma once
// `twinrun content write blob`: the blob game's hand-made templates (HandMadeLevels.h) and the
// level generator's (WriteAuthoring.h), written from their tables into the content folder.
#include <iosfwd>

namespace Jellomo {

// 0 with one line on out; 1 with the reason on err, nothing written, when an element template
// can't be read, and 1 when a file can't be written.
int WriteContent(std::ostream& out, std::ostream& err);

}  // namespace Jellomo
