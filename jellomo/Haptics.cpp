#include "jellomo/Haptics.h"

// The platform layer has no haptics stand-in yet; these are the one place to connect it.
namespace Jellomo::haptics {
void Success() {}
void Failure() {}
void LightImpact() {}
void Selection() {}
}  // namespace Jellomo::haptics
