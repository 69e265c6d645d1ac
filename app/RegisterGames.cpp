#include "app/RegisterGames.h"

namespace twinrun {

void RegisterGames() {
}

}  // namespace twinrun
