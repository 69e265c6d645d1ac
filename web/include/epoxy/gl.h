#pragma once
// The browser build's GL: WebGL 2 through Emscripten's OpenGL ES 3.0 headers, under the name
// the desktop build's loader has, so the renderer includes one header everywhere.
#include <GLES3/gl3.h>

inline bool epoxy_is_desktop_gl() { return false; }
