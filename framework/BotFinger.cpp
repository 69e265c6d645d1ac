#include "framework/BotFinger.h"

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

#include <cmath>

namespace framework {
namespace {

void Send(engine::InputEvent::Kind kind, engine::Vec2 position) {
    engine::InputEvent e;
    e.kind = kind;
    e.position = position;
    engine::Input::State().Enqueue(e);
}

}  // namespace

float BotFinger::ScreenY() const { return engine::Screen::Height() * 0.3f; }

float BotFinger::WorldXAt(const engine::Camera& camera, float depth, float screenX) const {
    return camera.ScreenToWorldPoint({screenX, ScreenY(), depth}).x;
}

void BotFinger::Press(const engine::Camera& camera, float depth, float steeredX, float across) {
    pressPixel_ = {engine::Screen::Width() * across, ScreenY()};
    pressWorldX_ = WorldXAt(camera, depth, pressPixel_.x);
    steeredOrigin_ = steeredX;
    pressed_ = true;
    Send(engine::InputEvent::Kind::PointerDown, pressPixel_);
}

bool BotFinger::SteerTo(const engine::Camera& camera, float depth, float dragScale, float targetX) {
    const float fingerX = pressWorldX_ + (targetX - steeredOrigin_) / dragScale;
    const float width = static_cast<float>(engine::Screen::Width());
    const float left = WorldXAt(camera, depth, 0), right = WorldXAt(camera, depth, width);
    if (std::fabs(right - left) < 1e-6f) return true;
    const float pixel = (fingerX - left) / (right - left) * width;
    Send(engine::InputEvent::Kind::PointerMove, {pixel, ScreenY()});
    return pixel >= width * EDGE && pixel <= width * (1 - EDGE);
}

void BotFinger::Release() {
    if (!pressed_) return;
    pressed_ = false;
    Send(engine::InputEvent::Kind::PointerUp, pressPixel_);
}

}  // namespace framework
