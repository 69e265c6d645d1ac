#pragma once
// Pictures of the default framebuffer, written as PNG files.
#include "engine/app/PlayOptions.h"

#include <filesystem>
#include <string>

namespace engine::app {

// Whether this build can write screenshots; *why says why not.
bool ScreenshotsAvailable(std::string* why);
// Reads the current GL context's default framebuffer and writes it to file.
bool SaveScreenshot(const std::filesystem::path& file, ScreenSize size, std::string* error);

}  // namespace engine::app
