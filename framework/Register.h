#pragma once

namespace framework {
// Registers the framework components of both games.
void RegisterComponents();
}  // namespace framework
