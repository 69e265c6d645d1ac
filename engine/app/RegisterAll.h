#pragma once

namespace engine {

// Registers every engine layer's component types with the component registry. Safe to repeat.
void RegisterAllComponents();

}  // namespace engine
