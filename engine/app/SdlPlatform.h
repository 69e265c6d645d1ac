#pragma once
// SDL pieces of the window back end: finding a display, and a window with a GL 3.3 core context.
#include "engine/app/PlayOptions.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace engine::app {

// DISPLAY or WAYLAND_DISPLAY is set and SDL's video starts (StartDisplay).
bool DisplayAvailable();
// Starts SDL's video unless started already; it stays up for the GlSurface::Open that follows,
// which takes it over when it makes a window. ReleaseDisplay stops it when none was made.
bool StartDisplay(std::string* error);
void ReleaseDisplay();

class GlSurface {
public:
    // A resizable window of `size` with vsync when the driver offers it. Nothing, and *error
    // says why, when SDL's video or the GL context can't start; the video then stays started
    // until ReleaseDisplay. Without `withContext` the window has no GL context until
    // StartContext.
    static std::unique_ptr<GlSurface> Open(ScreenSize size, std::string* error, bool withContext = true);
    // The window's GL context, made current; false, and *error says why, when it can't start.
    bool StartContext(std::string* error);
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
    // Before StartContext it gives only the size.
    void Activate();
    void Present();

private:
    GlSurface() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool vsync_ = false;
    bool ownsVideo_ = false;
};

}  // namespace engine::app
