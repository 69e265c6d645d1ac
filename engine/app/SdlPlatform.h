#pragma once
// SDL pieces of the back ends: finding a display, a GL 3.3 core surface (a window, or SDL's
// off-screen driver for headless pictures) and an audio device that never fails to start.
#include "engine/app/PlayOptions.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace engine::app {

// DISPLAY or WAYLAND_DISPLAY is set and SDL's video starts.
bool DisplayAvailable();

class GlSurface {
public:
    enum class Kind { Window, Offscreen };

    // Nothing, and *error says why, when SDL's video or the GL context can't start.
    static std::unique_ptr<GlSurface> Open(Kind kind, ScreenSize size, std::string* error);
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

// Starts SDL's audio on the default device, or on the dummy driver when that can't be opened.
// Returns the driver's name.
std::string StartAudio();
void StopAudio();

}  // namespace engine::app
