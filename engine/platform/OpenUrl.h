#pragma once
// Opening a web or store address with the system's handler (SDL_OpenURL). Headless runs only log
// it. Only http, https and market addresses without spaces or control characters are opened.
#include <string>
#include <string_view>
#include <vector>

namespace engine::platform {

// False when the address is refused or the system could not open it.
bool OpenUrl(std::string_view url);
// Every address accepted since the last reset, opened or (headless) only logged.
const std::vector<std::string>& OpenedUrls();
void ResetOpenedUrls();

}  // namespace engine::platform
