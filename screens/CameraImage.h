#pragma once
// Shows what a camera draws off-screen in a UI image: the skin previews of the screens are 3D
// bodies that a preview camera renders into its target, copied into the image's texture once a
// frame (into the same pixels, so a steady screen allocates nothing).
#include "engine/core/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

namespace screens {

class CameraImage : public engine::Component {
    TWINRUN_COMPONENT("CameraImage")
public:
    engine::Ref<engine::Camera> camera;
    engine::Ref<engine::ui::Image> image;

    const engine::Texture& GetTexture() const { return texture_; }

    void Reflect(engine::Reflector& r) override {
        r.Field("camera", camera);
        r.Field("image", image);
    }
    void OnCreate() override;
    void OnLateFrame() override;
    void OnDestroy() override;

private:
    engine::Texture texture_;
};

}  // namespace screens
