#include "screens/ScreenGames.h"

#include "stiltano/FinishLine.h"
#include "stiltano/Items.h"

namespace screens {

// The stilt game keeps its run's outcome in class-level fields, there whatever the scene holds.
bool StiltScreens::HasRun() { return true; }
bool StiltScreens::Won() { return Stiltano::FinishLine::Finished; }
int StiltScreens::EarnedGem() { return Stiltano::Gem::Earned; }

}  // namespace screens
