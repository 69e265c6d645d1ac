/*
 * Copies pixels out of a framebuffer into an Image and encodes images as PNG files. Both
 * ReadPixels overloads bind their source and then share ReadBound, which turns GL's row order
 * around. Both WriteScreenshotPng overloads pass that result to WritePng, where the empty image of
 * a missing context ends as a logged error and false. Reading leaves the default framebuffer
 * bound.
 */
#include "engine/gl/Capture.h"

#include "engine/core/Log.h"
#include "engine/gl/Context.h"
#include "engine/gl/Resources.h"
#include "engine/render/Screen.h"

#include <epoxy/gl.h>

#include <cstdio>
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
    // Rows must be packed tightly: with an alignment of 8, an odd width would get padding and a
    // row would no longer take exactly width * 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> row(rowBytes);
    // Swaps rows in pairs through one spare row. With height 5, rows 0 and 4 and rows 1 and 3
    // change places, and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* top = image.Row(y);
        std::uint8_t* bottom = image.Row(height - 1 - y);
        std::copy(top, top + rowBytes, row.data());
        std::copy(bottom, bottom + rowBytes, top);
        std::copy(row.begin(), row.end(), bottom);
    }
    return image;
}

// Encodes into the file and checks every write, the flush and the close (a full disk fails there).
bool WritePngFile(const Image& image, const std::filesystem::path& file) {
    std::FILE* f = std::fopen(file.string().c_str(), "wb");
    if (!f) return false;
    bool written = true;
    // The callback can't return a failure to the encoder, so it clears the flag behind the context
    // pointer; later successful writes don't set it again.
    auto write = [](void* context, void* data, int size) {
        auto* state = static_cast<std::pair<std::FILE*, bool*>*>(context);
        if (std::fwrite(data, 1, static_cast<std::size_t>(size), state->first) != static_cast<std::size_t>(size))
            *state->second = false;
    };
    std::pair<std::FILE*, bool*> state{f, &written};
    const int encoded =
        stbi_write_png_to_func(write, &state, image.width, image.height, 4, image.rgba.data(), image.width * 4);
    written = written && std::fflush(f) == 0;
    // fclose stands first in the chain so that the file is closed even when an earlier step
    // failed.
    return std::fclose(f) == 0 && written && encoded != 0;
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
    // With ec this overload doesn't throw; a folder that couldn't be made shows up when the file
    // can't be opened.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!WritePngFile(image, file)) {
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
