// The browser back end: the same SDL window code on a WebGL 2 canvas, driven by the page's
// animation frames instead of a loop of our own.
#ifdef __EMSCRIPTEN__
#include "engine/app/Play.h"
#include "engine/app/SdlPlatform.h"
#include "engine/app/Session.h"
#include "engine/app/WindowEvents.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/storage/Json.h"

#include <SDL.h>
#include <emscripten.h>
#include <epoxy/gl.h>

#include <algorithm>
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
    int framesPerDraw = 1;
    bool drewFrame = false;
};

// Self-playing runs take fixed 1/60 s frames like headless ones, so a seed gives the same run;
// the page may ask for several of them per animation frame (Module.framesPerDraw).
int FramesPerDraw(const PlayOptions& options) {
    if (!options.autoplay) return 1;
    const int asked = EM_ASM_INT({ return Module.framesPerDraw | 0; });
    return std::clamp(asked, 1, kMaxFramesPerDraw);
}

// Hands the final line to the page (Module.onResult), which shows it and logs it.
void ReportToPage(const std::string& line) {
    EM_ASM({ if (Module.onResult) Module.onResult(UTF8ToString($0)); }, line.c_str());
}

void Finish(BrowserRun* run) {
    emscripten_cancel_main_loop();
    const ReportJson report = run->session->Finish(run->session->GetWorld().GetClock().realTime);
    const std::string line = ReportLine(report);
    *run->out << line << '\n';
    run->out->flush();
    ReportToPage(line);
    run->session.reset();
    Audio::Shutdown();
    delete run;
}

void DrawFrame(void* arg) {
    auto* run = static_cast<BrowserRun*>(arg);
    SDL_Event event;
    while (SDL_PollEvent(&event)) run->events->Handle(event);
    if (run->events->TakeResized()) {
        run->surface->Activate();
        run->events->SetMetrics(MetricsOf(*run->surface));
    }
    const double now = emscripten_get_now() / 1000.0;
    const float delta = run->options.autoplay ? static_cast<float>(kHeadlessFrameTime)
                                              : static_cast<float>(std::clamp(now - run->lastTime, 0.0, 0.1));
    run->lastTime = now;
    for (int i = 0; i < run->framesPerDraw && !run->session->Done(); ++i) {
        const ScreenSize size = run->surface->DrawableSize();
        glViewport(0, 0, size.width, size.height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        run->session->RunFrame(delta);
    }
    if (!run->drewFrame) {
        run->drewFrame = true;
        EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(); });
    }
    if (run->session->Done()) Finish(run);
}

}  // namespace

int RunBrowser(const GameEntry* game, const PlayOptions& options, std::ostream& out, std::ostream& err) {
    auto run = std::make_unique<BrowserRun>();
    run->options = options;
    run->out = &out;
    std::string error;
    run->surface = GlSurface::Open(options.size, &error);
    if (!run->surface) {
        err << "twinrun: no WebGL 2 canvas (" << error << ")\n";
        ReportToPage(R"({"error":"no WebGL 2 canvas"})");
        return 2;
    }
    run->surface->Activate();
    Audio::Init(Audio::Mode::Window);
    run->session = Session::Start(game, run->options, Backend::Browser, &error);
    if (!run->session) {
        Audio::Shutdown();
        err << "twinrun: " << error << '\n';
        ReportToPage(ReportLine(ReportJson{{"error", error}}));
        return 2;
    }
    log::Info("Canvas {}x{} pixels, sound on {}", run->surface->DrawableSize().width,
              run->surface->DrawableSize().height, Audio::DriverName());
    run->events = std::make_unique<WindowEvents>(run->session->Input());
    run->events->SetMetrics(MetricsOf(*run->surface));
    run->framesPerDraw = FramesPerDraw(options);
    run->lastTime = emscripten_get_now() / 1000.0;
    // The run lives on after this returns; the page's animation frames drive it until it ends.
    emscripten_set_main_loop_arg(DrawFrame, run.release(), 0, 0);
    return 0;
}

}  // namespace engine::app
#endif
