#pragma once
// What the outside-service stand-ins share: how the run is shown, the run's seed, their settings
// files, and the engine system that advances them on the world's real time.
#include "engine/core/World.h"
#include "engine/platform/Overlay.h"
#include "engine/render/DrawList2D.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class InputSystem;
}
namespace engine::gl {
class UiPass;
}

namespace engine::platform {

enum class RunMode { Window, Headless };

// Headless until the window back end says otherwise: nothing is shown, no URL is opened.
// A window run has the desktop activity (toasts) and looks for a rumbling device; switching back
// to headless removes both.
void SetRunMode(RunMode mode);
RunMode CurrentRunMode();

// Whether a run ends once a self-playing game is over: true for headless runs and the browser
// page (which reports the run), false for a desktop window, which stays on the result.
void SetSelfPlayEndsRun(bool ends);
bool SelfPlayEndsRun();

// The run's --seed; the stand-ins' own random streams mix it with their settings' seeds.
void SetRunSeed(std::uint32_t seed);
std::uint32_t RunSeed();

// content/settings/<name>.json
std::filesystem::path SettingsFile(std::string_view name);

// Reads a settings record from a file. A missing file leaves the record as it is (quietly); a
// malformed one, or fields of the wrong kind, are logged with the file and the position or field,
// and leave those values as they are. Returns whether the file was read without a fault.
template <class T>
bool ReadSettings(const std::filesystem::path& file, T& record);
// A setting the environment overrides: value becomes $variable when that is set and not empty.
void OverrideFromEnvironment(std::string& value, const char* variable);

// The user's data folder for the game (Preferences::DataFolder()).
std::filesystem::path DataFolder();

// Advances the ad stand-in, the native bridge's user-interface tasks and the toasts once a frame,
// by the frame's real (unscaled) time, so they keep going while game time is frozen. They advance
// inside the input step, as an input filter, right after the frame's events are applied and
// before the UI or the game reads them:
// - in a window, a pointer press goes to the ad overlay or a visible banner first; one that
//   takes it consumes the pointer;
// - while a full-screen ad is on screen, all of the frame's input is consumed (window and
//   headless runs alike), from the frame the ad appears.
// Wherever frames are drawn (a window, or a headless run's off-screen context) it also draws them
// over everything else (a GL overlay pass, added again whenever a new ad or toast appears so that
// it stays on top), and it keeps engine::Screen's bottom inset at the band the banner takes.
class PlatformSystem final : public System {
public:
    explicit PlatformSystem(World& world);
    ~PlatformSystem() override;

    // What the overlay pass draws this frame.
    const DrawList2D& Overlay() const { return list_; }

private:
    void Tick(InputSystem& input);
    void UpdateOverlayPass();
    void Draw(int width, int height);

    World& world_;
    OverlayBuilder builder_;
    DrawList2D list_;
    std::unique_ptr<gl::UiPass> pass_;
    std::shared_ptr<bool> alive_;
    int passId_ = 0;
    bool adShown_ = false;
    std::size_t toastsShown_ = 0;
};

// Makes sure the current world (if any) advances the stand-ins.
void EnsureTicking();

namespace detail {
bool ReadSettingsText(const std::filesystem::path& file, std::string& text);
void ReportSettingsFault(const std::filesystem::path& file, std::string_view what);
}  // namespace detail

}  // namespace engine::platform

#include "engine/storage/JsonText.h"

template <class T>
bool engine::platform::ReadSettings(const std::filesystem::path& file, T& record) {
    std::string text;
    if (!detail::ReadSettingsText(file, text)) return false;
    std::string error;
    const bool parsed = json::FromText(text, record, &error);
    if (!error.empty()) detail::ReportSettingsFault(file, error);
    return parsed && error.empty();
}
