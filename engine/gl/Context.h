#pragma once
// The GL context the renderer draws into. Whoever creates a context (the window back end, the
// off-screen helper below) marks it current; without one the render system does nothing.
#include <memory>

namespace engine::gl {

// Whether a GL context is current and usable, and the size of its default framebuffer.
bool HasContext();
void SetContextCurrent(bool current, int width = 0, int height = 0);
int ScreenWidth();
int ScreenHeight();
void SetScreenSize(int width, int height);

}  // namespace engine::gl
