#pragma once
// Reading back what was drawn, and saving it as PNG (rows from the top down).
#include "engine/render/Texture.h"

#include <filesystem>

namespace engine::gl {

// The default framebuffer's pixels (engine::Screen size), or a target's; empty without a context.
Image ReadPixels();
Image ReadPixels(const RenderTarget& target);

// Writes the image as PNG, creating missing folders; false (and an error logged) on failure.
bool WritePng(const Image& image, const std::filesystem::path& file);
bool WriteScreenshotPng(const std::filesystem::path& file);
bool WriteScreenshotPng(const RenderTarget& target, const std::filesystem::path& file);

}  // namespace engine::gl
