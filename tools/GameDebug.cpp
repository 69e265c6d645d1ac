/*
 * Draws the debug buttons and frame-time text, names the files for level pictures and replays, and
 * remembers the last picture tried. The folder, the last shot and the save note are function-local
 * statics, built on first use and shared by every caller in the process. DrawDebugOverlay only
 * reports a press; the caller acts on it, and SaveReplayBesideScreenshots leaves a note that later
 * overlay calls show until its time is up.
 */
#include "tools/GameDebug.h"

#include "jellomo/Gameplay.h"

#include "engine/app/Recording.h"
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
    // The right side is built in full before the assignment, so taken counts on from its old
    // value.
    shot = {level, written, shot.taken + 1};
}

std::filesystem::path LevelScreenshotPath(int level) { return Folder() / fmt::format("level_{:03}.png", level); }
void SetScreenshotFolder(std::filesystem::path folder) { Folder() = std::move(folder); }

bool SceneOpen(std::string_view name) {
    // Without a current world no scene counts as open, so a routine waiting on this keeps waiting.
    return engine::World::HasCurrent() && engine::World::Current().FindScene(name) != nullptr;
}

bool CaptureScreenshot(const std::filesystem::path& file) {
    if (engine::gl::WriteScreenshotPng(file)) return true;
    engine::log::Error("Screenshot {} couldn't be written", file.string());
    return false;
}

std::string_view FrameTimeText(float deltaTime, char (&buffer)[64]) {
    const float fps = deltaTime > 0 ? 1 / deltaTime : 0;
    // format_to_n reports the untruncated length, so the view is cut to the 63 characters that
    // fit. It points into buffer and lives no longer than that. 0.02 s gives "20.0 ms (50 fps)",
    // and 0 gives 0 fps.
    const auto end = fmt::format_to_n(buffer, sizeof buffer - 1, "{:.1f} ms ({:.0f} fps)", deltaTime * 1000, fps);
    return {buffer, end.size < sizeof buffer ? end.size : sizeof buffer - 1};
}

engine::Rect DebugButtonBox(DebugButton button) {
    constexpr float kWidth = 150, kHeight = 70, kSaveWidth = 300, kRowGap = 10;
    const float width = static_cast<float>(DebugGui::ScreenWidth());
    const float height = static_cast<float>(DebugGui::ScreenHeight());
    const float banner = std::clamp(engine::Screen::BottomInset(), 0.f, height / 2);
    // For a 600 × 1000 screen with a banner of 100, bottom is 830, Save replay sits at y 750 and
    // Next at x 450.
    const float bottom = height - banner - kHeight;
    if (button == DebugButton::SaveReplay)
        return {(width - kSaveWidth) / 2, bottom - kHeight - kRowGap, kSaveWidth, kHeight};
    const float x = button == DebugButton::Next ? width - kWidth : 0;
    return {x, bottom, kWidth, kHeight};
}

namespace {

constexpr double kNoteSeconds = 4;

struct SaveNote {
    char text[256] = {};
    // -1 lies before the 0 RealTime gives without a world, so no note shows before the first save.
    double until = -1;  // real time the note shows until
};

SaveNote& Note() {
    static SaveNote note;
    return note;
}

double RealTime() { return engine::World::HasCurrent() ? engine::World::Current().GetClock().realTime : 0; }

std::filesystem::path FreeReplayPath() {
    for (int n = 1;; ++n) {
        auto file = Folder() / fmt::format("replay_{:03}.txt", n);
        std::error_code ec;
        // An error in the check also reads as free, which ends the search; the save then reports
        // any trouble.
        if (!std::filesystem::exists(file, ec)) return file;
    }
}

void DrawSaveNote() {
    const SaveNote& note = Note();
    if (RealTime() > note.until) return;
    const engine::Rect save = DebugButtonBox(DebugButton::SaveReplay);
    const float size = 24;
    DebugGui::Label({0, save.y - size - 8, static_cast<float>(DebugGui::ScreenWidth()), size}, note.text, size,
                    {1, 1, 1, 1});
}

}  // namespace

void SaveReplayBesideScreenshots() {
    std::error_code ec;
    std::filesystem::create_directories(Folder(), ec);
    const std::filesystem::path file = FreeReplayPath();
    std::string error;
    SaveNote& note = Note();
    // The size limit keeps one char back for the terminator, written where the text or its cut
    // ends.
    if (engine::app::SaveCurrentRecording(file, &error)) {
        engine::log::Info("Replay saved to {}", file.string());
        *fmt::format_to_n(note.text, sizeof note.text - 1, "Replay saved to {}", file.string()).out = '\0';
    } else {
        engine::log::Error("Replay not saved: {}", error);
        *fmt::format_to_n(note.text, sizeof note.text - 1, "Replay not saved: {}", error).out = '\0';
    }
    note.until = RealTime() + kNoteSeconds;
}

DebugButton DrawDebugOverlay(std::string_view frameTimeText) {
    const int width = DebugGui::ScreenWidth();
    const int height = DebugGui::ScreenHeight();
    const int h = height * 2 / 100;
    DebugGui::Label({0, 0, static_cast<float>(width), static_cast<float>(h)}, frameTimeText, static_cast<float>(h),
                    {0, 0, 0.5f, 1});
    DebugGui::SetButtonFontSize(50);
    // A press returns at once, so the later buttons and the note aren't drawn in that call.
    if (DebugGui::Button(DebugButtonBox(DebugButton::Next), "Next")) return DebugButton::Next;
    if (DebugGui::Button(DebugButtonBox(DebugButton::Prev), "Prev")) return DebugButton::Prev;
    if (DebugGui::Button(DebugButtonBox(DebugButton::SaveReplay), "Save replay")) return DebugButton::SaveReplay;
    DrawSaveNote();
    return DebugButton::None;
}

}  // namespace tools
