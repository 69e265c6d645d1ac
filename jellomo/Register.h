#pragma once

namespace Jellomo {
// Registers the blob game's components.
void RegisterComponents();
}
