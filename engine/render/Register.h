#pragma once

namespace engine {

// Registers the render layer's component types with the component registry.
void RegisterRenderComponents();

}  // namespace engine
