#include "engine/gl/Capture.h"

#include "engine/core/Log.h"
#include "engine/gl/Context.h"
#include "engine/gl/Resources.h"
#include "engine/render/Screen.h"

#include <epoxy/gl.h>

#include <system_error>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine::gl {

namespace {

// Reads the bound framebuffer; GL gives rows bottom first, the image keeps them top first.
Image ReadBound(int width, int height) {
    Image image(width, height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> row(rowBytes);
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* top = image.Row(y);
        std::uint8_t* bottom = image.Row(height - 1 - y);
        std::copy(top, top + rowBytes, row.data());
        std::copy(bottom, bottom + rowBytes, top);
        std::copy(row.begin(), row.end(), bottom);
    }
    return image;
}

}  // namespace

Image ReadPixels() {
    if (!HasContext()) return {};
    BindTarget(nullptr);
    return ReadBound(Screen::Width(), Screen::Height());
}

Image ReadPixels(const RenderTarget& target) {
    if (!HasContext()) return {};
    BindTarget(&target);
    Image image = ReadBound(target.Width(), target.Height());
    BindTarget(nullptr);
    return image;
}

bool WritePng(const Image& image, const std::filesystem::path& file) {
    if (image.Empty()) {
        log::Error("Screenshot '{}' not written: nothing was drawn (no GL context)", file.string());
        return false;
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        log::Error("Screenshot '{}' couldn't be written", file.string());
        return false;
    }
    return true;
}

bool WriteScreenshotPng(const std::filesystem::path& file) { return WritePng(ReadPixels(), file); }

bool WriteScreenshotPng(const RenderTarget& target, const std::filesystem::path& file) {
    return WritePng(ReadPixels(target), file);
}

}  // namespace engine::gl
