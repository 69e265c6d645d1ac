#pragma once
// Shows what a camera draws off-screen in a UI image: the skin previews of the screens are 3D
// bodies that a preview camera renders into its target, copied into the image's texture once a
// frame (into the same pixels, so a steady screen allocates nothing). With matchImageSize the
// target takes the image's size on screen, so the picture is neither stretched nor blurred; with
// a model, that object is kept framed in the camera's view by what it draws (ModelFrame.h), or by
// what of it stands above its ground.
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

namespace screens {

class CameraImage : public engine::Component {
    TWINRUN_COMPONENT("CameraImage")
public:
    engine::Ref<engine::Camera> camera;
    engine::Ref<engine::ui::Image> image;
    engine::Ref<engine::SceneObject> model;
    float margin = 0.06f;  // of the view, on each side of the model
    bool matchImageSize = false;
    bool aboveGroundOnly = false;  // frame what stands above the model's ground (ModelFrame.h)

    const engine::Texture& GetTexture() const { return texture_; }

    void Reflect(engine::Reflector& r) override {
        r.Field("camera", camera);
        r.Field("image", image);
        r.Field("model", model);
        r.Field("margin", margin);
        r.Field("matchImageSize", matchImageSize);
        r.Field("aboveGroundOnly", aboveGroundOnly);
    }
    void OnCreate() override;
    void OnLateFrame() override;
    void OnDestroy() override;

private:
    // Resizes the target to the image on screen; true when it changed (it holds no picture yet).
    bool MatchImageSize(engine::Camera& view);
    void CopyTarget(const engine::RenderTarget& target);

    engine::Texture texture_;
};

}  // namespace screens
