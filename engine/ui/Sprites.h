#pragma once
// Sprites: PNG images of the content resources, loaded once and kept for the whole run.
#include <string_view>

namespace engine {
class Texture;
}

namespace engine::ui {

// The texture of content/resources/<path>.png; nothing (the loader logs why, once) when it can't be read.
const Texture* LoadSprite(std::string_view resourcePath);

}  // namespace engine::ui
