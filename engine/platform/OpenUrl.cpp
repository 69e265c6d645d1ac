/*
 * Checks an address, records it, and then either logs it or passes it to SDL, depending on the run
 * mode. The record is made before the attempt, so it also holds addresses the system then failed
 * to open, but none that were refused.
 */
#include "engine/platform/OpenUrl.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

#include <SDL.h>

#include <algorithm>
#include <array>

namespace engine::platform {
namespace {

std::vector<std::string>& Opened() {
    static std::vector<std::string> opened;
    return opened;
}

bool IsAcceptable(std::string_view url) {
    static constexpr std::array<std::string_view, 3> kSchemes{"https://", "http://", "market://"};
    const bool knownScheme =
        std::ranges::any_of(kSchemes, [&](std::string_view s) { return url.starts_with(s) && url.size() > s.size(); });
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 text
    // would be refused.
    const bool plainText =
        std::ranges::all_of(url, [](char c) { return static_cast<unsigned char>(c) > 0x20 && c != 0x7F; });
    return knownScheme && plainText && url.size() <= 2048;
}

}  // namespace

bool OpenUrl(std::string_view url) {
    if (!IsAcceptable(url)) {
        log::Warning("OpenURL: refused an address that is not a plain http, https or market address");
        return false;
    }
    Opened().emplace_back(url);
    if (CurrentRunMode() == RunMode::Headless) {
        log::Info("OpenURL: {} (not opened in a headless run)", url);
        return true;
    }
    log::Info("OpenURL: {}", url);
    // SDL hands the address to the desktop's opener as one argument; no shell sees it.
    if (SDL_OpenURL(std::string(url).c_str()) != 0) {
        log::Warning("OpenURL: the system could not open it ({})", SDL_GetError());
        return false;
    }
    return true;
}

const std::vector<std::string>& OpenedUrls() { return Opened(); }
void ResetOpenedUrls() { Opened().clear(); }

}  // namespace engine::platform
