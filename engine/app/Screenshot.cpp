/*
 * Both functions refuse the request by returning false, and write the reason only when the caller
 * passes a string for it.
 */
#include "engine/app/Screenshot.h"

namespace engine::app {

bool ScreenshotsAvailable(std::string* why) {
    if (why) *why = "screenshots are not available yet: the renderer can't read back pictures";
    return false;
}

bool SaveScreenshot(const std::filesystem::path&, ScreenSize, std::string* error) {
    if (error) *error = "screenshots are not available yet";
    return false;
}

}  // namespace engine::app
