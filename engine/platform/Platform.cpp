#include "engine/platform/Platform.h"

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Native.h"

#include <cstdlib>

namespace engine::platform {
namespace {
RunMode gMode = RunMode::Headless;
std::uint32_t gRunSeed = 0;
}  // namespace

void SetRunMode(RunMode mode) { gMode = mode; }
RunMode CurrentRunMode() { return gMode; }
void SetRunSeed(std::uint32_t seed) { gRunSeed = seed; }
std::uint32_t RunSeed() { return gRunSeed; }

std::filesystem::path SettingsFile(std::string_view name) {
    return content::Root() / "settings" / (std::string(name) + ".json");
}

std::filesystem::path DataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "twinrun";
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".local" / "share" / "twinrun";
    return std::filesystem::current_path() / "twinrun-data";
}

void PlatformSystem::OnInput() {
    const float realDelta = world_.GetClock().unscaledDeltaTime;
    ads::AdSdk::Instance().Update(realDelta);
    native::Toasts::Update(realDelta);
    native::RunUiThreadTasks();
}

void EnsureTicking() {
    if (World::HasCurrent()) World::Current().GetSystem<PlatformSystem>();
}

namespace detail {

bool ReadSettingsText(const std::filesystem::path& file, std::string& text) {
    auto read = content::ReadText(file);
    if (!read) return false;
    text = std::move(*read);
    return true;
}

void ReportSettingsFault(const std::filesystem::path& file, std::string_view what) {
    log::Error("{}: {}", file.string(), what);
}

}  // namespace detail
}  // namespace engine::platform
