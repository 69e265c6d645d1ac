#pragma once
// A development tool of the stilt game: renders a preview picture of every skin of the catalogue
// with its camera's off-screen target and writes it as <data folder>/<savePath>/<id>.png.
#include "engine/core/Reflect.h"
#include "engine/core/Routine.h"
#include "engine/render/Camera.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Stiltano {

class CaptureSkin : public engine::Component {
    TWINRUN_COMPONENT("Stiltano.CaptureSkin")
public:
    std::string savePath;
    engine::Ref<engine::Camera> cam;

    // Where a skin's picture goes; nothing when the folder or the id would leave the folder
    // (an absolute path, "." or ".." parts, or an id that isn't a plain name).
    static std::optional<std::filesystem::path> PictureFile(const std::filesystem::path& dataFolder,
                                                            std::string_view savePath, std::string_view id);

    void Reflect(engine::Reflector& r) override {
        r.Field("savePath", savePath);
        r.Field("cam", cam);
    }
    void OnStart() override { StartRoutine(IECapture()); }

private:
    engine::Routine IECapture();
};

}  // namespace Stiltano
