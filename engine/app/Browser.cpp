// The browser back end: the same SDL window code on a WebGL 2 canvas, driven by the page's
// animation frames instead of a loop of our own.
#ifdef __EMSCRIPTEN__
#include "engine/app/FirstGameFrame.h"
#include "engine/app/Play.h"
#include "engine/app/SdlPlatform.h"
#include "engine/app/Session.h"
#include "engine/app/WindowEvents.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/gl/RenderSystem.h"
#include "engine/storage/Json.h"
#include "engine/storage/Preferences.h"

#include <SDL.h>
#include <emscripten.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <filesystem>
#include <ostream>

namespace engine::app {
namespace {

constexpr int kMaxFramesPerDraw = 16;

struct BrowserRun {
    PlayOptions options;
    std::unique_ptr<GlSurface> surface;
    std::unique_ptr<Session> session;
    std::unique_ptr<WindowEvents> events;
    std::ostream* out = nullptr;
    double lastTime = 0;
    int speed = 1;
    double framesOwed = 0;
    bool drewFrame = false;
    std::unique_ptr<FirstGameFrame> firstGame;
    bool firstGameDue = false;  // past the boot scene, not yet drawn
    std::filesystem::file_time_type savedAt{};
};

// Self-playing runs take fixed 1/60 s frames like headless ones, so a seed gives the same run;
// the page may ask for them at up to 16 times real time (Module.framesPerDraw).
int Speed(const PlayOptions& options) {
    if (!options.autoplay) return 1;
    const int asked = EM_ASM_INT({ return Module.framesPerDraw | 0; });
    return std::clamp(asked, 1, kMaxFramesPerDraw);
}

// Hands the final line to the page (Module.onResult), which shows it and logs it.
void ReportToPage(const std::string& line) {
    EM_ASM(
        {
            if (Module.onResult) Module.onResult(UTF8ToString($0));
        },
        line.c_str());
}

// A hidden page gets no animation frames: its game time and sound stop at once, not at the next
// frame (SDL reports the page's visibility as the window being hidden or shown).
int PauseWhenHidden(void* arg, SDL_Event* event) {
    auto* run = static_cast<BrowserRun*>(arg);
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_HIDDEN) run->session->SetPaused(true);
    return 0;
}

void Finish(BrowserRun* run) {
    emscripten_cancel_main_loop();
    SDL_DelEventWatch(PauseWhenHidden, run);
    const ReportJson report = run->session->Finish(run->session->GetWorld().GetClock().realTime);
    const std::string line = ReportLine(report);
    *run->out << line << '\n';
    run->out->flush();
    ReportToPage(line);
    run->session.reset();
    Audio::Shutdown();
    delete run;
}

// The page keeps the preferences store in IndexedDB; each time the game stores its records the
// page writes them back (Module.onSaved), so a reload right after loses nothing.
void NoticeSaves(BrowserRun* run) {
    std::error_code error;
    const auto at = std::filesystem::last_write_time(Preferences::Instance().File(), error);
    if (error || at == run->savedAt) return;
    run->savedAt = at;
    EM_ASM({
        if (Module.onSaved) Module.onSaved();
    });
}

// Game time and frames so far, for the page and its tests (Module.gameTime, Module.gameFrames).
void TellPage(const Clock& clock) {
    EM_ASM(
        {
            Module.gameTime = $0;
            Module.gameFrames = $1;
        },
        clock.time, static_cast<double>(clock.frameCount));
}

// How many fixed frames a self-playing run owes after `elapsed` real seconds at its speed: as
// many as keep its game time at speed times real time, however often the page draws (at most
// four animation frames' worth, so a stall is not caught up all at once). The first animation
// frame runs one: the time before it went on starting, and it shows the start soonest.
int FramesDue(BrowserRun* run, double elapsed) {
    if (!run->drewFrame) return 1;
    run->framesOwed += run->speed * std::clamp(elapsed, 0.0, 0.25) / kHeadlessFrameTime;
    const int most = 4 * run->speed;
    int due = static_cast<int>(run->framesOwed);
    if (due >= most) {
        due = most;
        run->framesOwed = 0;
    } else {
        run->framesOwed -= due;
    }
    return due;
}

// Runs the animation frame's game frames and draws only the last of them; true when that one
// is the first to show the game proper (the page times it: Module.onFirstGameFrame).
bool RunFrames(BrowserRun* run, int count, float delta) {
    auto& render = run->session->GetWorld().GetSystem<gl::RenderSystem>();
    bool firstGame = false;
    for (int i = 0; i < count && !run->session->Done(); ++i) {
        const bool shown = i == count - 1;
        render.SetDrawing(shown);
        if (run->firstGame->Due(run->session->GetWorld())) run->firstGameDue = true;
        if (shown) {
            firstGame = run->firstGameDue;
            run->firstGameDue = false;
            const ScreenSize size = run->surface->DrawableSize();
            glViewport(0, 0, size.width, size.height);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        }
        run->session->RunFrame(delta);
    }
    render.SetDrawing(true);
    return firstGame;
}

void DrawFrame(void* arg) {
    auto* run = static_cast<BrowserRun*>(arg);
    SDL_Event event;
    while (SDL_PollEvent(&event)) run->events->Handle(event);
    if (run->events->TakeResized()) {
        run->surface->Activate();
        run->events->SetMetrics(MetricsOf(*run->surface));
    }
    // Time spent paused or hidden is not played: the first frame back takes one frame's time.
    const bool wasPaused = run->session->Paused();
    run->session->SetPaused(run->events->Paused());
    const double now = emscripten_get_now() / 1000.0;
    const double elapsed = wasPaused ? kHeadlessFrameTime : now - run->lastTime;
    run->lastTime = now;
    const bool firstGame =
        run->options.autoplay ? RunFrames(run, run->session->Paused() ? 1 : FramesDue(run, elapsed), kHeadlessFrameTime)
                              : RunFrames(run, 1, static_cast<float>(std::clamp(elapsed, 0.0, 0.1)));
    NoticeSaves(run);
    TellPage(run->session->GetWorld().GetClock());
    if (!run->drewFrame) {
        run->drewFrame = true;
        EM_ASM({
            if (Module.onFirstFrame) Module.onFirstFrame();
        });
    }
    if (firstGame) {
        EM_ASM({
            if (Module.onFirstGameFrame) Module.onFirstGameFrame();
        });
    }
    if (run->session->Done()) Finish(run);
}

// The run could not start: the page is told why and the sound stops.
int Refuse(std::ostream& err, const std::string& message, const std::string& line) {
    Audio::Shutdown();
    err << "twinrun: " << message << '\n';
    ReportToPage(line);
    return 2;
}

}  // namespace

int RunBrowser(const GameEntry* game, const PlayOptions& options, std::ostream& out, std::ostream& err) {
    auto run = std::make_unique<BrowserRun>();
    run->options = options;
    run->out = &out;
    std::string error;
    // A fresh browser's GPU process may take a few hundred milliseconds to start, and making
    // the first WebGL context waits for it: the canvas, the sound and the session start first,
    // then the context, just before the first frame.
    run->surface = GlSurface::Open(options.size, &error, false);
    if (!run->surface)
        return Refuse(err, "no WebGL 2 canvas (" + error + ")", ReportLine(ReportJson{{"error", "no WebGL 2 canvas"}}));
    run->surface->Activate();
    Audio::Init(Audio::Mode::Window);
    run->session = Session::Start(game, run->options, Backend::Browser, &error);
    if (!run->session) return Refuse(err, error, ReportLine(ReportJson{{"error", error}}));
    if (!run->surface->StartContext(&error)) {
        run->session.reset();
        return Refuse(err, "no WebGL 2 canvas (" + error + ")", ReportLine(ReportJson{{"error", "no WebGL 2 canvas"}}));
    }
    run->surface->Activate();
    log::Info("Canvas {}x{} pixels, sound on {}", run->surface->DrawableSize().width,
              run->surface->DrawableSize().height, Audio::DriverName());
    run->events = std::make_unique<WindowEvents>(run->session->Input());
    run->events->SetMetrics(MetricsOf(*run->surface));
    run->speed = Speed(options);
    run->firstGame = std::make_unique<FirstGameFrame>(game ? game->bootScene : std::string(kBootScene));
    run->lastTime = emscripten_get_now() / 1000.0;
    SDL_AddEventWatch(PauseWhenHidden, run.get());
    // The run lives on after this returns; the page's animation frames drive it until it ends.
    emscripten_set_main_loop_arg(DrawFrame, run.release(), 0, 0);
    return 0;
}

}  // namespace engine::app
#endif
