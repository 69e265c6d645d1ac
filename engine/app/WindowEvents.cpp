/*
 * Translates SDL events into InputEvents queued on the InputSystem, and folds the window's state
 * into one pause flag. Handle sorts the events: mouse, finger and key events go through ToScreen
 * or KeyFromSdl to Send, while window events set flags from which UpdatePause decides whether to
 * pause or resume. Positions use the metrics last given to SetMetrics, so these have to be
 * refreshed after a resize for later positions to be right.
 */
#include "engine/app/WindowEvents.h"

#include "engine/app/SdlPlatform.h"

#include <SDL_video.h>

namespace engine::app {

WindowMetrics MetricsOf(const GlSurface& surface) {
    WindowMetrics m;
    SDL_GetWindowSize(surface.Window(), &m.width, &m.height);
    m.scaleX = surface.PixelScaleX();
    m.scaleY = surface.PixelScaleY();
    return m;
}

std::optional<Key> KeyFromSdl(SDL_Keycode code) {
    // The offset carries over: SDLK_c is 2 past SDLK_a, so it gives the key 2 past Key::A. This
    // needs the Key enumerators for letters, digits and F1 to F12 to stay consecutive and in this
    // order.
    if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    if (code >= SDLK_0 && code <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Digit0) + (code - SDLK_0));
    if (code >= SDLK_F1 && code <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
    switch (code) {
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_TAB: return Key::Tab;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return Key::Shift;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return Key::Control;
        case SDLK_LALT:
        case SDLK_RALT: return Key::Alt;
        default: return std::nullopt;
    }
}

Vec2 WindowEvents::ToScreen(float windowX, float windowY) const {
    // Y is flipped in window units before scaling: with height 600, windowY 100 and scaleY 2 the
    // result is (600 - 100) * 2 = 1000 pixels from the bottom.
    return {windowX * metrics_.scaleX, (static_cast<float>(metrics_.height) - windowY) * metrics_.scaleY};
}

void WindowEvents::Send(InputEvent::Kind kind, Vec2 position, Key key, int fingerId) {
    InputEvent e;
    e.kind = kind;
    e.position = position;
    e.key = key;
    e.fingerId = fingerId;
    input_.Enqueue(e);
}

void WindowEvents::Handle(const SDL_Event& event) {
    using K = InputEvent::Kind;
    switch (event.type) {
        case SDL_MOUSEMOTION:
            Send(K::PointerMove, ToScreen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT) break;
            // The move goes first so that the pointer is already at the click's position when the
            // press or release follows, even if no motion event came before it.
            Send(K::PointerMove, ToScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            Send(event.type == SDL_MOUSEBUTTONDOWN ? K::PointerDown : K::PointerUp,
                 ToScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions come normalised to the window.
            const Vec2 at = ToScreen(event.tfinger.x * static_cast<float>(metrics_.width),
                                     event.tfinger.y * static_cast<float>(metrics_.height));
            const K kind = event.type == SDL_FINGERDOWN ? K::TouchDown
                           : event.type == SDL_FINGERUP ? K::TouchUp
                                                        : K::TouchMove;
            // Key::Space is the filler that Send defaults to, written out here to reach the finger
            // id. SDL's 64-bit id is narrowed to int.
            Send(kind, at, Key::Space, static_cast<int>(event.tfinger.fingerId));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped, so holding a key down queues a single KeyDown.
            if (event.key.repeat) break;
            if (const auto key = KeyFromSdl(event.key.keysym.sym))
                Send(event.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp, {0, 0}, *key);
            break;
        case SDL_WINDOWEVENT: HandleWindowEvent(event.window); break;
        case SDL_QUIT: Send(K::Quit); break;
        default: break;
    }
}

void WindowEvents::HandleWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: minimized_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: minimized_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: resized_ = true; break;
        default: return;
    }
    UpdatePause();
}

void WindowEvents::UpdatePause() {
    const bool paused = minimized_ || !focused_;
    // Only a change is sent. If minimising also takes the focus, the second event finds paused_
    // already true and adds no second Pause; Resume waits until the window is both restored and
    // focused.
    if (paused == paused_) return;
    paused_ = paused;
    // Nothing stays held while the window is away.
    if (paused) ReleaseEverything();
    Send(paused ? InputEvent::Kind::Pause : InputEvent::Kind::Resume);
}

void WindowEvents::ReleaseEverything() {
    if (input_.PointerHeld()) Send(InputEvent::Kind::PointerUp, input_.PointerPosition());
    // The index is cast straight to Key, so the enumerators must run from 0 to kKeyCount - 1
    // without gaps.
    for (std::size_t i = 0; i < kKeyCount; ++i)
        if (input_.KeyHeld(static_cast<Key>(i))) Send(InputEvent::Kind::KeyUp, {0, 0}, static_cast<Key>(i));
    for (const Touch& t : input_.Touches())
        if (t.phase != TouchPhase::Ended) Send(InputEvent::Kind::TouchUp, t.position, Key::Space, t.fingerId);
}

// Reading clears the flag, so several size changes between two calls are reported once.
bool WindowEvents::TakeResized() { return std::exchange(resized_, false); }

}  // namespace engine::app
