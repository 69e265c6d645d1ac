#pragma once
// RGBA8 images: read from PNG resources, written by screenshots and tools.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace engine::assets {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, rows top to bottom

    bool IsValid() const {
        return width > 0 && height > 0 && pixels.size() == static_cast<std::size_t>(width) * height * 4;
    }
};

// Nothing when the bytes are not a readable image.
std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes);
// Logs the reason and returns false when the image is invalid or the file can't be written.
bool WritePng(const std::filesystem::path& file, const Image& image);

}  // namespace engine::assets
