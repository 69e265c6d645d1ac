/*
 * Keeps the program-wide record of whether a GL context is current, and can make a hidden context
 * of its own. OffscreenContext::Create starts SDL video if needed, then makes the window and the
 * context, and reports to SetContextCurrent last. The destructor undoes only the steps that were
 * reached, so each early return in Create cleans up through it.
 */
#include "engine/gl/Context.h"

#include "engine/render/Screen.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

namespace engine::gl {

namespace {
bool contextCurrent = false;
// Starts at 1, so a holder whose generation is still 0 doesn't match the first context.
unsigned generation = 1;
}  // namespace

bool HasContext() { return contextCurrent; }

void SetContextCurrent(bool current, int width, int height) {
    // Counts only the change from current to not current; reporting false twice moves it once.
    if (contextCurrent && !current) ++generation;
    contextCurrent = current;
    if (current) Screen::SetSize(width, height);
}

unsigned ContextGeneration() { return generation; }

const char* ShaderHeader() {
    return epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\n";
}

std::unique_ptr<OffscreenContext> OffscreenContext::Create(int width, int height, std::string& error) {
    std::unique_ptr<OffscreenContext> c(new OffscreenContext());
    c->width_ = width;
    c->height_ = height;
    // If SDL video already runs, its driver is kept and ownsVideo_ stays false, so the destructor
    // leaves it running.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("SDL video couldn't start with the offscreen driver: ") + SDL_GetError();
            return nullptr;
        }
        c->ownsVideo_ = true;
    }
    // SDL reads these attributes when it makes the window and the context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    c->window_ = SDL_CreateWindow("twinrun", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!c->window_) {
        error = std::string("the off-screen window couldn't be made: ") + SDL_GetError();
        return nullptr;
    }
    c->context_ = SDL_GL_CreateContext(c->window_);
    if (!c->context_) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(c->window_, c->context_);
    SetContextCurrent(true, width, height);
    return c;
}

void OffscreenContext::FinishFrame() { glFinish(); }

OffscreenContext::~OffscreenContext() {
    if (context_) {
        SetContextCurrent(false);
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace engine::gl
