#pragma once
// The GL context the renderer draws into. Whoever makes a context current (the window back end,
// or OffscreenContext below) reports it with SetContextCurrent; without one the render system
// draws nothing.
#include <memory>
#include <string>

struct SDL_Window;

namespace engine::gl {

// Whether a GL context is current and usable. Setting it also sets the screen size
// (engine::Screen) to the default framebuffer's size.
bool HasContext();
void SetContextCurrent(bool current, int width = 0, int height = 0);
// Moves on whenever a context goes away, so GPU objects of an earlier context are never used
// or deleted in a later one.
unsigned ContextGeneration();

// The first lines of every shader: the GLSL version of the context (desktop 3.3 core or ES 3.0).
const char* ShaderHeader();

// A hidden window with a GL 3.3 core context, through SDL's offscreen video driver when SDL video
// isn't running yet (no display needed). Current while it lives.
class OffscreenContext {
public:
    // Nothing, with the reason in error, when no context can be made.
    static std::unique_ptr<OffscreenContext> Create(int width, int height, std::string& error);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    // Waits until the GL has done every command given so far, so queued frames don't pile up.
    void FinishFrame();

    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    OffscreenContext() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool ownsVideo_ = false;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace engine::gl
