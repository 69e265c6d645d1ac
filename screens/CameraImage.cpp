/*
 * Shows a camera's render target in a UI image by copying its pixels through main memory into a
 * texture. OnCreate sizes the texture to the target and hands it to the image; each late frame may
 * resize both, reframes the model if needed and copies. Target and texture must agree in size for
 * a copy to happen.
 */
#include "screens/CameraImage.h"

#include "screens/ModelFrame.h"

#include "engine/gl/Context.h"
#include "engine/gl/Resources.h"
#include "engine/ui/RectTransform.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace screens {
namespace {

constexpr int kLargestTarget = 4096;

}  // namespace

void CameraImage::OnCreate() {
    engine::Camera* view = camera.Get();
    const auto& target = view ? view->TargetTexture() : nullptr;
    if (!target) return;
    texture_.SetImage(engine::Image(target->Width(), target->Height()));
    texture_.SetWrap(engine::TextureWrap::Clamp);
    if (engine::ui::Image* shown = image.Get()) shown->SetSpriteTexture(&texture_);
}

// The model is framed before the camera draws this frame; the picture copied is the previous
// frame's view.
void CameraImage::OnLateFrame() {
    engine::Camera* view = camera.Get();
    if (!view || !view->TargetTexture()) return;
    const bool resized = matchImageSize && MatchImageSize(*view);
    const FramedPart part = aboveGroundOnly ? FramedPart::AboveGround : FramedPart::Whole;
    if (engine::SceneObject* framed = model.Get(); framed && !Framed(*view, *framed, margin, part))
        FitInView(*view, *framed, margin, part);
    // A target resized just now has no picture at its new size yet, so the copy waits for the next
    // frame.
    if (!resized) CopyTarget(*view->TargetTexture());
}

bool CameraImage::MatchImageSize(engine::Camera& view) {
    engine::ui::Image* shown = image.Get();
    auto* rect = shown ? shown->Owner().GetComponent<engine::ui::RectTransform>() : nullptr;
    if (!rect) return false;
    const engine::Rect onScreen = rect->WorldRect();
    const int width = std::clamp(static_cast<int>(std::lround(onScreen.width)), 0, kLargestTarget);
    const int height = std::clamp(static_cast<int>(std::lround(onScreen.height)), 0, kLargestTarget);
    const auto& target = view.TargetTexture();
    // An image rounded to zero pixels, say 0.4 wide, keeps the previous size; one 5000 wide is
    // held to 4096.
    if (width < 1 || height < 1 || (target->Width() == width && target->Height() == height)) return false;
    target->SetSize(width, height);
    texture_.SetImage(engine::Image(width, height));
    return true;
}

// GL gives the target's rows bottom first, the texture keeps them top first.
void CameraImage::CopyTarget(const engine::RenderTarget& target) {
    engine::Image& pixels = texture_.EditImage();
    // glReadPixels fills width * height * 4 bytes using the texture's size, so a mismatched target
    // is skipped.
    if (!engine::gl::HasContext() || target.Width() != pixels.width || target.Height() != pixels.height) return;
    engine::gl::BindTarget(&target);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, pixels.width, pixels.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.rgba.data());
    engine::gl::BindTarget(nullptr);
    const std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * 4;
    // Swaps rows from both ends inward; with height 5, rows 0 and 4 then 1 and 3 trade places and
    // row 2 stays.
    for (int y = 0; y < pixels.height / 2; ++y)
        std::swap_ranges(pixels.Row(y), pixels.Row(y) + rowBytes, pixels.Row(pixels.height - 1 - y));
    texture_.Apply();
}

void CameraImage::OnDestroy() {
    // Cleared only while the image still shows this texture, so a picture set since by other code
    // stays.
    if (engine::ui::Image* shown = image.Get(); shown && shown->SpriteTexture() == &texture_)
        shown->SetSpriteTexture(nullptr);
}

}  // namespace screens
