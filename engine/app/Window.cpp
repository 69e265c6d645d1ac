// The desktop back end: an SDL window with an OpenGL 3.3 core context, paced to the target rate.
#include "engine/app/FirstGameFrame.h"
#include "engine/app/Play.h"
#include "engine/app/Recording.h"
#include "engine/app/SdlPlatform.h"
#include "engine/app/Session.h"
#include "engine/app/WindowEvents.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/storage/Json.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <utility>

namespace engine::app {
namespace {

// Used for pacing when no positive target rate is set, and as the rate behind the first frame's
// delta.
constexpr int kDefaultTargetRate = 60;

// A thread joined at the latest when it goes out of scope (the browser build's C++ library has no
// std::jthread).
class JoinedThread {
public:
    template <class Work>
    explicit JoinedThread(Work&& work) : thread_(std::forward<Work>(work)) {}
    ~JoinedThread() { Join(); }
    JoinedThread(const JoinedThread&) = delete;
    JoinedThread& operator=(const JoinedThread&) = delete;
    void Join() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};
// The boot scene's frames run back to back up to this many: nothing on them is worth a wait.
constexpr long long kUnpacedBootFrames = 10;

double SecondsSince(Uint64 start) {
    return static_cast<double>(SDL_GetPerformanceCounter() - start) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// Sleeps out the rest of the frame when vsync hasn't already held it to the target rate.
void Pace(Uint64 frameStart) {
    // At a rate of 60 a frame has 16.7 ms; after 10 ms of work the cast turns the remaining 6.7
    // into a delay of 6. With a millisecond or less left it doesn't sleep.
    const int rate = Time::TargetFrameRate() > 0 ? Time::TargetFrameRate() : kDefaultTargetRate;
    const double left = 1.0 / rate - SecondsSince(frameStart);
    if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000.0));
}

void PumpEvents(WindowEvents& events, GlSurface& surface) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) events.Handle(event);
    // Checked once the queue is empty, so several resizes in one batch cost a single Activate.
    if (events.TakeResized()) {
        surface.Activate();
        events.SetMetrics(MetricsOf(surface));
    }
}

void ClearFramebuffer(const GlSurface& surface) {
    const ScreenSize size = surface.DrawableSize();
    glViewport(0, 0, size.width, size.height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

}  // namespace

std::optional<int> RunWindow(const GameEntry* game, const PlayOptions& asked, std::ostream& out, std::ostream& err) {
    // Every window run is recorded: in --record's file, else among the data folder's last few.
    PlayOptions options = asked;
    const bool keptRecording = options.recordFile.empty();
    if (keptRecording) options.recordFile = NewWindowRecordingFile().string();
    // The first frames' text wants most of the printable ASCII glyphs of both fonts: their
    // distance fields are made beside the window's start, before the session (the only user
    // of the fonts) begins. (Loaded here: a missing font says so in the log, which is the main
    // thread's alone.)
    const Font& regular = Font::Default(false);
    const Font& bold = Font::Default(true);
    JoinedThread regularGlyphs([&regular] { regular.Prepare(U' ', U'~'); });
    JoinedThread boldGlyphs([&bold] { bold.Prepare(U' ', U'~'); });
    std::string error;
    if (!StartDisplay(&error)) {
        err << "twinrun: no window (" << error << "); running headless\n";
        return std::nullopt;
    }
    // The sound device opens while the game starts and is taken over at a frame boundary once it
    // has: falling back to the dummy driver alone waits about 100 ms for SDL's ALSA device
    // watcher to stop. SDL's video is started before it and stops only after Audio::Shutdown,
    // which waits for it: the two subsystems never start or stop at once.
    Audio::StartOpening();
    auto surface = GlSurface::Open(options.size, &error);
    regularGlyphs.Join();
    boldGlyphs.Join();
    if (!surface) {
        Audio::Shutdown();
        ReleaseDisplay();
        err << "twinrun: no window (" << error << "); running headless\n";
        return std::nullopt;
    }
    surface->Activate();
    auto session = Session::Start(game, options, Backend::Window, &error);
    if (!session) {
        Audio::Shutdown();
        err << "twinrun: " << error << '\n';
        return 2;
    }
    log::Info("Window {}x{} pixels, vsync {}", surface->DrawableSize().width, surface->DrawableSize().height,
              surface->HasVsync() ? "on" : "off");

    WindowEvents events(session->Input());
    events.SetMetrics(MetricsOf(*surface));
    float delta = 1.f / kDefaultTargetRate;
    FirstGameFrame firstGame(game ? game->bootScene : std::string(kBootScene));
    while (!session->Done()) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        const bool firstGameFrame = firstGame.Due(session->GetWorld());
        PumpEvents(events, *surface);
        Audio::Update();
        session->SetPaused(events.Paused());
        ClearFramebuffer(*surface);
        session->RunFrame(delta);
        const bool last = session->Done();
        if (last && !options.screenshotFile.empty()) session->TakeScreenshot(options.screenshotFile, err);
        surface->Present();
        if (firstGameFrame) {
            // The steady clock is CLOCK_MONOTONIC: a launcher can set it against its own.
            const double at =
                std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
            log::Info("First game frame presented: frame {}, steady clock {:.6f} s", session->Frames(), at);
        }
        if (!last && (firstGame.Shown() || session->Frames() >= kUnpacedBootFrames)) Pace(frameStart);
        delta = static_cast<float>(SecondsSince(frameStart));
    }

    const ReportJson report = session->Finish(session->GetWorld().GetClock().realTime);
    const int code = session->ExitCode();
    out << ReportLine(report) << '\n';
    out.flush();
    session.reset();
    Audio::Shutdown();
    surface.reset();
    if (keptRecording) PruneWindowRecordings();
    return code;
}

}  // namespace engine::app
