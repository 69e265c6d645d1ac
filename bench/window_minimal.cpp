// The least a window can do before its first frame: an SDL window with the same OpenGL 3.3 core
// context twinrun asks for, one shader program compiled and linked, one triangle drawn and
// presented. bench/window_start.py sets twinrun's first game frame against this one's.
#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>

namespace {

// The fixed location 0 is the index main enables and describes, so no attribute lookup is needed.
// Positions are already clip coordinates, with no matrix to supply.
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 a_position;
void main() { gl_Position = vec4(a_position, 0.0, 1.0); }
)";

// main looks u_color up by its name after linking. If the two spellings differed, the lookup would
// give -1, OpenGL would ignore the colour, and the triangle would be drawn with zeros.
constexpr const char* kFragment = R"(#version 330 core
uniform vec4 u_color;
out vec4 o_color;
void main() { o_color = u_color; }
)";

// Returns 0 when the stage doesn't compile. main doesn't test at once: it goes on to link and
// checks both stages and the link result together.
GLuint Compile(GLenum stage, const char* text) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok ? shader : 0;
}

}  // namespace

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "window_minimal: SDL video can't start: %s\n", SDL_GetError());
        return 1;
    }
    // SDL reads these attributes while it creates the window and the context, so they must all be
    // set before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("window_minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    // A failed window leaves the context null too, so the one test below covers both failures.
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "window_minimal: no OpenGL 3.3 core window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(1);

    const GLuint vs = Compile(GL_VERTEX_SHADER, kVertex);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragment);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!vs || !fs || !linked) {
        std::fprintf(stderr, "window_minimal: the shader doesn't build\n");
        return 1;
    }

    const float triangle[] = {-0.8f, -0.8f, 0.8f, -0.8f, 0.f, 0.8f};
    GLuint vao = 0, buffer = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &buffer);
    // A core profile has no default vertex array to draw from; this one must be bound before the
    // attribute calls, which record their state in it.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof triangle, triangle, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // Stride 0 means tightly packed: two floats, 8 bytes a vertex. The null pointer is an offset
    // into the buffer bound at this moment.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    int width = 0, height = 0;
    // The size in pixels, which on a high-DPI display can exceed the 540x960 asked for the window.
    SDL_GL_GetDrawableSize(window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(0.1f, 0.2f, 0.3f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program);
    glUniform4f(glGetUniformLocation(program, "u_color"), 1.f, 0.6f, 0.2f, 1.f);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    SDL_GL_SwapWindow(window);
    // Read only after the swap call returns, and printed as an absolute clock reading rather than
    // a time since main began.
    const double at = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::fprintf(stderr, "First frame presented: steady clock %.6f s\n", at);

    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
