#pragma once

namespace services {
// Registers the ad components and gives the stilt game's boot its ad step.
void RegisterComponents();
}  // namespace services
