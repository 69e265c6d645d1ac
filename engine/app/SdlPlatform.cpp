/*
 * Starts SDL video, opens a window with an optional GL context, and passes the framebuffer's size
 * and density to the renderer. The duty to stop video moves with videoHeld: StartDisplay sets it,
 * a successful GlSurface::Open clears it and gives the duty to the surface, and ReleaseDisplay
 * covers the case where no surface took over. Window coordinates and framebuffer pixels can
 * differ, so sizes and scales are asked of SDL anew at each call.
 */
#include "engine/app/SdlPlatform.h"

#include "engine/render/Screen.h"

#include "engine/gl/Context.h"

#include <SDL.h>

#include <cstdlib>

namespace engine::app {
namespace {

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Video started by DisplayAvailable (or Open) and not yet handed to a surface: starting it again
// would open a second connection to the display (and its input method) for nothing.
bool videoHeld = false;

bool StartVideo() { return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }

}  // namespace

bool DisplayAvailable() {
    // With both variables unset or empty the answer is no before SDL is touched. A yes leaves
    // video started for a later Open.
    if (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) return false;
    return StartDisplay(nullptr);
}

bool StartDisplay(std::string* error) {
    // SDL counts starts of a subsystem, so one start per hold matches the one quit in
    // ReleaseDisplay or the surface's destructor.
    if (!videoHeld && !StartVideo()) {
        if (error) *error = std::string("SDL video can't start: ") + SDL_GetError();
        return false;
    }
    videoHeld = true;
    return true;
}

void ReleaseDisplay() {
    if (videoHeld) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoHeld = false;
}

std::unique_ptr<GlSurface> GlSurface::Open(ScreenSize size, std::string* error, bool withContext) {
    if (!StartDisplay(error)) return nullptr;
    std::unique_ptr<GlSurface> surface(new GlSurface());

#ifdef __EMSCRIPTEN__
    // WebGL 2.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    // SDL uses the GL attributes when it makes the window and context, so they are set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    surface->window_ =
        SDL_CreateWindow("twinrun", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height, flags);
    if (!surface->window_) {
        if (error) *error = std::string("the window can't be created: ") + SDL_GetError();
        return nullptr;
    }
    // On failure the unique_ptr destroys the window, but ownsVideo_ is still false, so video stays
    // held for ReleaseDisplay.
    if (withContext && !surface->StartContext(error)) return nullptr;
    surface->ownsVideo_ = true;
    videoHeld = false;
    return surface;
}

bool GlSurface::StartContext(std::string* error) {
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        if (error) *error = std::string("an OpenGL 3.3 core context can't be created: ") + SDL_GetError();
        return false;
    }
    vsync_ = SDL_GL_SetSwapInterval(1) == 0;
    return true;
}

GlSurface::~GlSurface() {
    // The renderer is told first, then the context goes before its window, and video stops last.
    if (context_) {
        gl::SetContextCurrent(false);
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

ScreenSize GlSurface::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

float GlSurface::PixelScaleX() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // A window 540 wide with a 1080-pixel framebuffer gives 2; a zero width gives 1 instead of
    // dividing by zero.
    return w > 0 ? static_cast<float>(DrawableSize().width) / static_cast<float>(w) : 1.f;
}

float GlSurface::PixelScaleY() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h > 0 ? static_cast<float>(DrawableSize().height) / static_cast<float>(h) : 1.f;
}

void GlSurface::Activate() {
    const ScreenSize s = DrawableSize();
    if (context_) gl::SetContextCurrent(true, s.width, s.height);
    else Screen::SetSize(s.width, s.height);
    // Framebuffer pixels per inch: the display's dpi times the high-dpi pixel scale.
    float ddpi = 0;
    const int display = SDL_GetWindowDisplayIndex(window_);
    // When SDL can't tell the dpi, the value Screen already has stays.
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
        Screen::SetDpi(ddpi * PixelScaleX());
}

void GlSurface::Present() { SDL_GL_SwapWindow(window_); }

}  // namespace engine::app
