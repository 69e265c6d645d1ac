#include "screens/CameraImage.h"

#include "engine/gl/Context.h"
#include "engine/gl/Resources.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace screens {

void CameraImage::OnCreate() {
    engine::Camera* view = camera.Get();
    const auto& target = view ? view->TargetTexture() : nullptr;
    if (!target) return;
    texture_.SetImage(engine::Image(target->Width(), target->Height()));
    texture_.SetWrap(engine::TextureWrap::Clamp);
    if (engine::ui::Image* shown = image.Get()) shown->SetSpriteTexture(&texture_);
}

// The target holds the previous frame's view; GL gives its rows bottom first, the texture keeps
// them top first.
void CameraImage::OnLateFrame() {
    engine::Camera* view = camera.Get();
    const auto& target = view ? view->TargetTexture() : nullptr;
    engine::Image& pixels = texture_.EditImage();
    if (!target || !engine::gl::HasContext() || target->Width() != pixels.width || target->Height() != pixels.height) return;
    engine::gl::BindTarget(target.get());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, pixels.width, pixels.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.rgba.data());
    engine::gl::BindTarget(nullptr);
    const std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * 4;
    for (int y = 0; y < pixels.height / 2; ++y)
        std::swap_ranges(pixels.Row(y), pixels.Row(y) + rowBytes, pixels.Row(pixels.height - 1 - y));
    texture_.Apply();
}

void CameraImage::OnDestroy() {
    if (engine::ui::Image* shown = image.Get(); shown && shown->SpriteTexture() == &texture_) shown->SetSpriteTexture(nullptr);
}

}  // namespace screens
