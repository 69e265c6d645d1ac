/*
 * Loads PNG resources as textures and hands out pointers that remain owned by a cache inside the
 * function, keyed by resource path.
 */
#include "engine/ui/Sprites.h"

#include "engine/core/Content.h"
#include "engine/render/Texture.h"

#include <map>
#include <memory>
#include <string>

namespace engine::ui {

const Texture* LoadSprite(std::string_view resourcePath) {
    static std::map<std::string, std::unique_ptr<Texture>, std::less<>> cache;
    if (auto it = cache.find(resourcePath); it != cache.end()) return it->second.get();
    std::unique_ptr<Texture> texture;
    if (std::optional<engine::Image> image = LoadPng(content::ResourceFile(resourcePath, "png"))) {
        texture = std::make_unique<Texture>(std::move(*image));
        texture->SetWrap(TextureWrap::Clamp);
    }
    // A failed load is stored as well, as a null texture, so later calls return null without
    // trying the file again.
    return cache.emplace(std::string(resourcePath), std::move(texture)).first->second.get();
}

}  // namespace engine::ui
