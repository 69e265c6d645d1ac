/*
 * Decodes PNG files to 8-bit RGBA, reads and writes single pixels as float colours, and counts
 * changes to textures and render targets. The setters raise version_, so a user that remembers the
 * last number it saw can tell that its copy is out of date.
 */
#include "engine/render/Texture.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cstring>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {
// Adding 0.5 rounds to the nearest byte instead of cutting off: 0.5 gives 127.5, then 128. The
// clamp comes first so that the result fits a byte.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }
}  // namespace

Image::Image(int w, int h, Color fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = ToByte(fill.r);
        rgba[i + 1] = ToByte(fill.g);
        rgba[i + 2] = ToByte(fill.b);
        rgba[i + 3] = ToByte(fill.a);
    }
}

Color Image::At(int x, int y) const {
    // Outside the image reads as transparent black, and Set ignores such points. Inside, with
    // width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    const std::uint8_t* p =
        rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

void Image::Set(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::uint8_t* p =
        rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

std::optional<Image> LoadPng(const std::filesystem::path& file) {
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for four channels whatever the file holds, which is why the copy below
    // takes w * h * 4 bytes; channels receives the file's own count.
    stbi_uc* pixels = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        log::Error("Image '{}' couldn't be read: {}", file.string(), stbi_failure_reason());
        return std::nullopt;
    }
    Image image;
    image.width = w;
    image.height = h;
    image.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(pixels);
    return image;
}

void Texture::SetImage(Image image) {
    image_ = std::move(image);
    ++version_;
}

void Texture::SetWrap(TextureWrap wrap) {
    wrap_ = wrap;
    ++version_;
}

void Texture::SetFilter(TextureFilter filter) {
    filter_ = filter;
    ++version_;
}

void RenderTarget::SetSize(int width, int height) {
    // A target is at least one pixel each way, even for zero or negative sizes.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    ++version_;
}

}  // namespace engine
