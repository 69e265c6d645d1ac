/*
 * Walks the shop's skins in a routine that spans frames: each skin's model is copied under this
 * object and framed by the camera, and the rendered target is saved as a PNG. One wait lets the
 * picture be drawn before it is read; a second separates hiding the copy from the next skin. A
 * path that fails the check is logged and the run goes on.
 */
#include "screens/CaptureSkin.h"

#include "screens/ModelFrame.h"

#include "framework/Stiltano.h"
#include "stiltano/Player.h"

#include "engine/assets/Instantiate.h"
#include "engine/gl/Capture.h"
#include "engine/platform/Platform.h"

namespace Stiltano {
namespace {

bool IsPlainRelative(std::string_view text, bool singleName) {
    const std::filesystem::path path(text);
    if (text.empty() || path.is_absolute()) return false;
    int parts = 0;
    for (const auto& part : path) {
        // A trailing slash yields an empty last part, so "skins/" is refused; "skins/blob" passes
        // as a folder but, with two parts, not as an id.
        if (part == "." || part == ".." || part.empty()) return false;
        ++parts;
    }
    return !singleName || parts == 1;
}

// Of the picture, on each side of the skin.
constexpr float kMargin = 0.06f;

}  // namespace

std::optional<std::filesystem::path> CaptureSkin::PictureFile(const std::filesystem::path& dataFolder,
                                                              std::string_view savePath, std::string_view id) {
    if (!IsPlainRelative(savePath, false) || !IsPlainRelative(id, true)) return std::nullopt;
    return dataFolder / std::filesystem::path(savePath) / (std::string(id) + ".png");
}

engine::Routine CaptureSkin::IECapture() {
    ShopManager* shop = ShopManager::Instance();
    if (!shop) co_return;
    // Copied, because the loop is suspended between skins and a change to the shop's list could
    // invalidate a direct iteration.
    const std::vector<std::string> skins = shop->Data().skinList;
    for (const std::string& id : skins) {
        const engine::assets::Prefab* model = shop->GetSkinModel(id);
        engine::SceneObject* copy = model ? engine::assets::Instantiate(*model, &GetTransform()) : nullptr;
        if (copy)
            if (auto* player = copy->GetComponentInChildren<Player>(true)) player->CalculateWeight("+10");
        engine::Camera* camera = cam.Get();
        if (camera) screens::FitInView(*camera, Owner(), kMargin);
        co_await engine::EndOfFrame();

        // Looked up again, since the camera may have gone during the wait.
        camera = cam.Get();
        const auto& target = camera ? camera->TargetTexture() : nullptr;
        const auto file = PictureFile(engine::platform::DataFolder(), savePath, id);
        if (!file)
            engine::log::Error("CaptureSkin: '{}' / '{}' is not a folder and a name inside the data folder", savePath,
                               id);
        else if (target) engine::gl::WritePng(engine::gl::ReadPixels(*target), *file);

        if (copy) copy->SetActive(false);
        engine::log::Error("{}, {}", id, copy && copy->ActiveSelf() ? "True" : "False");
        co_await engine::EndOfFrame();
    }
}

}  // namespace Stiltano
