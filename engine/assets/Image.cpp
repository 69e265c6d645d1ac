/*
 * Converts between encoded image bytes and RGBA8 pixel buffers through the stb libraries. Decoding
 * reports a failure only as an empty result, while writing logs whether validation, encoding or
 * file output failed. Encoding goes to memory before the target file is opened, so an image that
 * can't be encoded leaves an existing file untouched.
 */
#include "engine/assets/Image.h"

#include "engine/core/Log.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <fstream>
#include <limits>

namespace engine::assets {

std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes) {
    // stb takes the length as an int, so a longer buffer must be refused before the cast below.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    int width = 0, height = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!data) return std::nullopt;
    Image image;
    image.width = width;
    image.height = height;
    // Four channels were requested, so the copy is sized by 4 and not by channels, which holds the
    // source's own count: 2x3 pixels give 24 bytes.
    image.pixels.assign(data, data + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(data);
    return image;
}

namespace {
void AppendBytes(void* context, void* data, int size) {
    auto& out = *static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}
}  // namespace

bool WritePng(const std::filesystem::path& file, const Image& image) {
    if (!image.IsValid()) {
        log::Error("{}: image of {}x{} with {} bytes can't be written", file.string(), image.width, image.height,
                   image.pixels.size());
        return false;
    }
    std::vector<std::uint8_t> encoded;
    if (!stbi_write_png_to_func(AppendBytes, &encoded, image.width, image.height, 4, image.pixels.data(),
                                image.width * 4)) {
        log::Error("{}: the image couldn't be encoded", file.string());
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
    if (!out) {
        log::Error("{}: the file couldn't be written", file.string());
        return false;
    }
    return true;
}

}  // namespace engine::assets
