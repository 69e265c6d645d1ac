#pragma once
// RGBA images, textures made of them, and off-screen render targets.
#include "engine/math/Math.h"
#include "engine/render/GpuSlot.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// 8-bit RGBA pixels, rows from the top down.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Image() = default;
    Image(int w, int h, Color fill = {0, 0, 0, 0});
    bool Empty() const { return width <= 0 || height <= 0; }
    // x from the left, y from the top.
    Color At(int x, int y) const;
    void Set(int x, int y, Color c);
    std::uint8_t* Row(int y) { return rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4; }
};

// Decodes a PNG file; nothing (and an error logged with the path) when it can't be read.
std::optional<Image> LoadPng(const std::filesystem::path& file);

enum class TextureWrap { Repeat, Clamp };
enum class TextureFilter { Linear, Point };

class Texture {
public:
    Texture() = default;
    explicit Texture(Image image) : image_(std::move(image)) {}

    int Width() const { return image_.width; }
    int Height() const { return image_.height; }
    const Image& GetImage() const { return image_; }
    void SetImage(Image image);
    // Edits the pixels in place; call Apply() afterwards so the renderer takes them.
    Image& EditImage() { return image_; }
    void Apply() { ++version_; }

    TextureWrap Wrap() const { return wrap_; }
    void SetWrap(TextureWrap wrap);
    TextureFilter Filter() const { return filter_; }
    void SetFilter(TextureFilter filter);

    // The PNG resource it was loaded from, empty for one made in code.
    const std::string& ResourcePath() const { return resourcePath_; }
    void SetResourcePath(std::string path) { resourcePath_ = std::move(path); }

    std::uint64_t Version() const { return version_; }
    GpuSlot& Gpu() const { return gpu_; }

private:
    Image image_;
    std::string resourcePath_;
    TextureWrap wrap_ = TextureWrap::Repeat;
    TextureFilter filter_ = TextureFilter::Linear;
    std::uint64_t version_ = 1;
    mutable GpuSlot gpu_;
};

// An off-screen image a camera renders into (colour and depth), which can then be read back or
// drawn as a texture.
class RenderTarget {
public:
    RenderTarget(int width, int height) { SetSize(width, height); }

    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetSize(int width, int height);

    std::uint64_t Version() const { return version_; }
    GpuSlot& Gpu() const { return gpu_; }

private:
    int width_ = 1;
    int height_ = 1;
    std::uint64_t version_ = 1;
    mutable GpuSlot gpu_;
};

}  // namespace engine
