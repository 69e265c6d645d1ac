#include "engine/gl/Shader.h"

#include "engine/core/Log.h"
#include "engine/gl/Context.h"

#include <epoxy/gl.h>

#include <string>

namespace engine::gl {

namespace {

GLuint Compile(std::string_view name, GLenum stage, std::string_view body) {
    const std::string source = std::string(ShaderHeader()) + std::string(body);
    const char* text = source.c_str();
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char message[2048] = {};
        glGetShaderInfoLog(shader, sizeof message, nullptr, message);
        log::Error("Shader '{}' ({}) doesn't compile: {}", name, stage == GL_VERTEX_SHADER ? "vertex" : "fragment",
                   message);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

unsigned BuildProgram(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource) {
    const GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    const GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        glDeleteShader(vs);
        glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char message[2048] = {};
        glGetProgramInfoLog(program, sizeof message, nullptr, message);
        log::Error("Shader '{}' doesn't link: {}", name, message);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace engine::gl
