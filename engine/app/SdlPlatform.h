#pragma once
// SDL pieces of the window back end: finding a display, and a window with a GL 3.3 core context.
#include "engine/app/PlayOptions.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace engine::app {

// DISPLAY or WAYLAND_DISPLAY is set and SDL's video starts. The video stays started for the
// GlSurface::Open that follows, which takes it over.
bool DisplayAvailable();

class GlSurface {
public:
    // A resizable window of `size` with vsync when the driver offers it. Nothing, and *error
    // says why, when SDL's video or the GL context can't start.
    static std::unique_ptr<GlSurface> Open(ScreenSize size, std::string* error);
    ~GlSurface();
    GlSurface(const GlSurface&) = delete;
    GlSurface& operator=(const GlSurface&) = delete;

    SDL_Window* Window() const { return window_; }
    // The default framebuffer in pixels (the window in pixels, not in screen points).
    ScreenSize DrawableSize() const;
    // Scale from window coordinates to framebuffer pixels.
    float PixelScaleX() const;
    float PixelScaleY() const;
    bool HasVsync() const { return vsync_; }
    // Hands the context to the renderer with the framebuffer's size; again after a resize.
    void Activate();
    void Present();

private:
    GlSurface() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool vsync_ = false;
};

}  // namespace engine::app
