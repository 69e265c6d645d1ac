#pragma once

namespace screens {
// Registers the screens and widgets of both games.
void RegisterComponents();
}  // namespace screens
