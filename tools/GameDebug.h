#pragma once
// The developer overlay: frame time, level stepping, and a routine that screenshots every level.
#include "framework/Jellomo.h"
#include "framework/Stiltano.h"

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/Routine.h"
#include "engine/input/Input.h"

#include <filesystem>
#include <string>

namespace tools {

struct BlobDebug {
    using Game = framework::BlobGame;
    static constexpr std::string_view kName = "Jellomo.GameDebug";
    static constexpr framework::BlobScene kGameplay = framework::BlobScene::GameplayJM;
    static constexpr std::string_view kHomeScene = "HomeJM";
    static void StartRun();  // the gameplay controller's Play
};

struct StiltDebug {
    using Game = framework::StiltGame;
    static constexpr std::string_view kName = "Stiltano.GameDebug";
    static constexpr framework::StiltScene kGameplay = framework::StiltScene::Gameplay;
    static constexpr std::string_view kHomeScene = "Main";
    static void StartRun() {}  // a stilt run starts on the first touch
};

// "Screenshots/level_007.png" for level 7 (in the screenshot folder, "Screenshots" unless set).
std::filesystem::path LevelScreenshotPath(int level);
void SetScreenshotFolder(std::filesystem::path folder);
// Whether the scene of that name is open in the current world.
bool SceneOpen(std::string_view name);
// Writes the frame on screen to file; false (logged) without a GL context.
bool CaptureScreenshot(const std::filesystem::path& file);
// The last level the screenshot routine captured, and whether its picture was written.
struct LevelShot {
    int level = 0;
    bool written = false;
    int taken = 0;  // pictures tried since the process started
};
const LevelShot& LastLevelShot();
void RecordLevelShot(int level, bool written);
enum class DebugButton { None, Next, Prev, SaveReplay };
// The button's box in GUI pixels (origin top-left, y down): 150 × 70 in the bottom corner, Next on
// the right and Prev on the left, standing on the band the ad banner covers (at most half the
// screen, as the canvases keep clear of it); Save replay, 300 × 70, centred a row above them.
engine::Rect DebugButtonBox(DebugButton button);
// Draws the frame-time readout, the Next, Prev and Save replay buttons and the last save's note;
// says which button was pressed.
DebugButton DrawDebugOverlay(std::string_view frameTimeText);
// Copies the run's recording so far beside the screenshots ("Screenshots/replay_001.txt", the
// first free number) and says where, in the log and on the overlay for a few seconds.
void SaveReplayBesideScreenshots();
// Writes "{ms} ms ({fps} fps)" into buffer (no allocation); returns the text.
std::string_view FrameTimeText(float deltaTime, char (&buffer)[64]);

template <class Rules>
class GameDebug : public engine::Component {
    TWINRUN_COMPONENT(Rules::kName)
public:
    using Game = typename Rules::Game;

    bool debug = false;
    bool autoScreenshot = false;  // starts the screenshot routine when the component first runs
    float deltaTime = 0;
    // The overlay and the screenshot routine asked for by the developer (F1 in the window,
    // --debug, `level shots`), whatever the scene's settings; kept across scene reloads.
    static inline bool shown = false;
    static inline bool screenshotEveryLevel = false;

    void Reflect(engine::Reflector& r) override {
        r.Field("debug", debug);
        r.Field("autoScreenshot", autoScreenshot);
        r.Handler("IEAutoScreenshot", [this] { StartRoutine(IEAutoScreenshot()); });
    }

    void OnStart() override {
        if (autoScreenshot || screenshotEveryLevel) StartRoutine(IEAutoScreenshot());
    }

    void OnFrame() override {
        deltaTime += (engine::Time::UnscaledDelta() - deltaTime) * 0.1f;
        if (engine::Input::KeyPressed(engine::Key::F1)) shown = !shown;
        if (debug || shown) DrawOverlay();
    }

    void StepLevel(int by) {
        auto* profile = framework::Profile<Game>::Instance();
        if (!profile) return;
        profile->SetLevel(profile->Level() + by);  // Prev at level 1 stays at 1
        if (auto* master = framework::SceneMaster<Game>::Instance()) master->ReloadScene(Rules::kGameplay);
    }

    engine::Routine IEAutoScreenshot() {
        co_await engine::EndOfFrame();
        // The run starts from the home screen, once it is open (it loads a frame or more later).
        co_await engine::WaitUntil{[] { return SceneOpen(Rules::kHomeScene); }};
        Rules::StartRun();
        co_await engine::WaitSeconds(0.5f);
        if (auto* profile = framework::Profile<Game>::Instance()) {
            const int level = profile->Level();
            RecordLevelShot(level, CaptureScreenshot(LevelScreenshotPath(level)));
            profile->SetLevel(level + 1);
        }
        co_await engine::EndOfFrame();
        if (auto* master = framework::SceneMaster<Game>::Instance()) master->ReloadScene(Rules::kGameplay);
    }

private:
    void DrawOverlay() {
        char buffer[64];
        DrawOverlay(FrameTimeText(deltaTime, buffer));
    }
    void DrawOverlay(std::string_view frameTime) {
        switch (DrawDebugOverlay(frameTime)) {
            case DebugButton::Next: StepLevel(1); break;
            case DebugButton::Prev: StepLevel(-1); break;
            case DebugButton::SaveReplay: SaveReplayBesideScreenshots(); break;
            case DebugButton::None: break;
        }
    }
};

using JellomoGameDebug = GameDebug<BlobDebug>;
using StiltanoGameDebug = GameDebug<StiltDebug>;

}  // namespace tools
