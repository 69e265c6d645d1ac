#pragma once
// Turns SDL's window events into input events: the mouse (and SDL's mouse view of the first
// finger) as the primary pointer, fingers as touches, the keyboard, pause on minimise or focus
// loss, quit on close. Window coordinates (top-left origin) become screen pixels (bottom-left).
#include "engine/input/Input.h"

#include <SDL_events.h>

#include <optional>

namespace engine::app {

struct WindowMetrics {
    int width = 1, height = 1;     // the window in window coordinates
    float scaleX = 1, scaleY = 1;  // window coordinates to framebuffer pixels
};

class GlSurface;

// The surface's window size and its scale to framebuffer pixels.
WindowMetrics MetricsOf(const GlSurface& surface);

std::optional<Key> KeyFromSdl(SDL_Keycode code);

class WindowEvents {
public:
    explicit WindowEvents(InputSystem& input) : input_(input) {}

    void SetMetrics(const WindowMetrics& metrics) { metrics_ = metrics; }
    void Handle(const SDL_Event& event);
    // The window changed size since the last call.
    bool TakeResized();
    bool Paused() const { return paused_; }

private:
    Vec2 ToScreen(float windowX, float windowY) const;
    void HandleWindowEvent(const SDL_WindowEvent& e);
    void UpdatePause();
    void ReleaseEverything();
    void Send(InputEvent::Kind kind, Vec2 position = {0, 0}, Key key = Key::Space, int fingerId = 0);

    InputSystem& input_;
    WindowMetrics metrics_;
    bool focused_ = true;
    bool minimized_ = false;
    bool paused_ = false;
    bool resized_ = false;
};

}  // namespace engine::app
