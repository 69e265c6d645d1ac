#include "tools/GameDebug.h"

#include "jellomo/Gameplay.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/gl/Capture.h"
#include "engine/gl/Context.h"
#include "engine/render/Screen.h"
#include "engine/ui/DebugGui.h"

#include <fmt/format.h>

#include <algorithm>

namespace tools {

using engine::ui::DebugGui;

void BlobDebug::StartRun() {
    if (auto* game = Jellomo::Gameplay::Instance()) game->Play();
}

namespace {
std::filesystem::path& Folder() {
    static std::filesystem::path folder = "Screenshots";
    return folder;
}

LevelShot& Shot() {
    static LevelShot shot;
    return shot;
}
}  // namespace

const LevelShot& LastLevelShot() { return Shot(); }
void RecordLevelShot(int level, bool written) {
    LevelShot& shot = Shot();
    shot = {level, written, shot.taken + 1};
}

std::filesystem::path LevelScreenshotPath(int level) { return Folder() / fmt::format("level_{:03}.png", level); }
void SetScreenshotFolder(std::filesystem::path folder) { Folder() = std::move(folder); }

bool SceneOpen(std::string_view name) {
    return engine::World::HasCurrent() && engine::World::Current().FindScene(name) != nullptr;
}

bool CaptureScreenshot(const std::filesystem::path& file) {
    if (engine::gl::WriteScreenshotPng(file)) return true;
    engine::log::Error("Screenshot {} couldn't be written", file.string());
    return false;
}

std::string_view FrameTimeText(float deltaTime, char (&buffer)[64]) {
    const float fps = deltaTime > 0 ? 1 / deltaTime : 0;
    const auto end = fmt::format_to_n(buffer, sizeof buffer - 1, "{:.1f} ms ({:.0f} fps)", deltaTime * 1000, fps);
    return {buffer, end.size < sizeof buffer ? end.size : sizeof buffer - 1};
}

engine::Rect DebugButtonBox(DebugButton button) {
    constexpr float kWidth = 150, kHeight = 70;
    const float width = static_cast<float>(DebugGui::ScreenWidth());
    const float height = static_cast<float>(DebugGui::ScreenHeight());
    const float banner = std::clamp(engine::Screen::BottomInset(), 0.f, height / 2);
    const float x = button == DebugButton::Next ? width - kWidth : 0;
    return {x, height - banner - kHeight, kWidth, kHeight};
}

DebugButton DrawDebugOverlay(std::string_view frameTimeText) {
    const int width = DebugGui::ScreenWidth();
    const int height = DebugGui::ScreenHeight();
    const int h = height * 2 / 100;
    DebugGui::Label({0, 0, static_cast<float>(width), static_cast<float>(h)}, frameTimeText, static_cast<float>(h),
                    {0, 0, 0.5f, 1});
    DebugGui::SetButtonFontSize(50);
    if (DebugGui::Button(DebugButtonBox(DebugButton::Next), "Next")) return DebugButton::Next;
    if (DebugGui::Button(DebugButtonBox(DebugButton::Prev), "Prev")) return DebugButton::Prev;
    return DebugButton::None;
}

}  // namespace tools
