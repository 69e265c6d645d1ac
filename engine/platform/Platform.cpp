/*
 * Holds the run-wide settings and drives the ads, toasts and bridge tasks from inside the input
 * step. PlatformSystem registers a filter with the input system; each Tick routes presses,
 * advances the services, consumes input an ad covers, and rebuilds the overlay list. The render
 * system later calls back into Draw, which paints that same list. Both callbacks hold a weak
 * reference to alive_, so they do nothing once the system is destroyed.
 */
#include "engine/platform/Platform.h"

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/gl/Context.h"
#include "engine/gl/RenderSystem.h"
#include "engine/gl/UiPass.h"
#include "engine/input/Input.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Native.h"
#include "engine/render/Screen.h"
#include "engine/storage/Preferences.h"

#include <algorithm>
#include <cstdlib>

namespace engine::platform {
namespace {
RunMode gMode = RunMode::Headless;
bool gSelfPlayEndsRun = true;
std::uint32_t gRunSeed = 0;
}  // namespace

void SetRunMode(RunMode mode) {
    // Setting the mode already in force has no effect, so asking for headless in a headless run
    // keeps an activity installed by hand.
    if (mode == gMode) return;
    gMode = mode;
    if (mode == RunMode::Window) {
        native::InstallDesktopActivity();
        Haptics::OpenDevice();
    } else {
        native::RemoveActivity();
        Haptics::CloseDevice();
    }
}
RunMode CurrentRunMode() { return gMode; }
void SetSelfPlayEndsRun(bool ends) { gSelfPlayEndsRun = ends; }
bool SelfPlayEndsRun() { return gSelfPlayEndsRun; }
void SetRunSeed(std::uint32_t seed) { gRunSeed = seed; }
std::uint32_t RunSeed() { return gRunSeed; }

std::filesystem::path SettingsFile(std::string_view name) {
    return content::Root() / "settings" / (std::string(name) + ".json");
}

void OverrideFromEnvironment(std::string& value, const char* variable) {
    if (const char* v = std::getenv(variable); v && *v) value = v;
}

std::filesystem::path DataFolder() { return Preferences::DataFolder(); }

namespace {

// The first press of the frame, the pointer's or a new touch's, goes to an ad or banner under it;
// what pressed there then belongs to the overlay until released.
void PressOverlay(InputSystem& input, ads::AdSdk& sdk) {
    const auto began = [](const Touch& t) { return t.phase == TouchPhase::Began; };
    const auto touches = input.Touches();
    const auto touch = std::find_if(touches.begin(), touches.end(), began);
    if (!input.PointerPressed() && touch == touches.end()) return;
    // The pointer wins when it and a new touch both begin in this frame; only that one position is
    // offered to the ads.
    const Vec2 at = input.PointerPressed() ? input.PointerPosition() : touch->position;
    if (!sdk.PressAt(at, Screen::Width(), Screen::Height())) return;
    input.ConsumePointer();
    // Walks from the back and asks for the list anew each time, so an entry dropped by
    // ConsumeTouch would shift only those already visited.
    for (std::size_t i = touches.size(); i-- > 0;)
        if (began(input.Touches()[i])) input.ConsumeTouch(input.Touches()[i].fingerId);
}

}  // namespace

PlatformSystem::PlatformSystem(World& world)
    : world_(world), pass_(std::make_unique<gl::UiPass>()), alive_(std::make_shared<bool>(true)) {
    list_.Reserve(1024, 16);
    // The filter stays with the input system, which may outlive this one as the world closes.
    world.GetSystem<InputSystem>().AddFilter([this, alive = std::weak_ptr<bool>(alive_)](InputSystem& input) {
        if (!alive.expired()) Tick(input);
    });
}

// The filter and the overlay pass are not unregistered here; they fall silent when alive_ expires.
// The pass's resources are released only while a GL context exists, and the inset returns to zero
// so that no band stays reserved for a banner.
PlatformSystem::~PlatformSystem() {
    if (gl::HasContext()) pass_->Release();
    Screen::SetBottomInset(0);
}

void PlatformSystem::Tick(InputSystem& input) {
    const float realDelta = world_.GetClock().unscaledDeltaTime;
    const bool window = CurrentRunMode() == RunMode::Window;
    ads::AdSdk& sdk = ads::AdSdk::Instance();
    // A press that closes the ad takes this frame's input too, though the ad is gone after Update.
    const bool covered = sdk.Showing().has_value();
    if (window) PressOverlay(input, sdk);
    sdk.Update(realDelta);
    // Toasts advance before the tasks run, so a toast that a task shows starts with its full time
    // instead of losing this frame's delta.
    native::Toasts::Update(realDelta);
    native::RunUiThreadTasks();
    // The second check catches an ad that first appears during this Tick, including one started by
    // a task.
    if (covered || sdk.Showing()) input.ConsumeAll();
    Screen::SetBottomInset(sdk.ReservedBottom(Screen::Width(), Screen::Height()));
    // Whatever is drawn, window or off-screen, shows the banners and ads as a player sees them.
    if (window || gl::HasContext()) UpdateOverlayPass();
}

// Shown grows with each enqueued toast, so a changed size signals a new one, and also a Reset.
// Removing the pass and adding it again puts it after passes registered meanwhile. A passId_ of 0
// means none is registered, and an empty list keeps it so.
void PlatformSystem::UpdateOverlayPass() {
    builder_.Build(list_, Screen::Width(), Screen::Height());
    const bool adShown = ads::AdSdk::Instance().Showing().has_value();
    const std::size_t toastsShown = native::Toasts::Shown().size();
    const bool newOnTop = (adShown && !adShown_) || toastsShown != toastsShown_;
    adShown_ = adShown;
    toastsShown_ = toastsShown;

    auto& render = world_.GetSystem<gl::RenderSystem>();
    if (passId_ != 0 && (list_.Empty() || newOnTop)) {
        render.RemoveOverlayPass(passId_);
        passId_ = 0;
    }
    if (passId_ == 0 && !list_.Empty())
        passId_ = render.AddOverlayPass([this, alive = std::weak_ptr<bool>(alive_)](int w, int h) {
            if (!alive.expired()) Draw(w, h);
        });
}

void PlatformSystem::Draw(int width, int height) { pass_->Draw(list_, width, height); }

void EnsureTicking() {
    // GetSystem is called for its effect alone, and the returned system is not used.
    if (World::HasCurrent()) World::Current().GetSystem<PlatformSystem>();
}

namespace detail {

// On failure text is left as it was and nothing is logged, which is what keeps a missing settings
// file quiet.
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
