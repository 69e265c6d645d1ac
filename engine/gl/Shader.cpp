#include "engine/gl/Shader.h"

#include "engine/core/Log.h"
#include "engine/gl/Context.h"

#include <epoxy/gl.h>

#include <string>

namespace engine::gl {

namespace {

GLuint Compile(GLenum stage, std::string_view body) {
    const std::string source = std::string(ShaderHeader()) + std::string(body);
    const char* text = source.c_str();
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

// Logs why a program didn't link: a stage's compile error if it has one, else the link's.
void LogFailure(std::string_view name, GLuint program, GLuint vs, GLuint fs) {
    char message[2048] = {};
    for (const GLuint shader : {vs, fs}) {
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok) continue;
        glGetShaderInfoLog(shader, sizeof message, nullptr, message);
        log::Error("Shader '{}' ({}) doesn't compile: {}", name, shader == vs ? "vertex" : "fragment", message);
        return;
    }
    glGetProgramInfoLog(program, sizeof message, nullptr, message);
    log::Error("Shader '{}' doesn't link: {}", name, message);
}

}  // namespace

// The stages' compile status is asked only when the link fails: each question waits for the
// driver (in a browser, a round trip to its GPU process), and a stage that doesn't compile
// fails the link.
unsigned BuildProgram(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) LogFailure(name, program, vs, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!ok) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace engine::gl
