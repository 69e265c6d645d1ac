#pragma once

namespace tools {
// Registers the display and showcase components.
void RegisterComponents();
}  // namespace tools
