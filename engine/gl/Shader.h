#pragma once
// Compiling and linking GLSL programs. Sources omit the #version line; ShaderHeader() supplies it.
#include <string_view>

namespace engine::gl {

// The linked program's name, or 0 with the compiler's message logged.
unsigned BuildProgram(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource);

}  // namespace engine::gl
